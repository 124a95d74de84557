-- Demo leasing contracts (EUR with Beta Construct: 18 monthly instalments
-- from January 2025; lei with Șoim Transport: 6 from February 2025) and a
-- supplier delivery note on 408 not invoiced yet.

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, conts_doc, conta_doc, operator) VALUES
    ('2024-12-20', 'CtrLeas', 'LS-1', 'Beta Construct SA',  'EUR', 4.9741, 9000.00, '167', '167.10', 'KVO'),
    ('2025-01-25', 'CtrLeas', 'LS-2', 'Șoim Transport SRL', 'Lei', 1,      6000.00, '167', '167.11', 'KVO');
INSERT INTO contract_leasing_rata (data_doc, tip_doc, nr_doc, scv, data_scadenta, val_capital, val_dobanda)
SELECT '2024-12-20', 'CtrLeas', 'LS-1', n, ('2025-01-15'::date + (n - 1) * interval '1 month')::date, 500.00, 25.00
  FROM generate_series(1, 18) n;
INSERT INTO contract_leasing_rata (data_doc, tip_doc, nr_doc, scv, data_scadenta, val_capital, val_dobanda)
SELECT '2025-01-25', 'CtrLeas', 'LS-2', n, ('2025-02-01'::date + (n - 1) * interval '1 month')::date, 1000.00, 40.00
  FROM generate_series(1, 6) n;

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, operator)
VALUES ('2025-03-10', 'AVZ_F', 'AV01', 'Beta Construct SA', 'Lei', 1, 250.00, 'KVO');
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts, conta, com_int)
VALUES ('2025-03-10', 'AVZ_F', 'AV01', 1, 'Hartie A4', 10, 25, 19, '408', '408.01', 'CI-01');

INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued) VALUES
    ('FurnSold408',      'Avize furnizori nefacturate (408) la data', 'Furnizori', 'Liste la data', false),
    ('FurnRestLeasingC', 'Rest de plata leasing pe furnizori',        'Furnizori', 'Liste la data', false),
    ('ContRestLeasingC', 'Rest de plata leasing pe conturi',          'Furnizori', 'Liste la data', false)
ON CONFLICT (raport, aplicatie) DO NOTHING;

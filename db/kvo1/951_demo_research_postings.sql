-- Postings of the research orders' documents (946): a laboratory analysis
-- in August 2023, materials with their VAT in September, the payment of the
-- analysis, and a document of another order; in lei, on accounts of the
-- chart, before the demo ledger's opening balances (so that its months keep
-- their own figures).

INSERT INTO conts (conts, den_conts, tip_conts, prez_sold_bal, clasa_conts, da_nu_disponibilitati, discontinued) VALUES
    ('623',  'Cheltuieli de protocol, reclama si publicitate', 'Activ', 'D', 'Gestiune', false, false),
    ('6028', 'Cheltuieli privind alte materiale consumabile',  'Activ', 'D', 'Gestiune', false, false)
ON CONFLICT DO NOTHING;
INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('623',  '623.PROT', 'Lei', 'Protocol',                    false),
    ('6028', '6028',     'Lei', 'Alte materiale consumabile',  false)
ON CONFLICT DO NOTHING;

INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei,
                         conts_db, conta_db, moneda_db, valoare_db, curs_db,
                         conts_cr, conta_cr, moneda_cr, valoare_cr, curs_cr,
                         jurnal, com_int, partener, aplicatie) VALUES
    ('2023-08-12', 'FactFI',  'CR-001', 1, 'Analize laborator', 1000.00, '623',  '623.PROT', 'Lei', 1000.00, 1, '401',  '401.01',  'Lei', 1000.00, 1, 'DIVERSE', 'CERC-001', 'Beta Construct SA', 'Furnizori'),
    ('2023-09-05', 'FactFI',  'CR-002', 1, 'Reactivi',           300.50, '6028', '6028',     'Lei',  300.50, 1, '401',  '401.01',  'Lei',  300.50, 1, 'DIVERSE', 'CERC-001', 'Beta Construct SA', 'Furnizori'),
    ('2023-09-05', 'FactFI',  'CR-002', 2, 'TVA reactivi',        57.10, '4426', '01',       'Lei',   57.10, 1, '401',  '401.01',  'Lei',   57.10, 1, 'DIVERSE', 'CERC-001', 'Beta Construct SA', 'Furnizori'),
    ('2023-09-20', 'P_Banca', 'CR-003', 1, 'Plata analize',     1000.00, '401',  '401.01',   'Lei', 1000.00, 1, '5121', '5121.01', 'Lei', 1000.00, 1, 'DIVERSE', 'CERC-002', 'Beta Construct SA', 'Trezorerie'),
    ('2023-09-25', 'FactFI',  'CR-004', 1, 'Alta comanda',       999.99, '6028', '6028',     'Lei',  999.99, 1, '401',  '401.01',  'Lei',  999.99, 1, 'DIVERSE', 'CMD-2025-001', 'Beta Construct SA', 'Furnizori')
ON CONFLICT DO NOTHING;

-- Postings of the research orders' documents (946): a laboratory analysis
-- in February, materials with their VAT in March, the payment of the
-- analysis, and a document of another order; in lei, on accounts of the
-- chart, so that they enter the ledger like every other posting.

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
                         com_int, partener, aplicatie) VALUES
    ('2025-02-10', 'FactFI',  'CR-001', 1, 'Analize laborator', 1000.00, '623',  '623.PROT', 'Lei', 1000.00, 1, '401',  '401.01',  'Lei', 1000.00, 1, 'CERC-001', 'Beta Construct SA', 'Furnizori'),
    ('2025-03-05', 'FactFI',  'CR-002', 1, 'Reactivi',           300.50, '6028', '6028',     'Lei',  300.50, 1, '401',  '401.01',  'Lei',  300.50, 1, 'CERC-001', 'Beta Construct SA', 'Furnizori'),
    ('2025-03-05', 'FactFI',  'CR-002', 2, 'TVA reactivi',        57.10, '4426', '01',       'Lei',   57.10, 1, '401',  '401.01',  'Lei',   57.10, 1, 'CERC-001', 'Beta Construct SA', 'Furnizori'),
    ('2025-03-20', 'P_Banca', 'CR-003', 1, 'Plata analize',     1000.00, '401',  '401.01',   'Lei', 1000.00, 1, '5121', '5121.01', 'Lei', 1000.00, 1, 'CERC-002', 'Beta Construct SA', 'Trezorerie'),
    ('2025-03-25', 'FactFI',  'CR-004', 1, 'Alta comanda',       999.99, '6028', '6028',     'Lei',  999.99, 1, '401',  '401.01',  'Lei',  999.99, 1, 'CMD-2025-001', 'Beta Construct SA', 'Furnizori')
ON CONFLICT DO NOTHING;

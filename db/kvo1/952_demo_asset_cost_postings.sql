-- The costs of the demo car (asset 3) in June (after the demo ledger's months): fuel with its VAT and a
-- service, posted with the asset's inventory number.

INSERT INTO conts (conts, den_conts, tip_conts, prez_sold_bal, clasa_conts, da_nu_disponibilitati, discontinued) VALUES
    ('6112', 'Cheltuieli cu intretinerea si reparatiile - auto', 'Activ', 'D', 'Gestiune', false, false)
ON CONFLICT DO NOTHING;
INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('6112', '01', 'Lei', 'Intretinere si reparatii', false)
ON CONFLICT DO NOTHING;

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, reprezentind, emitent, eu_punct_lucru) VALUES
    ('2025-06-05', 'FactFz', 'AUTO-77', 'Beta Construct SA', 'Lei', 381.40, 'Combustibil Logan', 'KVO', 'Sediu Bucuresti'),
    ('2025-06-18', 'FactFz', 'SRV-12',  'Beta Construct SA', 'Lei', 850.00, 'Revizie Logan',     'KVO', 'Sediu Bucuresti');

INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei,
                         conts_db, conta_db, moneda_db, valoare_db, curs_db,
                         conts_cr, conta_cr, moneda_cr, valoare_cr, curs_cr,
                         jurnal, aplicatie, partener, loc, eu_punct_lucru, nr_inv) VALUES
    ('2025-06-05', 'FactFz', 'AUTO-77', 1, 'Combustibil Logan', 320.50, '6022', '01', 'Lei', 320.50, 1, '401', '401.01', 'Lei', 320.50, 1,
     'DIVERSE', 'Furnizori', 'Beta Construct SA', 'Administratie', 'Sediu Bucuresti', 3),
    ('2025-06-05', 'FactFz', 'AUTO-77', 2, 'TVA combustibil',    60.90, '4426', '01', 'Lei',  60.90, 1, '401', '401.01', 'Lei',  60.90, 1,
     'DIVERSE', 'Furnizori', 'Beta Construct SA', 'Administratie', 'Sediu Bucuresti', 3),
    ('2025-06-18', 'FactFz', 'SRV-12',  1, 'Revizie Logan',     850.00, '6112',  '01', 'Lei', 850.00, 1, '401', '401.01', 'Lei', 850.00, 1,
     'DIVERSE', 'Furnizori', 'Beta Construct SA', 'Administratie', 'Sediu Bucuresti', 3);

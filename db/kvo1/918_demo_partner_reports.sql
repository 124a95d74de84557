-- Bank accounts of the partners (two for one partner, one for a retired
-- partner) and credit limits.
INSERT INTO partener_banca (partener, banca, cont_banca, moneda) VALUES
    ('Alfa Distributie SRL', 'Banca Transilvania', 'RO49BTRL0000000000000001', 'RON'),
    ('Alfa Distributie SRL', 'ING Bank',           'RO49INGB0000000000000002', 'EUR'),
    ('Beta Construct SA',    'BCR',                'RO49RNCB0000000000000003', 'RON'),
    ('Delta Vechi SRL',      'BCR',                'RO49RNCB0000000000000004', 'RON')
ON CONFLICT DO NOTHING;

UPDATE partener SET val_creditare_client = 5000.00 WHERE partener = 'Gamma Service SRL' AND val_creditare_client IS NULL;
UPDATE partener SET val_creditare_furnizor = 20000.00 WHERE partener = 'Beta Construct SA' AND val_creditare_furnizor IS NULL;

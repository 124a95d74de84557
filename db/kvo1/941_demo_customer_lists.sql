-- Demo rows of the customer list screens: the customer posting accounts of
-- the demo invoices (the account dialogs offer them).
INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('4111', '4111.01', 'Lei', 'Clienti interni',          false),
    ('4111', '4111.02', 'EUR', 'Clienti externi',          false),
    ('4118', '4118.01', 'Lei', 'Clienti - garantii',       false)
ON CONFLICT DO NOTHING;
INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('419',  '419.01',  'Lei', 'Clienti - avansuri',       false),
    ('419',  '419.02',  'EUR', 'Clienti - avansuri valuta', false)
ON CONFLICT DO NOTHING;

-- Balances: an advance received from Gamma Service in February and settled
-- in part by the March invoice B001; an EUR advance of O'Neil settled
-- wholly in March; a February invoice of Alfa Distributie collected in
-- March; a Lei invoice of Gamma posted to 4111.02's sibling account.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 conts_avans, conta_avans, gr_doc, eu_punct_lucru, partener_punct_lucru, operator) VALUES
    ('2025-02-10', 'B_Banca', 'AV1',  'Gamma Service SRL',    'Lei', 1,      1000.00, NULL, NULL, NULL, '419', '419.01', NULL, 'Sediu Bucuresti', NULL, 'KVO'),
    ('2025-02-12', 'B_Banca', 'AV2',  'O''Neil SRL',          'EUR', 4.9767,  200.00, NULL, NULL, NULL, '419', '419.02', NULL, 'Punct lucru Cluj', NULL, 'KVO'),
    ('2025-03-06', 'FactCI',  'B001', 'Gamma Service SRL',    'Lei', 1,      1500.00, '2025-04-05', '4111', '4111.01', NULL, NULL, 'Marfa', 'Sediu Bucuresti', NULL, 'KVO'),
    ('2025-03-07', 'FactCI',  'B002', 'O''Neil SRL',          'EUR', 4.9763,  200.00, '2025-04-07', '4111', '4111.02', NULL, NULL, 'Servicii', 'Punct lucru Cluj', NULL, 'KVO'),
    ('2025-02-14', 'FactCI',  'B003', 'Alfa Distributie SRL', 'Lei', 1,       400.00, '2025-03-14', '4111', '4111.01', NULL, NULL, 'Servicii', 'Sediu Bucuresti', 'Depozit Otopeni', 'KVO'),
    ('2025-03-18', 'B_Banca', 'BB1',  'Alfa Distributie SRL', 'Lei', 1,       400.00, NULL, NULL, NULL, NULL, NULL, NULL, 'Sediu Bucuresti', NULL, 'KVO')
ON CONFLICT DO NOTHING;
INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com, val_com_gar) VALUES
    ('2025-02-10', 'B_Banca', 'AV1', '2025-03-06', 'FactCI', 'B001', 600.00, 0),
    ('2025-02-12', 'B_Banca', 'AV2', '2025-03-07', 'FactCI', 'B002', 200.00, 0),
    ('2025-03-18', 'B_Banca', 'BB1', '2025-02-14', 'FactCI', 'B003', 400.00, 0)
ON CONFLICT DO NOTHING;

-- The catalogue rows of the balances screen.
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Balanta clienti - ' || c.raport, 'Clienti', 'Balanta clienti', false
  FROM unnest(ARRAY['CLBalCCli31R3', 'CLBalD31R2', 'CLBalSocCli31R4', 'CLBalCCont31R7', 'CLBalDCont31R6',
                    'CLBalSocCont31R5', 'CLBalCContGrup', 'CLBalDContGrup', 'CLBalDContPL', 'CLBalDGrup',
                    'CLBalGrFactD', 'CLBalGrFactC', 'CLBalCIncas']) AS c (raport)
ON CONFLICT (raport, aplicatie) DO NOTHING;
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Avansuri clienti - ' || c.raport, 'Clienti', 'Avansuri', false
  FROM unnest(ARRAY['CLBalAvansC', 'CLBalAvansD', 'CLBalAvansCont', 'CLSoldAvansC', 'CLSoldAvansD']) AS c (raport)
ON CONFLICT (raport, aplicatie) DO NOTHING;

-- Demo receivables: invoices in lei and EUR whose due dates fall on every
-- band edge at 2025-03-31, partial collections, a guarantee, small and
-- negative remainders, two commission agents, a producer, an advance, a bill
-- not cashed yet, a supplier invoice and a credit note; the printed-form
-- variants of the letters and the "Clienti" catalogue rows of the
-- receivables screens.

INSERT INTO tip_doc (tip_doc, den_tip_doc, urm_incasare, urm_plata, incasare_b, incasare_c, plata_b, plata_c, efect)
VALUES ('FactCI', 'Factura client',        true,  false, false, false, false, false, false),
       ('FactFI', 'Factura furnizor',      false, true,  false, false, false, false, false),
       ('B_Banca', 'Incasare prin banca',  false, false, true,  false, false, false, false),
       ('B_Casa', 'Chitanta',              true,  false, false, true,  false, false, false),
       ('CEC',    'Cambie / CEC',          false, false, true,  false, false, false, true),
       ('P_Banca', 'Plata prin banca',     false, false, false, false, true,  false, false)
ON CONFLICT (tip_doc) DO NOTHING;

INSERT INTO curs (data_curs, moneda, curs_bnr) VALUES
    ('2024-12-31', 'EUR', 4.9741),
    ('2025-02-28', 'EUR', 4.9767),
    ('2025-03-31', 'EUR', 4.9763)
ON CONFLICT DO NOTHING;

UPDATE articol SET producator = 'Dell' WHERE articol = 'Laptop Dell Latitude';
UPDATE articol SET producator = 'Samsung' WHERE articol = 'Monitor 24 inch';
UPDATE partener SET comisionar_default = 'Ionescu Ion', cod_eu_la_partener = 'BK-ALFA' WHERE partener = 'Alfa Distributie SRL';
UPDATE partener SET comisionar_default = 'Popescu Maria', cod_eu_la_partener = 'BK-GAMMA' WHERE partener = 'Gamma Service SRL';

-- Invoices (document date, due date at the band edges of 2025-03-31: 0, 1,
-- 30, 31, 60, 61, 90, 91 days overdue).
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 comisionar, com_int, loc, magazie_sursa, gr_doc, eu_punct_lucru, operator) VALUES
    ('2025-03-01', 'FactCI', 'R001', 'Alfa Distributie SRL', 'Lei', 1,      1000.00, '2025-03-31', '4111', '4111.01', 'Ionescu Ion',   'CI-01', 'Administratie', 'M01', 'Marfa',    'Sediu Bucuresti', 'KVO'),
    ('2025-03-01', 'FactCI', 'R002', 'Alfa Distributie SRL', 'Lei', 1,      2000.00, '2025-03-30', '4111', '4111.01', 'Ionescu Ion',   'CI-01', 'Administratie', 'M01', 'Marfa',    'Sediu Bucuresti', 'KVO'),
    ('2025-02-01', 'FactCI', 'R003', 'Alfa Logistic SRL',    'Lei', 1,      3000.00, '2025-03-01', '4111', '4111.01', 'Popescu Maria', 'CI-02', 'Productie',     'M02', 'Servicii', 'Punct lucru Cluj', 'KVO'),
    ('2025-02-01', 'FactCI', 'R004', 'Alfa Logistic SRL',    'Lei', 1,      4000.00, '2025-02-28', '4111', '4111.01', 'Popescu Maria', 'CI-02', 'Productie',     'M02', 'Servicii', 'Punct lucru Cluj', 'KVO'),
    ('2025-01-01', 'FactCI', 'R005', 'Gamma Service SRL',    'EUR', 4.9741,  500.00, '2025-01-30', '4111', '4111.02', 'Ionescu Ion',   'CI-03', 'Vanzari',       'M01', 'Marfa',    'Sediu Bucuresti', 'KVO'),
    ('2025-01-01', 'FactCI', 'R006', 'Gamma Service SRL',    'EUR', 4.9741,  600.00, '2025-01-29', '4111', '4111.02', 'Ionescu Ion',   'CI-03', 'Vanzari',       'M01', 'Marfa',    'Sediu Bucuresti', 'KVO'),
    ('2024-12-01', 'FactCI', 'R007', 'O''Neil SRL',          'Lei', 1,       700.00, '2024-12-31', '4111', '4111.01', 'Popescu Maria', 'CI-01', 'Vanzari',       'M02', 'Marfa',    'Punct lucru Cluj', 'KVO'),
    ('2024-12-01', 'FactCI', 'R008', 'O''Neil SRL',          'EUR', 4.9741,  800.00, '2024-12-30', '4111', '4111.02', 'Popescu Maria', 'CI-01', 'Vanzari',       'M02', 'Marfa',    'Punct lucru Cluj', 'KVO'),
    -- remainder 0.01 (kept by the "not zero" lists, left out by the 0.5 threshold)
    ('2025-03-02', 'FactCI', 'R009', 'Alfa Distributie SRL', 'Lei', 1,       100.01, '2025-03-20', '4111', '4111.01', NULL, NULL, NULL, NULL, 'Marfa', 'Sediu Bucuresti', 'KVO'),
    -- overpaid by 0.60
    ('2025-03-02', 'FactCI', 'R010', 'Alfa Distributie SRL', 'Lei', 1,       100.00, '2025-03-20', '4111', '4111.01', NULL, NULL, NULL, NULL, 'Marfa', 'Sediu Bucuresti', 'KVO'),
    -- a credit note
    ('2025-03-03', 'FactCI', 'R011', 'Alfa Logistic SRL',    'Lei', 1,      -150.00, '2025-03-03', '4111', '4111.01', NULL, NULL, NULL, NULL, 'Storno', 'Punct lucru Cluj', 'KVO'),
    -- a supplier invoice
    ('2025-03-04', 'FactFI', 'R012', 'Beta Construct SA',    'Lei', 1,      1200.00, '2025-04-04', '401',  '401.01',  NULL, NULL, NULL, NULL, NULL, 'Sediu Bucuresti', 'KVO'),
    -- an invoice with a producer's articles (lines below)
    ('2025-03-05', 'FactCI', 'R013', 'Gamma Service SRL',    'Lei', 1,      1190.00, '2025-04-05', '4111', '4111.01', 'Ionescu Ion', NULL, NULL, 'M01', 'Marfa', 'Sediu Bucuresti', 'KVO');

-- The guarantee of 100 lei withheld on R001, due at the end of the year.
UPDATE doc SET val_mon_gar = 100.00, data_scadenta_gar = '2025-12-31', conts_gar = '4118', conta_gar = '4118.01'
 WHERE data_doc = '2025-03-01' AND tip_doc = 'FactCI' AND nr_doc = 'R001';

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) VALUES
    ('2025-03-05', 'FactCI', 'R013', 1, 'Laptop Dell Latitude', 1, 500, 19),
    ('2025-03-05', 'FactCI', 'R013', 2, 'Monitor 24 inch',      1, 500, 19);

-- Collections: bank, cash, an advance not allocated, a bill not cashed yet.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, operator, data_incasare_efect) VALUES
    ('2025-03-10', 'B_Banca', 'RB1', 'Alfa Distributie SRL', 'Lei', 3000.00, 'KVO', NULL),
    ('2025-03-11', 'B_Casa',  'RC1', 'Alfa Logistic SRL',    'Lei', 1000.00, 'KVO', NULL),
    ('2025-03-12', 'B_Banca', 'RB2', 'Gamma Service SRL',    'EUR',  250.00, 'KVO', NULL),
    ('2025-03-20', 'B_Banca', 'RB3', 'Alfa Logistic SRL',    'Lei',  500.00, 'KVO', NULL),
    ('2025-03-15', 'CEC',     'RE1', 'O''Neil SRL',          'Lei',  700.00, 'KVO', '2099-12-31'),
    ('2025-03-16', 'P_Banca', 'RP1', 'Beta Construct SA',    'Lei',  200.00, 'KVO', NULL);

INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com, val_com_gar) VALUES
    ('2025-03-10', 'B_Banca', 'RB1', '2025-03-01', 'FactCI', 'R001',  900.00, 0),
    ('2025-03-10', 'B_Banca', 'RB1', '2025-03-01', 'FactCI', 'R002', 1999.40, 0),
    ('2025-03-10', 'B_Banca', 'RB1', '2025-03-02', 'FactCI', 'R009',  100.00, 0),
    ('2025-03-10', 'B_Banca', 'RB1', '2025-03-02', 'FactCI', 'R010',  100.60, 0),
    ('2025-03-11', 'B_Casa',  'RC1', '2025-02-01', 'FactCI', 'R003', 1000.00, 0),
    ('2025-03-12', 'B_Banca', 'RB2', '2025-01-01', 'FactCI', 'R005',  250.00, 0),
    ('2025-03-15', 'CEC',     'RE1', '2024-12-01', 'FactCI', 'R007',  700.00, 0),
    ('2025-03-16', 'P_Banca', 'RP1', '2025-03-04', 'FactFI', 'R012',  200.00, 0),
    ('2025-03-10', 'B_Banca', 'RB1', '2025-03-05', 'FactCI', 'R013',  600.00, 0);

-- Printed-form variants of the confirmation in totals.
INSERT INTO raport_tipizate (raport, den_raport, tipizat, da_nu_valuta, data_ins, discontinued) VALUES
    ('ExtrConfirmSoldC_A', 'Confirmare sold clienti - totaluri', 'ExtrasCLC', false, '2025-01-10', false)
ON CONFLICT (raport) DO NOTHING;

-- The catalogue rows of the receivables screens.
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Creante clienti - ' || c.raport, 'Clienti', 'Facturi neincasate', false
  FROM unnest(ARRAY[
    'CLFNeinc30CliD', 'CLFNeinc30CliC', 'CLFNeinc30CliCS', 'CLFNeinc30DataEmD', 'CLFNeinc30Orizontal',
    'CLFNeincFaraGar30C', 'CLFNeincFaraGar30D', 'CLGarNeinc30CliC', 'CLGarNeinc30CliD', 'CLFNeincCliPLD',
    'CLFNeincCliD', 'CLFNeincGrCliCliD', 'CLFNeincGrCliCliC', 'CLFNeincNrZileScD', 'CLFNeincJudLocCliD',
    'CLFNeincJudLocCliC', 'CLFNeincLunD', 'CLFNeincGrup', 'CLFNeincGestD', 'CLFNeincLocD', 'CLFNeincCliDestComD',
    'CLFNeincDestComD', 'CLFNeincComCliD', 'CLFNeincDestGrClComD', 'CLFNeincGrFactCliD',
    'CLFNeincGrFactCliDScadente', 'CLFNeincGrFactC', 'CLFNeincGrFactCliC', 'CLFNeincSupraincasD',
    'CLFNeincCliDAvans', 'CLFNeincGrCliCliCAvans', 'CLFNeincScadente', 'CLFNeincValCliC',
    'CLFNeincCliDCont', 'CLFNeincCliCCont', 'CLFNeincGar', 'CLFNeincFaraGar', 'CLFNeincFaraGarLunD', 'CLGarNeinc',
    'CLGarNeincTermenSc', 'CLFNeincGarDestComD', 'CLFNeincCsDataFactD', 'CLFNeincCsCliD', 'CLFNeincCdCsCliD',
    'CLFNeincCsCliC', 'CLFNeincCsGrFactCliC', 'CLFNeincCliDProd', 'CLFNeincCliCProd', 'CLNotificareSold',
    'CLExtrConfirmSold', 'ExtrConfirmSold', 'CLExtrConfirmSoldC', 'CLExtrConfirmSoldC_R', 'CLCreanteBanci',
    'CLVanzCsC25R17', 'CLFNeincPerSc', 'CLFNeincCliEfecteC', 'CLFNeincCliEfecteD']) AS c (raport)
ON CONFLICT (raport, aplicatie) DO NOTHING;
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued) VALUES
    ('FZFNeplFurnEfecteD', 'Rest de plata furnizori cu plati previzionate - detaliat', 'Furnizori', 'Facturi neplatite', false),
    ('FZFNeplFurnEfecteC', 'Rest de plata furnizori cu plati previzionate - centralizat', 'Furnizori', 'Facturi neplatite', false)
ON CONFLICT (raport, aplicatie) DO NOTHING;

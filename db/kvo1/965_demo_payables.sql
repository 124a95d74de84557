-- Demo payables at 2025-03-31: a lei invoice part-paid with a guarantee, a
-- EUR invoice part-paid with a guarantee, an unpaid one not due yet, one paid down to 0.50,
-- one paid in full, a payment in advance; supplier contacts, the variants
-- of the confirmation letters, the signatures and the "Furnizori" catalogue
-- rows of the payables screen.

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 com_int, gr_doc, eu_punct_lucru, operator) VALUES
    ('2025-01-15', 'FactFI', 'F101', 'Beta Construct SA',  'Lei', 1,      5000.00, '2025-02-15', '401', '401.01', 'CI-01', 'Constructii', 'Sediu Bucuresti', 'KVO'),
    ('2025-01-10', 'FactFE', 'F102', 'Euro Import GmbH',   'EUR', 4.9741, 1000.00, '2025-02-09', '401', '401.5',  NULL,    'Marfa',       'Sediu Bucuresti', 'KVO'),
    ('2025-03-20', 'FactFI', 'F103', 'Șoim Transport SRL', 'Lei', 1,       800.00, '2025-04-19', '401', '401.01', 'CI-02', 'Transport',   'Punct lucru Cluj', 'KVO'),
    ('2024-12-15', 'FactFI', 'F104', 'O''Neil SRL',        'Lei', 1,       300.50, '2024-12-31', '401', '401.01', NULL,    'Marfa',       'Sediu Bucuresti', 'KVO'),
    ('2025-02-01', 'FactFI', 'F105', 'Șoim Transport SRL', 'Lei', 1,       450.00, '2025-02-20', '401', '401.01', NULL,    'Transport',   'Punct lucru Cluj', 'KVO');

-- The guarantees withheld: 500 lei on F101, due at the end of the year, and
-- 100 EUR on F102, due at the end of June.
UPDATE doc SET val_mon_gar = 500.00, data_scadenta_gar = '2025-12-31', conts_gar = '167', conta_gar = '167.01'
 WHERE data_doc = '2025-01-15' AND tip_doc = 'FactFI' AND nr_doc = 'F101';
UPDATE doc SET val_mon_gar = 100.00, data_scadenta_gar = '2025-06-30', conts_gar = '167', conta_gar = '167.02'
 WHERE data_doc = '2025-01-10' AND tip_doc = 'FactFE' AND nr_doc = 'F102';

-- Payments: part of F101 and F102, F104 down to 0.50, F105 in full, and an
-- advance to Șoim Transport not allocated to an invoice.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, conts_doc, conta_doc, operator) VALUES
    ('2025-03-05', 'P_Banca', 'FP1', 'Beta Construct SA',  'Lei', 2000.00, '5121', '5121.01', 'KVO'),
    ('2025-03-12', 'P_Banca', 'FP2', 'Euro Import GmbH',   'EUR',  400.00, '5124', '5124.01', 'KVO'),
    ('2025-01-20', 'P_Banca', 'FP3', 'O''Neil SRL',        'Lei',  300.00, '5121', '5121.01', 'KVO'),
    ('2025-02-20', 'P_Banca', 'FP4', 'Șoim Transport SRL', 'Lei',  450.00, '5121', '5121.01', 'KVO'),
    ('2025-03-25', 'P_Banca', 'FP5', 'Șoim Transport SRL', 'Lei',  150.00, '409',  '409.01',  'KVO');

INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com, val_com_gar) VALUES
    ('2025-03-05', 'P_Banca', 'FP1', '2025-01-15', 'FactFI', 'F101', 2000.00, 0),
    ('2025-03-12', 'P_Banca', 'FP2', '2025-01-10', 'FactFE', 'F102',  400.00, 0),
    ('2025-01-20', 'P_Banca', 'FP3', '2024-12-15', 'FactFI', 'F104',  300.00, 0),
    ('2025-02-20', 'P_Banca', 'FP4', '2025-02-01', 'FactFI', 'F105',  450.00, 0);

INSERT INTO partener_contact (partener, scv, persoana_contact, functie, telefon, email_adr)
SELECT v.* FROM (VALUES
    ('Beta Construct SA',  1, 'Ionescu Andrei', 'Director', '0232111222', 'andrei@beta.ro'),
    ('Beta Construct SA',  2, 'Marin Elena',    'Contabil', '0232111223', 'elena@beta.ro'),
    ('Șoim Transport SRL', 1, 'Șerban Tudor',   'Dispecer', '0268333444', 'tudor@soim.ro')) AS v
 WHERE NOT EXISTS (SELECT 1 FROM partener_contact c WHERE c.partener = v.column1 AND c.persoana_contact = v.column3);

INSERT INTO raport_tipizate (raport, den_raport, tipizat, da_nu_valuta, data_ins, discontinued) VALUES
    ('FExtrConfirmSold_A',   'Confirmare sold furnizori - detaliat',      'Extr_CS_F',  false, '2025-01-10', false),
    ('FZExtrConfirmSoldC_A', 'Confirmare sold furnizori - totaluri',      'Extr_CSC_F', false, '2025-01-10', false),
    ('FZExtrConfirmSoldC_B', 'Confirmare sold furnizori - totaluri (B)',  'Extr_CSC_F', false, '2025-01-10', false)
ON CONFLICT (raport) DO NOTHING;

INSERT INTO raport_semnatura (den_raport, nume_coloana1, nume_prenume1, nume_coloana2, nume_prenume2)
VALUES ('Facturi neplatite', 'Intocmit', 'Popescu Ion', 'Director economic', 'Ionescu Maria')
ON CONFLICT (den_raport) DO NOTHING;

INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Datorii furnizori - ' || c.raport, 'Furnizori', 'Facturi neplatite', false
  FROM unnest(ARRAY[
    'FZFNepl30DataEmD', 'FZFNepl30FurnD', 'FZFNepl30FurnC', 'FZFNepl30FurnCS', 'FZFNeplScadente',
    'FZFNepl30Orizontal', 'FurnRestPlMScadFD2R4', 'FZFNeplContFurnD', 'FZFNeplContFurnC', 'FZFNeplGrFactD',
    'FZFNeplGrFactC', 'FZFNeplFurnComD', 'FZFNeplValFurnC', 'FZFNeplFurnGarD', 'FZFNeplGarD',
    'FZFNeplFurnFaraGarD', 'FZFNeplFurnD', 'FZFNeplFurnDAvans', 'FZFNeplFurnCAvans', 'FZFNeplNrZileScD',
    'FZExtrConfirmSold', 'FZExtrConfirmSoldC', 'FZExtrConfirmSoldC_R', 'FZFNeplLunD', 'FurnF', 'FurnKvo']) AS c (raport)
ON CONFLICT (raport, aplicatie) DO NOTHING;

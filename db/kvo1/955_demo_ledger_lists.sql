-- Demo rows of the period ledger lists, the special accounts and the
-- exchange differences: the journal register as registered (the invoice of
-- 31 March registered in April), the tourism orders of summer 2025 with
-- their supplier and customer invoices of April (deferred on 471 / 472),
-- tickets with commissions, a receipt and a delivery not invoiced (408 /
-- 418), postings on the special accounts and the currency remainders that
-- are revalued at a month end.

INSERT INTO conts (conts, den_conts, tip_conts, prez_sold_bal, clasa_conts, da_nu_disponibilitati, discontinued) VALUES
    ('408',  'Furnizori - facturi nesosite',          'Pasiv', 'C', 'Bilant',  false, false),
    ('418',  'Clienti - facturi de intocmit',         'Activ', 'D', 'Bilant',  false, false),
    ('4111', 'Clienti - creante in valuta reevaluate', 'Activ', 'D', 'Bilant',  true,  false),
    ('471',  'Cheltuieli inregistrate in avans',      'Activ', 'D', 'Bilant',  false, false),
    ('472',  'Venituri inregistrate in avans',        'Pasiv', 'C', 'Bilant',  false, false),
    ('8039', 'Garantii primite in valuta',            'Activ', 'D', 'Special', false, false)
ON CONFLICT DO NOTHING;

INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('408',  '408.01',  'Lei', 'Furnizori turism - facturi nesosite', false),
    ('418',  '418.01',  'Lei', 'Clienti turism - facturi de intocmit', false),
    ('471',  '471.01',  'Lei', 'Servicii turistice platite in avans', false),
    ('472',  '472.01',  'Lei', 'Pachete turistice incasate in avans', false),
    ('8039', '8039.01', 'EUR', 'Garantii primite - EUR',              false)
ON CONFLICT DO NOTHING;

INSERT INTO cont_fix (conts, functionalitate_conts) VALUES
    ('471', 'Cheltuieli in Avans'),
    ('472', 'Venituri in Avans')
ON CONFLICT DO NOTHING;

INSERT INTO tip_doc (tip_doc, den_tip_doc, urm_incasare, urm_plata) VALUES
    ('NIR',    'Nota de receptie',          false, true),
    ('AvizCI', 'Aviz de expeditie client',  true,  false)
ON CONFLICT DO NOTHING;

-- ---------------------------------------------------------------- journal register
INSERT INTO reg_jurnal (data_reg_jurnal, data_doc, tip_doc, nr_doc, scv, conts_db, conta_db, conts_cr, conta_cr,
                        moneda, valoare, valoare_lei, explicatie, com_int, eu_punct_lucru, eu_punct_lucru_coresp)
SELECT CASE WHEN c.tip_doc = 'FactCI' AND c.nr_doc = 'CT-103' THEN '2025-04-01'::date
            ELSE date_trunc('month', c.data_doc)::date END,
       c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.conts_db, c.conta_db, c.conts_cr, c.conta_cr,
       c.moneda_db, c.valoare_db, c.valoare_lei, c.explicatie, c.com_int, c.eu_punct_lucru,
       coalesce(c.eu_punct_lucru_coresp, c.eu_punct_lucru)
  FROM doc_contare c
 ORDER BY c.data_doc, c.tip_doc, c.nr_doc, c.scv;

-- ---------------------------------------------------------------- tourism
INSERT INTO gr_com_int (gr_com_int, discontinued) VALUES ('intern', false) ON CONFLICT DO NOTHING;

INSERT INTO com_int (com_int, den_comanda, data_incep, data_sf, com_int_sup, gr_com_int, tip_com_int, moneda,
                     eu_punct_lucru, data_confirmare_decont, discontinued) VALUES
    ('TUR-CIRC', 'Circuit vara 2025',       '2025-06-01', '2025-07-31', NULL,       NULL,     'Circuit',   'EUR', 'Sediu Bucuresti', NULL, false),
    ('TUR-101',  'Sejur Rodos',             '2025-06-10', '2025-06-17', 'TUR-CIRC', 'Grecia', 'Rezervare', 'EUR', 'Sediu Bucuresti', '2025-04-25 12:00', false),
    ('TUR-102',  'Sejur Bodrum',            '2025-07-05', '2025-07-12', 'TUR-CIRC', 'Turcia', 'Rezervare', 'EUR', 'Sediu Bucuresti', NULL, false),
    ('TUR-INT',  'Excursie Sinaia',         '2025-05-10', '2025-05-12', NULL,       'intern', 'Rezervare', 'RON', 'Sediu Bucuresti', NULL, false);

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, reprezentind, emitent, operator,
                 conts_doc, conta_doc, data_scadenta, data_listare, data_anulare, data_doc_baza, nr_doc_baza) VALUES
    ('2025-04-03', 'FactFI', 'FH-501', 'Beta Construct SA',    'EUR', 4.97, 3500.00, 'Cazare Rodos si Bodrum',   'KVO',         'KVO', '401',  '401.5',   '2025-05-03', NULL, NULL, NULL, NULL),
    ('2025-04-10', 'FactCI', 'TV-601', 'Alfa Distributie SRL', 'EUR', 4.97, 4500.00, 'Pachete turistice vara',   'Popescu Maria', 'KVO', '4111', '4111.02', '2025-04-30', '2025-04-10 11:00', NULL, NULL, NULL),
    ('2025-04-15', 'FactFI', 'FH-502', 'Beta Construct SA',    'Lei', 1,    3000.00, 'Transport Sinaia',         'KVO',         'KVO', '401',  '401.01',  '2025-05-15', NULL, NULL, NULL, NULL),
    ('2025-04-20', 'FactCI', 'TV-602', 'O''Neil SRL',          'Lei', 1,    4200.00, 'Excursie Sinaia',          'Popescu Maria', 'KVO', '4111', '4111.01', '2025-05-20', '2025-04-20 09:30', NULL, NULL, NULL),
    ('2025-04-22', 'FactCI', 'TK-701', 'Gamma Service SRL',    'Lei', 1,    1990.00, 'Bilete avion',             'Ionescu Ion',   'KVO', '4111', '4111.01', '2025-04-22', '2025-04-22 15:00', NULL, NULL, NULL),
    ('2025-04-23', 'FactCI', 'TK-702', 'Gamma Service SRL',    'Lei', 1,     500.00, 'Bilet anulat',             'Ionescu Ion',   'KVO', '4111', '4111.01', '2025-04-23', '2025-04-23 10:00', '2025-04-23 11:00', NULL, NULL),
    ('2025-04-24', 'FactCI', 'TK-703', 'Gamma Service SRL',    'Lei', 1,     300.00, 'Bilet nelistat',           'Ionescu Ion',   'KVO', '4111', '4111.01', '2025-04-24', NULL, NULL, NULL, NULL),
    ('2025-04-08', 'NIR',    'NR-801', 'Beta Construct SA',    'Lei', 1,     500.00, 'Materiale promotionale',   'KVO',         'KVO', '408',  '408.01',  NULL, NULL, NULL, NULL, NULL),
    ('2025-04-09', 'NIR',    'NR-802', 'Beta Construct SA',    'Lei', 1,     300.00, 'Ghiduri turistice',        'KVO',         'KVO', '408',  '408.01',  NULL, NULL, NULL, NULL, NULL),
    ('2025-04-12', 'FactFI', 'FH-503', 'Beta Construct SA',    'Lei', 1,     300.00, 'Factura ghiduri',          'KVO',         'KVO', '401',  '401.01',  '2025-05-12', NULL, NULL, '2025-04-09', 'NR-802'),
    ('2025-04-18', 'AvizCI', 'AV-901', 'Alfa Distributie SRL', 'Lei', 1,     650.00, 'Servicii ghid nefacturate', 'KVO',        'KVO', '418',  '418.01',  NULL, NULL, NULL, NULL, NULL);

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, val_mon, conts, conta, conts_venit, conta_venit,
                     com_int, loc, activitate, lot, tip_tratare_tva, proc_tva, comision_furnizor, val_furn_previz) VALUES
    ('2025-04-03', 'FactFI', 'FH-501', 1, 'Cazare Rodos',        1, 2000, 2000.00, '471', '471.01', NULL, NULL, 'TUR-101', 'Vanzari', 'Sejur', NULL, NULL, 0, NULL, NULL),
    ('2025-04-03', 'FactFI', 'FH-501', 2, 'Cazare Bodrum',       1, 1500, 1500.00, '471', '471.01', NULL, NULL, 'TUR-102', 'Vanzari', 'Sejur', NULL, NULL, 0, NULL, NULL),
    ('2025-04-10', 'FactCI', 'TV-601', 1, 'Pachet Rodos',        1, 2600, 2600.00, NULL, NULL, '472', '472.01', 'TUR-101', 'Vanzari', 'Sejur', NULL, 'TVAInclus', 0, NULL, NULL),
    ('2025-04-10', 'FactCI', 'TV-601', 2, 'Pachet Bodrum',       1, 1900, 1900.00, NULL, NULL, '472', '472.01', 'TUR-102', 'Vanzari', 'Sejur', NULL, 'TVAInclus', 0, NULL, NULL),
    ('2025-04-15', 'FactFI', 'FH-502', 1, 'Transport autocar',   1, 3000, 3000.00, '471', '471.01', NULL, NULL, 'TUR-INT', 'Administratie', 'Excursie', NULL, NULL, 0, NULL, NULL),
    ('2025-04-20', 'FactCI', 'TV-602', 1, 'Excursie Sinaia',     1, 4200, 4200.00, NULL, NULL, '472', '472.01', 'TUR-INT', 'Administratie', 'Excursie', NULL, NULL, 0, NULL, NULL),
    ('2025-04-22', 'FactCI', 'TK-701', 1, 'Bilet avion Rodos',   1, 1190, 1190.00, NULL, NULL, '704', '01', 'TUR-101', 'Vanzari', 'TK', 'TK-0001', 'TVAInclus', 19, 119.00, 1000.00),
    ('2025-04-22', 'FactCI', 'TK-701', 2, 'Bilet avion Bodrum',  1,  800,  800.00, NULL, NULL, '704', '01', 'TUR-102', 'Vanzari', 'TK', 'TK-0002', 'SDD', 0, 100.00, 700.00),
    ('2025-04-23', 'FactCI', 'TK-702', 1, 'Bilet anulat',        1,  500,  500.00, NULL, NULL, '704', '01', 'TUR-101', 'Vanzari', 'TK', 'TK-0003', 'SDD', 0, 50.00, 450.00),
    ('2025-04-24', 'FactCI', 'TK-703', 1, 'Bilet nelistat',      1,  300,  300.00, NULL, NULL, '704', '01', 'TUR-102', 'Vanzari', 'TK', 'TK-0004', 'SDD', 0, 30.00, 270.00),
    ('2025-04-08', 'NIR',    'NR-801', 1, 'Pliante',             1,  500,  500.00, '408', '408.01', NULL, NULL, 'TUR-102', 'Vanzari', 'Sejur', NULL, NULL, 0, NULL, NULL),
    ('2025-04-09', 'NIR',    'NR-802', 1, 'Ghiduri',             1,  300,  300.00, '408', '408.01', NULL, NULL, 'TUR-101', 'Vanzari', 'Sejur', NULL, NULL, 0, NULL, NULL),
    ('2025-04-18', 'AvizCI', 'AV-901', 1, 'Ghid turistic',       1,  650,  650.00, NULL, NULL, '418', '418.01', 'TUR-101', 'Vanzari', 'Sejur', NULL, NULL, 0, NULL, NULL);

-- ---------------------------------------------------------------- special accounts
INSERT INTO conta_spec (data_doc, tip_doc, nr_doc, scv, conts, conta, partener, moneda, curs, val_db, val_cr, explicatie) VALUES
    ('2025-02-10', 'NotaC', 'SP-1', 1, '8038', '8038.01', 'Alfa Distributie SRL', 'Lei', 1,    5000.00, NULL,    'Garantie primita'),
    ('2025-03-05', 'NotaC', 'SP-2', 1, '8038', '8038.01', 'Beta Construct SA',    'Lei', 1,    2000.00, NULL,    'Garantie primita'),
    ('2025-03-20', 'NotaC', 'SP-3', 1, '8038', '8038.01', 'Alfa Distributie SRL', 'Lei', 1,    NULL,    1500.00, 'Garantie restituita partial'),
    ('2025-03-12', 'NotaC', 'SP-4', 1, '8039', '8039.01', 'Euro Import GmbH',     'EUR', 4.97, 1000.00, NULL,    'Garantie in valuta');

-- ---------------------------------------------------------------- catalogue
-- The accounting's period lists, special accounts and exchange differences
-- in the classic chooser (the rows already there are kept).
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued) VALUES
    ('ListRegJnHold',          'Registru jurnal - grup de firme',                     'Contabilitate', 'Registre', false),
    ('ListRegJn_Det',          'Registru jurnal detaliat pe luni de inregistrare',    'Contabilitate', 'Registre', false),
    ('NoteContabile',          'Note contabile',                                      'Contabilitate', 'Registre', false),
    ('FiseAnalitice',          'Fise de cont analitice',                              'Contabilitate', 'Fise cont', false),
    ('FiseAnaliticeFSPg',      'Fise de cont analitice - o fisa pe pagina',           'Contabilitate', 'Fise cont', false),
    ('FiseSahCentralizate',    'Fise sah centralizate',                               'Contabilitate', 'Fise cont', false),
    ('Fise Sah',               'Fise sah',                                            'Contabilitate', 'Fise cont', false),
    ('ContabLChVen',           'Situatia cheltuielilor si veniturilor comparativ',    'Contabilitate', 'Cheltuieli si venituri', false),
    ('ContabLChVenPer',        'Cheltuieli si venituri pe perioada',                  'Contabilitate', 'Cheltuieli si venituri', false),
    ('ListaCheltuieliD',       'Lista cheltuieli - detaliat',                         'Contabilitate', 'Cheltuieli si venituri', false),
    ('ListaCheltuieliC',       'Lista cheltuieli - centralizat',                      'Contabilitate', 'Cheltuieli si venituri', false),
    ('LBalChVenAnticipate',    'Balanta cheltuieli si venituri in avans',             'Contabilitate', 'Cheltuieli si venituri', false),
    ('SoldChVen',              'Solduri cheltuieli si venituri in avans',             'Contabilitate', 'Turism', false),
    ('SoldChVenCentralizat',   'Solduri cheltuieli si venituri in avans pe comenzi',  'Contabilitate', 'Turism', false),
    ('SoldChVenCont',          'Solduri 471/472 pe conturi',                          'Contabilitate', 'Turism', false),
    ('SoldDocAnticipateCont',  'Solduri 408/418 pe conturi',                          'Contabilitate', 'Turism', false),
    ('DecontTurismDet',        'Decont turism pe comenzi - detaliat',                 'Contabilitate', 'Turism', false),
    ('DecontTurismSup',        'Decont turism pe comenzi superioare',                 'Contabilitate', 'Turism', false),
    ('DecontTurismC',          'Decont turism - centralizat',                         'Contabilitate', 'Turism', false),
    ('DecontTurismVC',         'Decont cheltuieli si venituri in avans pe comenzi',   'Contabilitate', 'Turism', false),
    ('DecontTurismTK',         'Decont bilete',                                       'Contabilitate', 'Turism', false),
    ('DecontTurismRegulaSpec', 'Decont turism - regim special',                       'Contabilitate', 'Turism', false),
    ('VerifDecontTurism',      'Verificare decont turism',                            'Contabilitate', 'Turism', false),
    ('VerifDecontCrono',       'Verificare decont turism - cronologic',               'Contabilitate', 'Turism', false),
    ('ChVenTurismPer',         'Cheltuieli si venituri in avans pe perioada',         'Contabilitate', 'Turism', false),
    ('ReportingVCCcAct',       'Raportare turism pe ani, grupe si activitati',        'Contabilitate', 'Turism', false),
    ('ComisionEmitenti',       'Comisioane emitenti',                                 'Contabilitate', 'Turism', false),
    ('ListRegJnSpec',          'Registru jurnal conturi speciale',                    'Contabilitate', 'Conturi speciale', false),
    ('ListBalantaParteneri',   'Balanta parteneri conturi speciale',                  'Contabilitate', 'Conturi speciale', false),
    ('ListBalSpec',            'Balanta conturi speciale',                            'Contabilitate', 'Conturi speciale', false),
    ('ListBalSpecMoneda',      'Balanta conturi speciale pe valute',                  'Contabilitate', 'Conturi speciale', false),
    ('ListFisaContSpec',       'Fisa de cont - conturi speciale',                     'Contabilitate', 'Conturi speciale', false),
    ('RealizPSTC',             'Realizari vanzari pe agenti',                         'Contabilitate', 'Vanzari', false)
ON CONFLICT DO NOTHING;

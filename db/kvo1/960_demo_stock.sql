-- Stock demo: receipts (NIR), a production note with its lot (NP), a
-- consumption for it (BC), transfers to the warehouse held at a partner's
-- work point (BT), deliveries (AVZ); one article at two prices, stock without
-- movement in March 2025, article codes "9", "10" and empty, lots of four
-- age bands; the "Stoc" catalogue rows of the stock lists.

INSERT INTO tip_doc (tip_doc, den_tip_doc, stoc_intrare, stoc_iesire) VALUES
    ('NIR', 'Nota de intrare receptie', true,  false),
    ('NP',  'Nota de predare',          true,  false),
    ('BC',  'Bon de consum',            false, true),
    ('BT',  'Bon de transfer',          true,  true),
    ('AVZ', 'Aviz de insotire',         false, true)
ON CONFLICT (tip_doc) DO UPDATE SET stoc_intrare = excluded.stoc_intrare, stoc_iesire = excluded.stoc_iesire;

INSERT INTO articol (articol, cod_art, grupa_articol, um, discontinued) VALUES
    ('Toner negru',    '9',     'BIROTICA', 'buc', false),
    ('Cerneala color', '10',    'BIROTICA', 'buc', false),
    ('Capsator',       '',      'BIROTICA', 'buc', false),
    ('Tabla otel',     'MAT01', 'MOBILIER', 'kg',  false),
    ('Dulap metalic',  'PF01',  'MOBILIER', 'buc', false)
ON CONFLICT (articol) DO NOTHING;

UPDATE articol SET pret_vanz_lei = 30, pret_ridicata = 28, pret_amanunt = 35.70, um_coresp = 'bax', coef_um_coresp = 5,
                   stoc_min = 20, ordin_pret = 'OP-1/2025', data_pret = '2025-01-02'
WHERE articol = 'Hartie A4';
UPDATE articol SET pret_vanz_lei = 200, pret_ridicata = 190, pret_amanunt = 238.333 WHERE articol = 'Toner negru';
UPDATE articol SET pret_vanz_lei = 100, pret_amanunt = 119 WHERE articol = 'Cerneala color';
UPDATE articol SET pret_vanz_lei = 15, pret_amanunt = 17.85 WHERE articol = 'Capsator';
UPDATE articol SET pret_vanz_lei = 600, pret_amanunt = 714 WHERE articol = 'Dulap metalic';

-- The Cluj depot (M02) is kept at a work point of Alfa Distributie; the
-- central warehouse (M01) at none.
INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, localit, magazie_pl) VALUES
    ('Alfa Distributie SRL', 'Alfa Cluj',   'Cluj-Napoca', 'M02'),
    ('Alfa Distributie SRL', 'Alfa Brasov', 'Brasov',      NULL),
    ('Beta Construct SA',    'Beta Iasi',   'Iasi',        NULL);

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, magazie_dest, tip_doc_fel, com_int, loc, tip_transfer_marfa) VALUES
    ('2024-03-01', 'NIR', 'N090', 'Beta Construct SA',    'M01', NULL,  NULL,              NULL,           NULL,        'Achizitie'),
    ('2024-11-15', 'NIR', 'N095', 'Beta Construct SA',    'M01', NULL,  NULL,              NULL,           NULL,        'Achizitie'),
    ('2025-02-10', 'NIR', 'N100', 'Beta Construct SA',    'M01', NULL,  NULL,              NULL,           NULL,        'Achizitie'),
    ('2025-02-20', 'AVZ', 'A100', 'Alfa Distributie SRL', 'M01', NULL,  NULL,              NULL,           NULL,        NULL),
    ('2025-03-05', 'NIR', 'N101', 'Beta Construct SA',    'M01', NULL,  'Adaos Comercial', NULL,           NULL,        'Achizitie'),
    ('2025-03-10', 'BC',  'B101', NULL,                   'M01', NULL,  NULL,              'CMD-2025-001', 'Productie', NULL),
    ('2025-03-12', 'NP',  'P101', NULL,                   'M01', NULL,  NULL,              'CMD-2025-001', 'Productie', 'Productie proprie'),
    ('2025-03-15', 'BT',  'T101', NULL,                   'M01', 'M02', NULL,              NULL,           NULL,        'Transfer'),
    ('2025-03-16', 'BT',  'T102', NULL,                   'M01', 'M02', NULL,              NULL,           NULL,        'Transfer'),
    ('2025-03-20', 'AVZ', 'A101', 'Alfa Distributie SRL', 'M01', NULL,  NULL,              NULL,           NULL,        NULL),
    ('2025-03-25', 'AVZ', 'A102', 'Alfa Distributie SRL', 'M02', NULL,  NULL,              NULL,           NULL,        NULL),
    ('2025-04-05', 'AVZ', 'A103', 'Alfa Distributie SRL', 'M01', NULL,  NULL,              NULL,           NULL,        NULL);

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_amanunt,
                     conts_stoc, conta_stoc, conts_coresp, conta_coresp, lot, data_expirare) VALUES
    ('2024-03-01', 'NIR', 'N090', 1, 'Scaun ergonomic', 3,   250,   19, NULL,  '371', '371', '401', '401.01', NULL,   NULL),
    ('2024-11-15', 'NIR', 'N095', 1, 'Birou lemn',      1,   900,   19, NULL,  '371', '371', '401', '401.01', NULL,   NULL),
    ('2025-02-10', 'NIR', 'N100', 1, 'Hartie A4',       100, 20,    19, NULL,  '371', '371', '401', '401.01', NULL,   NULL),
    ('2025-02-10', 'NIR', 'N100', 2, 'Toner negru',     10,  150,   19, NULL,  '371', '371', '401', '401.01', NULL,   '2026-12-31'),
    ('2025-02-10', 'NIR', 'N100', 3, 'Cerneala color',  5,   80,    19, NULL,  '371', '371', '401', '401.01', NULL,   '2025-09-30'),
    ('2025-02-10', 'NIR', 'N100', 4, 'Capsator',        4,   12.50, 19, NULL,  '371', '371', '401', '401.01', NULL,   NULL),
    ('2025-02-10', 'NIR', 'N100', 5, 'Tabla otel',      50,  30,    19, NULL,  '301', '301', '401', '401.01', 'LT-1', NULL),
    ('2025-03-05', 'NIR', 'N101', 1, 'Hartie A4',       50,  22,    19, 35.70, '371', '371', '401', '401.01', NULL,   NULL),
    ('2025-03-12', 'NP',  'P101', 1, 'Dulap metalic',   2,   400,   19, NULL,  '345', '345', '711', '711',    'LP-1', NULL);
UPDATE doc_poz SET com_int = 'CMD-2025-001' WHERE tip_doc = 'NP' AND nr_doc = 'P101';

-- Exit lines (their price is the sale price where there is one; the stock
-- value comes from the lots consumed).
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts_stoc, conta_stoc, conts_coresp, conta_coresp) VALUES
    ('2025-02-20', 'AVZ', 'A100', 1, 'Hartie A4',      20, 30,  '371', '371', '607', '607'),
    ('2025-03-10', 'BC',  'B101', 1, 'Tabla otel',     20, 30,  '301', '301', '601', '601'),
    ('2025-03-15', 'BT',  'T101', 1, 'Toner negru',    4,  150, '371', '371', '371', '371'),
    ('2025-03-16', 'BT',  'T102', 1, 'Hartie A4',      5,  20,  '371', '371', '371', '371'),
    ('2025-03-20', 'AVZ', 'A101', 1, 'Hartie A4',      85, 30,  '371', '371', '607', '607'),
    ('2025-03-25', 'AVZ', 'A102', 1, 'Toner negru',    1,  200, '371', '371', '607', '607'),
    ('2025-04-05', 'AVZ', 'A103', 1, 'Cerneala color', 2,  100, '371', '371', '607', '607');

INSERT INTO doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i, data_doc_e, tip_doc_e, nr_doc_e, scv_e, cant, lot, bsi) VALUES
    ('2025-02-10', 'NIR', 'N100', 1, '2025-02-20', 'AVZ', 'A100', 1, 20, NULL,   NULL),
    ('2025-02-10', 'NIR', 'N100', 5, '2025-03-10', 'BC',  'B101', 1, 20, 'LT-1', 'LP-1'),
    ('2025-02-10', 'NIR', 'N100', 2, '2025-03-15', 'BT',  'T101', 1, 4,  NULL,   NULL),
    ('2025-02-10', 'NIR', 'N100', 1, '2025-03-16', 'BT',  'T102', 1, 5,  NULL,   NULL),
    ('2025-02-10', 'NIR', 'N100', 1, '2025-03-20', 'AVZ', 'A101', 1, 75, NULL,   NULL),
    ('2025-03-05', 'NIR', 'N101', 1, '2025-03-20', 'AVZ', 'A101', 1, 10, NULL,   NULL),
    ('2025-03-15', 'BT',  'T101', 1, '2025-03-25', 'AVZ', 'A102', 1, 1,  NULL,   NULL),
    ('2025-02-10', 'NIR', 'N100', 3, '2025-04-05', 'AVZ', 'A103', 1, 2,  NULL,   NULL);

-- The "Stoc" rows of the chooser: the stock movement lists by class, the
-- current stock lists, the announced ones.
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued) VALUES
    ('LMiscR',              'Miscari stocuri pe magazii si tipuri de documente',        'Stoc', 'I/E in perioada',        false),
    ('LMiscR2',             'Miscari stocuri pe magazii si articole',                   'Stoc', 'I/E in perioada',        false),
    ('LMiscR13',            'Intrari si iesiri pe loturi',                              'Stoc', 'I/E in perioada',        false),
    ('LMiscR14',            'Intrari pe conturi corespondente',                         'Stoc', 'I/E in perioada',        false),
    ('LNeMisc',             'Stocuri fara miscare in perioada',                         'Stoc', 'I/E in perioada',        false),
    ('LTransferuriD',       'Transferuri intre magazii - detaliat',                     'Stoc', 'I/E in perioada',        false),
    ('LTransferuriC',       'Transferuri intre magazii - centralizat',                  'Stoc', 'I/E in perioada',        false),
    ('LNirAdMag',           'Adaos comercial pe receptii',                              'Stoc', 'I/E in perioada',        false),
    ('LMiscMg',             'Miscari pe magazii',                                       'Stoc', 'I/E in perioada',        false),
    ('Ldoc',                'Documente de stoc',                                        'Stoc', 'I/E in perioada',        false),
    ('LBalV',               'Balanta stocurilor cantitativ-valorica',                   'Stoc', 'Balante Stocuri',        false),
    ('LBalV_SUMCANT',       'Balanta stocurilor cu totaluri cantitative',               'Stoc', 'Balante Stocuri',        false),
    ('LBalMagCodPID',       'Balanta pe magazii si coduri la pret de inregistrare',     'Stoc', 'Balante Stocuri',        false),
    ('LBalMagCodPVD',       'Balanta pe magazii si coduri la pret de vanzare',          'Stoc', 'Balante Stocuri',        false),
    ('LBalContMagC',        'Balanta pe conturi si magazii - centralizat',              'Stoc', 'Balante Stocuri',        false),
    ('LBalContMagPI_PA',    'Balanta pe conturi si magazii la pret de amanunt',         'Stoc', 'Balante Stocuri',        false),
    ('LBalMagContC',        'Balanta pe magazii si conturi - centralizat',              'Stoc', 'Balante Stocuri',        false),
    ('LBalV_Data_Ies',      'Balanta stocurilor cu data ultimei iesiri',                'Stoc', 'Balante Stocuri',        false),
    ('LCentrCont',          'Centralizator pe conturi de stoc',                         'Stoc', 'Balante Stocuri',        false),
    ('LMiscR1',             'Fisa de cont pentru materiale',                            'Stoc', 'Fise Sah',               false),
    ('LMiscR10',            'Fise de magazie pe articole',                              'Stoc', 'Fise Sah',               false),
    ('LMiscR11',            'Rulaje pe magazii, articole si tipuri de documente',       'Stoc', 'Fise Sah',               false),
    ('LMiscR3',             'Fisa de cont pentru materiale - centralizat',              'Stoc', 'FiseSahCentralizate',    false),
    ('LMiscR9',             'Centralizator intrari si iesiri pe conturi',               'Stoc', 'FiseSahCentralizate',    false),
    ('LMiscR5',             'Jurnal de intrari si iesiri pe documente',                 'Stoc', 'Jurnale in perioada',    false),
    ('LMiscR6',             'Jurnal de intrari si iesiri pe tipuri de documente',       'Stoc', 'Jurnale in perioada',    false),
    ('LFisaMg',             'Fisa de magazie valorica',                                 'Stoc', 'Fise Magazie',           false),
    ('LFisaCantArt',        'Fisa de magazie cantitativa',                              'Stoc', 'Fise Magazie',           false),
    ('Lcontr',              'Consumuri pe comenzi',                                     'Stoc', 'Consumuri de Materiale', false),
    ('Lcontrt',             'Consumuri pe comenzi si conturi',                          'Stoc', 'Consumuri de Materiale', false),
    ('LContContrC',         'Consumuri pe conturi si comenzi - centralizat',            'Stoc', 'Consumuri de Materiale', false),
    ('LMagContrC',          'Consumuri pe magazii si comenzi - centralizat',            'Stoc', 'Consumuri de Materiale', false),
    ('LContrC',             'Consumuri pe luni si comenzi',                             'Stoc', 'Consumuri de Materiale', false),
    ('LBCDest',             'Bonuri de consum pe destinatii',                           'Stoc', 'Consumuri de Materiale', false),
    ('LCentrConsMatDest',   'Consumuri pe destinatii - centralizat',                    'Stoc', 'Consumuri de Materiale', false),
    ('LConsMatDestCom',     'Consumuri pe destinatii si comenzi',                       'Stoc', 'Consumuri de Materiale', false),
    ('LTrasabilitate',      'Trasabilitatea loturilor de productie',                    'Stoc', 'Consumuri de Materiale', false),
    ('LBCGrupe',            'Bonuri de consum pe grupe',                                'Stoc', 'Consumuri de Materiale', false),
    ('LOferta',             'Oferta de pret din stoc',                                  'Stoc', 'Stocuri Curente',        false),
    ('LStocCrtMag',         'Stoc curent pe magazii',                                   'Stoc', 'Stocuri Curente',        false),
    ('LStCrtMagPretVanz',   'Stoc curent pe magazii la pret de vanzare',                'Stoc', 'Stocuri Curente',        false),
    ('LStCrtCantGestFurn',  'Stoc cantitativ pe gestiuni si furnizori',                 'Stoc', 'Stocuri Curente',        false),
    ('LStCrtFurn_cant',     'Stoc cantitativ pe furnizori',                             'Stoc', 'Stocuri Curente',        false),
    ('LStCrtContArtPA',     'Stoc pe conturi si articole la pret de achizitie',         'Stoc', 'Stocuri Curente',        false),
    ('LStCrtPAF',           'Stoc la pret de achizitie pe producatori',                 'Stoc', 'Stocuri Curente',        false),
    ('LStCrtValoric',       'Stoc valoric pe furnizori',                                'Stoc', 'Stocuri Curente',        false),
    ('LStocCrtValoricGest', 'Stoc valoric pe gestiuni si furnizori',                    'Stoc', 'Stocuri Curente',        false),
    ('LStocCrtValoricFurn', 'Stoc valoric pe furnizori si gestiuni',                    'Stoc', 'Stocuri Curente',        false),
    ('LStocVechime',        'Stoc pe vechime',                                          'Stoc', 'Stocuri Curente',        false),
    ('LStocVechimeMagCont', 'Stoc pe vechime, magazii si conturi',                      'Stoc', 'Stocuri Curente',        false),
    ('LStocVechimeQN',      'Stoc pe vechime si tipuri de intrare',                     'Stoc', 'Stocuri Curente',        false),
    ('Lsold',               'Solduri de stoc',                                          'Stoc', 'Stocuri Curente',        false),
    ('LStCrtMulti',         'Stoc curent multi-firma',                                  'Stoc', 'Stocuri Curente',        false),
    ('LStCrtSig',           'Stoc curent cu semnaturi',                                 'Stoc', 'Stocuri Curente',        false),
    ('LStCrtPAC',           'Stoc curent la pret de achizitie - centralizat',           'Stoc', 'Stocuri Curente',        false),
    ('LStCrtPM',            'Stoc curent la pret mediu',                                'Stoc', 'Stocuri Curente',        false),
    ('LStCrtPAV',           'Stoc curent la pret de achizitie si de vanzare',           'Stoc', 'Stocuri Curente',        false),
    ('LStocCrt_MagContArtP','Inventar pe magazii, conturi, articole si preturi',        'Stoc', 'Inventare',              false),
    ('LStocCrt_MagCont',    'Inventar pe magazii si conturi',                           'Stoc', 'Inventare',              false)
ON CONFLICT (raport, aplicatie) DO NOTHING;

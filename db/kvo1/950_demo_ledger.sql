-- Demo ledger: opening balances at 2024-12-31 and the postings of January to
-- March 2025 (lei and EUR), two employees with advances and settlement
-- statements ("Decont"), a posting without a journal (NotaC NC-4), an
-- invoice issued on the computer and never printed (FactCI CT-103, dated on
-- the last day of March) and English account names. Every document balances;
-- the month-end balances of January and February are stored in conta_sold.

INSERT INTO lang (lang, da_nu_traducere_articol) VALUES ('engleza', false) ON CONFLICT DO NOTHING;

INSERT INTO conts (conts, den_conts, tip_conts, prez_sold_bal, clasa_conts, da_nu_disponibilitati, discontinued) VALUES
    ('1012', 'Capital subscris varsat',                 'Pasiv', 'C', 'Bilant',  false, false),
    ('117',  'Rezultatul reportat',                     'Bifunctional', 'B', 'Bilant', false, false),
    ('421',  'Personal - salarii datorate',             'Pasiv', 'C', 'Bilant',  false, false),
    ('4426', 'TVA deductibila',                         'Activ', 'D', 'Bilant',  false, false),
    ('4427', 'TVA colectata',                           'Pasiv', 'C', 'Bilant',  false, false),
    ('462',  'Creditori diversi',                       'Pasiv', 'C', 'Bilant',  false, false),
    ('5124', 'Conturi la banci in valuta',              'Activ', 'D', 'Bilant',  true,  false),
    ('5311', 'Casa in lei',                             'Activ', 'D', 'Bilant',  true,  false),
    ('542',  'Avansuri de trezorerie',                  'Activ', 'D', 'Bilant',  false, false),
    ('6022', 'Cheltuieli privind combustibilii',        'Activ', 'D', 'Gestiune', false, false),
    ('625',  'Cheltuieli cu deplasari, detasari',       'Activ', 'D', 'Gestiune', false, false),
    ('626',  'Cheltuieli postale si telecomunicatii',   'Activ', 'D', 'Gestiune', false, false),
    ('641',  'Cheltuieli cu salariile personalului',    'Activ', 'D', 'Gestiune', false, false),
    ('704',  'Venituri din servicii prestate',          'Pasiv', 'C', 'Gestiune', false, false)
ON CONFLICT DO NOTHING;

INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('1012', '01',      'Lei', 'Capital subscris varsat',       false),
    ('117',  '01',      'Lei', 'Rezultat reportat',             false),
    ('421',  '01',      'Lei', 'Salarii datorate',              false),
    ('4426', '01',      'Lei', 'TVA deductibila',               false),
    ('4427', '01',      'Lei', 'TVA colectata',                 false),
    ('462',  '01',      'Lei', 'Creditori diversi - angajati',  false),
    ('5124', '01',      'EUR', 'Banca - EUR',                   false),
    ('5311', '01',      'Lei', 'Casa sediu',                    false),
    ('542',  '01',      'Lei', 'Avansuri de trezorerie - lei',  false),
    ('6022', '01',      'Lei', 'Combustibil',                   false),
    ('625',  '01',      'Lei', 'Deplasari interne',             false),
    ('626',  '01',      'Lei', 'Posta si telefon',              false),
    ('641',  '01',      'Lei', 'Salarii',                       false),
    ('704',  '01',      'Lei', 'Servicii prestate',             false)
ON CONFLICT DO NOTHING;

INSERT INTO conta_lang (conts, conta, lang, den_conta_lang) VALUES
    ('212',  '.',       'engleza', 'Buildings'),
    ('212',  '01',      'engleza', 'Buildings - head office'),
    ('411',  '.',       'engleza', 'Customers'),
    ('411',  '411.01',  'engleza', 'Domestic customers'),
    ('411',  '411.02',  'engleza', 'Foreign customers'),
    ('5121', '.',       'engleza', 'Bank accounts in lei'),
    ('5121', '5121.01', 'engleza', 'Bank - lei'),
    ('704',  '.',       'engleza', 'Revenue from services'),
    ('704',  '01',      'engleza', 'Services rendered');

-- Employees who receive advances and settle them.
INSERT INTO partener (partener, data_ins, discontinued, da_nu_persoana_juridica, da_nu_deb_cred, tara, localit) VALUES
    ('Marin Andrei',   '2024-01-10', false, false, true, 'RO', 'Bucuresti'),
    ('D''Angelo Mihai', '2024-06-01', false, false, true, 'RO', 'Cluj-Napoca'),
    ('Vasile Retras',  '2019-03-01', true,  false, true, 'RO', 'Bucuresti');

-- ---------------------------------------------------------------- opening balances
INSERT INTO conta_sold (data_sold, conts, conta, moneda, sold_db, sold_cr, sold_db_lei, sold_cr_lei,
                        sold_db_recalc, sold_cr_recalc, sold_db_lei_recalc, sold_cr_lei_recalc) VALUES
    ('2024-12-31', '212',  '01',      'Lei', 500000.00,      0, 500000.00,      0, 500000.00,      0, 500000.00,      0),
    ('2024-12-31', '2131', '01',      'Lei', 120000.00,      0, 120000.00,      0, 120000.00,      0, 120000.00,      0),
    ('2024-12-31', '214',  '01',      'Lei',  30000.00,      0,  30000.00,      0,  30000.00,      0,  30000.00,      0),
    ('2024-12-31', '2812', '01',      'Lei',         0, 100000.00,      0, 100000.00,      0, 100000.00,      0, 100000.00),
    ('2024-12-31', '2813', '01',      'Lei',         0,  40000.00,      0,  40000.00,      0,  40000.00,      0,  40000.00),
    ('2024-12-31', '2814', '01',      'Lei',         0,  10000.00,      0,  10000.00,      0,  10000.00,      0,  10000.00),
    ('2024-12-31', '5121', '5121.01', 'Lei',  85000.00,      0,  85000.00,      0,  85000.00,      0,  85000.00,      0),
    ('2024-12-31', '5124', '01',      'EUR',   5000.00,      0,  24870.50,      0,   5000.00,      0,  24870.50,      0),
    ('2024-12-31', '5311', '01',      'Lei',   2500.00,      0,   2500.00,      0,   2500.00,      0,   2500.00,      0),
    ('2024-12-31', '411',  '411.01',  'Lei',  35700.00,      0,  35700.00,      0,  35700.00,      0,  35700.00,      0),
    ('2024-12-31', '401',  '401.01',  'Lei',         0,  23800.00,      0,  23800.00,      0,  23800.00,      0,  23800.00),
    ('2024-12-31', '1012', '01',      'Lei',         0,    200.00,      0,    200.00,      0,    200.00,      0,    200.00),
    ('2024-12-31', '117',  '01',      'Lei',         0, 624070.50,      0, 624070.50,      0, 624070.50,      0, 624070.50);

-- ---------------------------------------------------------------- documents
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, reprezentind, emitent, eu_punct_lucru,
                 da_nu_contare, da_nu_emis_calculator, data_emitere, data_listare, data_incep, data_sf,
                 data_doc_baza, nr_doc_baza, activitate) VALUES
    ('2025-01-10', 'FactCI',  'CT-101', 'Alfa Distributie SRL', 'Lei', 11900.00, 'Servicii ianuarie',        'KVO', 'Sediu Bucuresti', true, true,  '2025-01-10 10:00', '2025-01-10 10:05', NULL, NULL, NULL, NULL, NULL),
    ('2025-01-15', 'FactFz',  'F-2001', 'Beta Construct SA',    'Lei',  2380.00, 'Combustibil',              'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-01-20', 'ExtrasB', 'EB-1',   'Alfa Distributie SRL', 'Lei', 35700.00, 'Incasare sold initial',    'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-01-20', 'PlataC',  'CH-1',   'Marin Andrei',         'Lei',  1500.00, 'Avans deplasare Iasi',     'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, '2025-01-20', 'AV-1', 'Comert'),
    ('2025-01-25', 'DispPl',  'DP-1',   'Beta Construct SA',    'Lei', 23800.00, 'Plata sold initial',       'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-01-31', 'NotaC',   'NC-1',   NULL,                   'Lei',  3583.33, 'Amortizare ianuarie',      'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-02-03', 'PlataC',  'CH-2',   'D''Angelo Mihai',      'Lei',   800.00, 'Avans deplasare Brasov',   'KVO', 'Punct lucru Cluj', true, false, NULL, NULL, NULL, NULL, '2025-02-03', 'AV-2', 'Productie'),
    ('2025-02-06', 'Decont',  'DC-2',   'D''Angelo Mihai',      'Lei',   650.00, 'Decont deplasare Brasov',  'KVO', 'Punct lucru Cluj', true, false, NULL, NULL, '2025-02-03', '2025-02-05', '2025-02-03', 'AV-2', 'Productie'),
    ('2025-02-10', 'Decont',  'DC-1',   'Marin Andrei',         'Lei',  1500.00, 'Decont deplasare Iasi',    'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, '2025-01-20', '2025-02-10', '2025-01-20', 'AV-1', 'Comert'),
    ('2025-02-12', 'FactCI',  'CT-102', 'Euro Import GmbH',     'EUR',  1000.00, 'Servicii export',          'KVO', 'Sediu Bucuresti', true, true,  '2025-02-12 09:00', '2025-02-12 09:01', NULL, NULL, NULL, NULL, NULL),
    ('2025-02-20', 'ExtrasV', 'EV-1',   'Euro Import GmbH',     'EUR',  1000.00, 'Incasare export',          'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-02-26', 'ExtrasB', 'EB-2',   NULL,                   'Lei',  8000.00, 'Plata salarii',            'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-02-28', 'NotaC',   'NC-2',   NULL,                   'Lei',  3583.33, 'Amortizare februarie',     'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-02-28', 'NotaC',   'NC-3',   NULL,                   'Lei',  8000.00, 'Salarii februarie',        'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-03-10', 'NotaC',   'NC-6',   'Marin Andrei',         'Lei',   400.00, 'Cheltuieli platite de angajat', 'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-03-15', 'NotaC',   'NC-4',   NULL,                   'Lei',   120.00, 'Taxe postale',             'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-03-31', 'FactCI',  'CT-103', 'Alfa Distributie SRL', 'Lei',  5950.00, 'Servicii martie',          'KVO', 'Punct lucru Cluj', true, true,  '2025-03-31 16:00', NULL, NULL, NULL, NULL, NULL, NULL),
    ('2025-03-31', 'NotaC',   'NC-5',   NULL,                   'Lei',  3583.33, 'Amortizare martie',        'KVO', 'Sediu Bucuresti', true, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- ---------------------------------------------------------------- postings
INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei,
                         conts_db, conta_db, moneda_db, valoare_db, curs_db,
                         conts_cr, conta_cr, moneda_cr, valoare_cr, curs_cr,
                         jurnal, aplicatie, partener, deb_cred, eu_punct_lucru, eu_punct_lucru_coresp,
                         loc, gr_chelt_ven_postc, activitate) VALUES
    -- January
    ('2025-01-10', 'FactCI',  'CT-101', 1, 'Servicii ianuarie',        10000.00, '411',  '411.01',  'Lei', 10000.00, 1,      '704',  '01',      'Lei', 10000.00, 1, 'DIVERSE', 'Clienti',       'Alfa Distributie SRL', NULL, 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2025-01-10', 'FactCI',  'CT-101', 2, 'TVA colectata',             1900.00, '411',  '411.01',  'Lei',  1900.00, 1,      '4427', '01',      'Lei',  1900.00, 1, 'DIVERSE', 'Clienti',       'Alfa Distributie SRL', NULL, 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2025-01-15', 'FactFz',  'F-2001', 1, 'Combustibil',               2000.00, '6022', '01',      'Lei',  2000.00, 1,      '401',  '401.01',  'Lei',  2000.00, 1, 'DIVERSE', 'Furnizori',     'Beta Construct SA',    NULL, 'Sediu Bucuresti', NULL, 'Administratie', 'CHELT_ADMIN', NULL),
    ('2025-01-15', 'FactFz',  'F-2001', 2, 'TVA deductibila',            380.00, '4426', '01',      'Lei',   380.00, 1,      '401',  '401.01',  'Lei',   380.00, 1, 'DIVERSE', 'Furnizori',     'Beta Construct SA',    NULL, 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2025-01-20', 'ExtrasB', 'EB-1',   1, 'Incasare sold initial',    35700.00, '5121', '5121.01', 'Lei', 35700.00, 1,      '411',  '411.01',  'Lei', 35700.00, 1, 'BANCA',   'Contabilitate', 'Alfa Distributie SRL', NULL, 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2025-01-20', 'PlataC',  'CH-1',   1, 'Avans deplasare Iasi',      1500.00, '542',  '01',      'Lei',  1500.00, 1,      '5311', '01',      'Lei',  1500.00, 1, 'CASA',    'Contabilitate', 'Marin Andrei',         'Marin Andrei', 'Sediu Bucuresti', NULL, NULL, NULL, 'Comert'),
    ('2025-01-25', 'DispPl',  'DP-1',   1, 'Plata sold initial',       23800.00, '401',  '401.01',  'Lei', 23800.00, 1,      '5121', '5121.01', 'Lei', 23800.00, 1, 'BANCA',   'Contabilitate', 'Beta Construct SA',    NULL, 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2025-01-31', 'NotaC',   'NC-1',   1, 'Amortizare cladiri',        2083.33, '6811', '6811.01', 'Lei',  2083.33, 1,      '2812', '01',      'Lei',  2083.33, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Productie', NULL, NULL),
    ('2025-01-31', 'NotaC',   'NC-1',   2, 'Amortizare echipamente',    1000.00, '6811', '6811.01', 'Lei',  1000.00, 1,      '2813', '01',      'Lei',  1000.00, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Productie', NULL, NULL),
    ('2025-01-31', 'NotaC',   'NC-1',   3, 'Amortizare mobilier',        500.00, '6811', '6811.01', 'Lei',   500.00, 1,      '2814', '01',      'Lei',   500.00, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Administratie', NULL, NULL),
    -- February
    ('2025-02-03', 'PlataC',  'CH-2',   1, 'Avans deplasare Brasov',     800.00, '542',  '01',      'Lei',   800.00, 1,      '5311', '01',      'Lei',   800.00, 1, 'CASA',    'Contabilitate', 'D''Angelo Mihai',      'D''Angelo Mihai', 'Punct lucru Cluj', 'Sediu Bucuresti', NULL, NULL, 'Productie'),
    ('2025-02-06', 'Decont',  'DC-2',   1, 'Cazare Brasov',              650.00, '625',  '01',      'Lei',   650.00, 1,      '542',  '01',      'Lei',   650.00, 1, 'CASA',    'Contabilitate', 'D''Angelo Mihai',      'D''Angelo Mihai', 'Punct lucru Cluj', NULL, 'Vanzari', 'CHELT_ADMIN', 'Productie'),
    ('2025-02-10', 'Decont',  'DC-1',   1, 'Transport si cazare Iasi',  1200.00, '625',  '01',      'Lei',  1200.00, 1,      '542',  '01',      'Lei',  1200.00, 1, 'CASA',    'Contabilitate', 'Marin Andrei',         'Marin Andrei', 'Sediu Bucuresti', NULL, 'Administratie', 'CHELT_ADMIN', 'Comert'),
    ('2025-02-10', 'Decont',  'DC-1',   2, 'Restituire avans',           300.00, '5311', '01',      'Lei',   300.00, 1,      '542',  '01',      'Lei',   300.00, 1, 'CASA',    'Contabilitate', 'Marin Andrei',         'Marin Andrei', 'Sediu Bucuresti', NULL, NULL, NULL, 'Comert'),
    ('2025-02-12', 'FactCI',  'CT-102', 1, 'Servicii export',           4977.00, '411',  '411.02',  'EUR',  1000.00, 4.977,  '704',  '01',      'Lei',  4977.00, 1, 'DIVERSE', 'Clienti',       'Euro Import GmbH',     NULL, 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2025-02-20', 'ExtrasV', 'EV-1',   1, 'Incasare export',           4977.00, '5124', '01',      'EUR',  1000.00, 4.977,  '411',  '411.02',  'EUR',  1000.00, 4.977, 'BANCA', 'Contabilitate', 'Euro Import GmbH', NULL, 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2025-02-26', 'ExtrasB', 'EB-2',   1, 'Plata salarii',             8000.00, '421',  '01',      'Lei',  8000.00, 1,      '5121', '5121.01', 'Lei',  8000.00, 1, 'BANCA',   'Contabilitate', NULL, NULL, 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2025-02-28', 'NotaC',   'NC-2',   1, 'Amortizare cladiri',        2083.33, '6811', '6811.01', 'Lei',  2083.33, 1,      '2812', '01',      'Lei',  2083.33, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Productie', NULL, NULL),
    ('2025-02-28', 'NotaC',   'NC-2',   2, 'Amortizare echipamente',    1000.00, '6811', '6811.01', 'Lei',  1000.00, 1,      '2813', '01',      'Lei',  1000.00, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Productie', NULL, NULL),
    ('2025-02-28', 'NotaC',   'NC-2',   3, 'Amortizare mobilier',        500.00, '6811', '6811.01', 'Lei',   500.00, 1,      '2814', '01',      'Lei',   500.00, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Administratie', NULL, NULL),
    ('2025-02-28', 'NotaC',   'NC-3',   1, 'Salarii februarie',         8000.00, '641',  '01',      'Lei',  8000.00, 1,      '421',  '01',      'Lei',  8000.00, 1, 'DIVERSE', 'Contabilitate', NULL, NULL, 'Sediu Bucuresti', NULL, 'Administratie', NULL, NULL),
    -- March
    ('2025-03-10', 'NotaC',   'NC-6',   1, 'Deplasare platita de angajat', 400.00, '625', '01',     'Lei',   400.00, 1,      '462',  '01',      'Lei',   400.00, 1, 'DIVERSE', 'Contabilitate', 'Marin Andrei',         'Marin Andrei', 'Sediu Bucuresti', NULL, 'Administratie', 'CHELT_ADMIN', 'Comert'),
    ('2025-03-15', 'NotaC',   'NC-4',   1, 'Taxe postale',               120.00, '626',  '01',      'Lei',   120.00, 1,      '5121', '5121.01', 'Lei',   120.00, 1, NULL,      'Contabilitate', NULL, NULL, 'Sediu Bucuresti', NULL, 'Administratie', NULL, NULL),
    ('2025-03-31', 'FactCI',  'CT-103', 1, 'Servicii martie',           5000.00, '411',  '411.01',  'Lei',  5000.00, 1,      '704',  '01',      'Lei',  5000.00, 1, 'DIVERSE', 'Clienti',       'Alfa Distributie SRL', NULL, 'Punct lucru Cluj', NULL, NULL, NULL, NULL),
    ('2025-03-31', 'FactCI',  'CT-103', 2, 'TVA colectata',              950.00, '411',  '411.01',  'Lei',   950.00, 1,      '4427', '01',      'Lei',   950.00, 1, 'DIVERSE', 'Clienti',       'Alfa Distributie SRL', NULL, 'Punct lucru Cluj', NULL, NULL, NULL, NULL),
    ('2025-03-31', 'NotaC',   'NC-5',   1, 'Amortizare cladiri',        2083.33, '6811', '6811.01', 'Lei',  2083.33, 1,      '2812', '01',      'Lei',  2083.33, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Productie', NULL, NULL),
    ('2025-03-31', 'NotaC',   'NC-5',   2, 'Amortizare echipamente',    1000.00, '6811', '6811.01', 'Lei',  1000.00, 1,      '2813', '01',      'Lei',  1000.00, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Productie', NULL, NULL),
    ('2025-03-31', 'NotaC',   'NC-5',   3, 'Amortizare mobilier',        500.00, '6811', '6811.01', 'Lei',   500.00, 1,      '2814', '01',      'Lei',   500.00, 1, 'DIVERSE', 'Mijloace Fixe', NULL, NULL, 'Sediu Bucuresti', NULL, 'Administratie', NULL, NULL);

-- ---------------------------------------------------------------- closed months
-- The end balances of January and February, as the month close stores them.
INSERT INTO conta_sold (data_sold, conts, conta, moneda, sold_db, sold_cr, sold_db_lei, sold_cr_lei,
                        sold_db_recalc, sold_cr_recalc, sold_db_lei_recalc, sold_cr_lei_recalc)
SELECT b.data_sf_bal, b.conts, b.conta, b.moneda, b.sold_db, b.sold_cr, b.sold_db_lei, b.sold_cr_lei,
       b.sold_db_recalc, b.sold_cr_recalc, b.sold_db_lei_recalc, b.sold_cr_lei_recalc
  FROM (VALUES ('2025-01-01'::date), ('2025-02-01'::date)) AS m(luna)
 CROSS JOIN LATERAL o_contab_bal_a(m.luna, o_contab_sf_luna(m.luna)) b;

-- ---------------------------------------------------------------- report settings
UPDATE conts SET da_nu_deb_cred = true WHERE conts IN ('542', '462');
-- The demo company checks the postings before its trial balances.
UPDATE config_kvo SET cod_cci_verificare_contare = 'RO12345678';
INSERT INTO functie_tipizat (functie, nume_prenume) VALUES
    ('Intocmit Balanta Contabila', 'Ionescu Elena'),
    ('Director Economic', 'Georgescu Dan')
ON CONFLICT DO NOTHING;
INSERT INTO raport_semnatura (den_raport, nume_coloana1, nume_prenume1, nume_coloana2, nume_prenume2) VALUES
    ('Balante', 'Intocmit', 'Ionescu Elena', 'Director economic', 'Georgescu Dan')
ON CONFLICT DO NOTHING;

-- ---------------------------------------------------------------- catalogue
-- The debtor balances from this application's own "Liste", the other trial
-- balances and the group's balances from the accounting catalogue.
INSERT INTO raport (raport, den_raport, aplicatie, clasa, tabele, discontinued) VALUES
    ('LBalD',                   'Balanta debitori si creditori - detaliat',      'Mijloace Fixe', 'Debitori',  'view_balanta_deb_cred', false),
    ('LSoldDeb',                'Solduri debitori si creditori',                 'Contabilitate', 'Debitori',  'view_balanta_deb_cred', false),
    ('Ldecont',                 'Rulaj deconturi',                               'Contabilitate', 'Debitori',  'view_deb_cred_rulaj',   false),
    ('ListaBalALei',            'Balanta analitica in lei',                      'Contabilitate', 'Balante',   'view_contab_bal',       false),
    ('ListBalAValuta',          'Balanta analitica in valuta',                   'Contabilitate', 'Balante',   'view_contab_bal',       false),
    ('ListBalAValutaObiective', 'Balanta analitica pe puncte de lucru',          'Contabilitate', 'Balante',   'view_contab_bal',       false),
    ('ListaBalGr',              'Balanta sintetica pe grupe',                    'Contabilitate', 'Balante',   'view_contab_bal',       false),
    ('ListaBalA_Holding',       'Balanta analitica a grupului',                  'Contabilitate', 'Holding',   NULL,                    false),
    ('ListaBal_Holding',        'Balanta sintetica a grupului',                  'Contabilitate', 'Holding',   NULL,                    false)
ON CONFLICT DO NOTHING;

-- The period row is one row: its statistics say so, so that the planner
-- costs the reports' joins with it as such.
ANALYZE data_list;

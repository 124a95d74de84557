-- Demo post-calculation: November 2024 (before the demo ledger's first
-- year, so no balance of 2025 moves). Orders under one parent, one of them
-- closed on 15 November, an overhead order; a cost-tracked object "A-1";
-- the car (asset 3, 2,000.00 a month) split 60/40 between production on
-- PC-101 and the overhead order from November; supplier invoices, a
-- customer invoice with services (704, 706) and goods (708), the month's
-- salaries as overhead, the month's depreciation posted as the register
-- computes it (one line per accumulated-depreciation account, naming no
-- asset: the register's lines of its assets stand in for it), and one line
-- booked after its order closed (the error list shows it).

INSERT INTO aplicatie (aplicatie, data_sold_initial, data_co, discontinued, nume_exe) VALUES
    ('Postcalcul', '2023-12-31', '2024-11-01', false, 'postcalcul');

INSERT INTO gr_chelt_ven_postc (gr_chelt_ven_postc, gr_chelt_ven_postc_sup, da_nu_chelt_postc, activitate,
                                proc_deductibilitate, detalii_gr_chelt_ven_postc, ordonare, discontinued) VALUES
    ('Amortizare',   'CHELTUIELI', true,  NULL, 100, 'Amortizare mijloace fixe', 6, false),
    ('VEN_SERVICII', 'VENITURI',   false, NULL, NULL, 'Venituri din servicii',   7, false);

INSERT INTO com_int (com_int, den_comanda, data_incep, data_sf, com_int_sup, tip_com_int, moneda, eu_punct_lucru,
                     loc, val_comanda, nr_ore_manopera, da_nu_regie, partener, discontinued) VALUES
    ('PC-PROIECTE', 'Proiecte sectie',      '2024-01-01', NULL,         NULL,          'Proiect', 'RON', 'Sediu Bucuresti', 'Productie',     NULL,     NULL, false, NULL, false),
    ('PC-101',      'Montaj linie A',       '2024-10-01', NULL,         'PC-PROIECTE', 'Lucrare', 'RON', 'Sediu Bucuresti', 'Productie',     20000,    120,  false, 'Alfa Distributie SRL', false),
    ('PC-102',      'Revizie utilaj',       '2024-10-15', '2024-11-15', 'PC-PROIECTE', 'Lucrare', 'RON', 'Sediu Bucuresti', 'Productie',     3000,     16,   false, NULL, false),
    ('PC-REGIE',    'Regie sectie',         '2024-01-01', NULL,         NULL,          'Regie',   'RON', 'Sediu Bucuresti', 'Administratie', NULL,     NULL, true,  NULL, false);

INSERT INTO obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, loc, com_int, gr_chelt_ven_postc, den_obiect, discontinued) VALUES
    ('A-1', 'UTILAJ', 'Productie', 'PC-101', 'CHELT_ADMIN', 'Linie montaj A', false);

INSERT INTO tav_postc (nr_inv, data_aplicare, scv, proc_cota_amortizare, loc, gr_chelt_ven_postc, com_int) VALUES
    (3, '2024-11-01', 1, 60, 'Productie',     'Amortizare', 'PC-101'),
    (3, '2024-11-01', 2, 40, 'Administratie', 'Amortizare', 'PC-REGIE');

INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('628', '01', 'Lei', 'Alte servicii terti', false),
    ('706', '01', 'Lei', 'Venituri din redevente', false),
    ('708', '01', 'Lei', 'Venituri din activitati diverse', false)
ON CONFLICT DO NOTHING;

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, reprezentind, emitent, eu_punct_lucru,
                 com_int, loc, gr_chelt_ven_postc, nr_obiect) VALUES
    ('2024-11-12', 'FactFz', 'PCF-1', 'Beta Construct SA',    'Lei',  3570.00, 'Piese linie A',        'KVO', 'Sediu Bucuresti', 'PC-101',   'Productie',     'CHELT_ADMIN',  'A-1'),
    ('2024-11-20', 'FactFz', 'PCF-2', 'Beta Construct SA',    'Lei',   595.00, 'Revizie dupa inchidere', 'KVO', 'Sediu Bucuresti', 'PC-102',   'Productie',     'CHELT_ADMIN',  NULL),
    ('2024-11-25', 'FactCI', 'PCC-1', 'Alfa Distributie SRL', 'Lei', 21420.00, 'Montaj linie A',       'KVO', 'Sediu Bucuresti', 'PC-101',   'Productie',     'VEN_SERVICII', NULL),
    ('2024-11-30', 'NotaC',  'PCN-1', NULL,                   'Lei',  2500.00, 'Salarii regie',        'KVO', 'Sediu Bucuresti', 'PC-REGIE', 'Administratie', 'CHELT_ADMIN',  NULL),
    ('2024-11-30', 'NotaC',  'PCN-2', NULL,                   'Lei',  8842.86, 'Amortizare noiembrie', 'KVO', 'Sediu Bucuresti', NULL,       NULL,            NULL,           NULL);

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, com_int, loc, gr_chelt_ven_postc, nr_obiect,
                     detaliu_articol) VALUES
    ('2024-11-12', 'FactFz', 'PCF-1', 1, 'Piese schimb',   10, 300,   'PC-101', 'Productie', 'CHELT_ADMIN',  'A-1', 'Rulmenti'),
    ('2024-11-20', 'FactFz', 'PCF-2', 1, 'Manopera',        1, 500,   'PC-102', 'Productie', 'CHELT_ADMIN',  NULL,  NULL),
    ('2024-11-25', 'FactCI', 'PCC-1', 1, 'Montaj',          1, 12000, 'PC-101', 'Productie', 'VEN_SERVICII', 'A-1', NULL),
    ('2024-11-25', 'FactCI', 'PCC-1', 2, 'Licenta soft',    1, 5000,  'PC-101', 'Productie', 'VEN_SERVICII', NULL,  NULL),
    ('2024-11-25', 'FactCI', 'PCC-1', 3, 'Transport',       1, 1000,  'PC-101', 'Productie', 'VEN_SERVICII', NULL,  NULL);

INSERT INTO doc_poz_det_postc (data_doc, tip_doc, nr_doc, scv, scv_det, val_mon, com_int, loc, gr_chelt_ven_postc,
                               nr_obiect, proc) VALUES
    ('2024-11-12', 'FactFz', 'PCF-1', 1, 1, 3000.00, 'PC-101', 'Productie', 'CHELT_ADMIN', 'A-1', 100);

INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei,
                         conts_db, conta_db, moneda_db, valoare_db, curs_db,
                         conts_cr, conta_cr, moneda_cr, valoare_cr, curs_cr,
                         jurnal, aplicatie, eu_punct_lucru, com_int, loc, gr_chelt_ven_postc, nr_obiect) VALUES
    ('2024-11-12', 'FactFz', 'PCF-1', 1, 'Piese linie A',           3000.00, '6023', '6023', 'Lei',  3000.00, 1, '401',  '401.01', 'Lei',  3000.00, 1, 'DIVERSE', 'Furnizori', 'Sediu Bucuresti', 'PC-101',   'Productie',     'CHELT_ADMIN',  'A-1'),
    ('2024-11-20', 'FactFz', 'PCF-2', 1, 'Revizie dupa inchidere',   500.00, '628',  '01',   'Lei',   500.00, 1, '401',  '401.01', 'Lei',   500.00, 1, 'DIVERSE', 'Furnizori', 'Sediu Bucuresti', 'PC-102',   'Productie',     'CHELT_ADMIN',  NULL),
    ('2024-11-25', 'FactCI', 'PCC-1', 1, 'Montaj',                 12000.00, '411',  '411.01', 'Lei', 12000.00, 1, '704',  '01',     'Lei', 12000.00, 1, 'DIVERSE', 'Clienti',   'Sediu Bucuresti', 'PC-101',   'Productie',     'VEN_SERVICII', 'A-1'),
    ('2024-11-25', 'FactCI', 'PCC-1', 2, 'Licenta soft',            5000.00, '411',  '411.01', 'Lei',  5000.00, 1, '706',  '01',     'Lei',  5000.00, 1, 'DIVERSE', 'Clienti',   'Sediu Bucuresti', 'PC-101',   'Productie',     'VEN_SERVICII', NULL),
    ('2024-11-25', 'FactCI', 'PCC-1', 3, 'Transport',               1000.00, '411',  '411.01', 'Lei',  1000.00, 1, '708',  '01',     'Lei',  1000.00, 1, 'DIVERSE', 'Clienti',   'Sediu Bucuresti', 'PC-101',   'Productie',     'VEN_SERVICII', NULL),
    ('2024-11-30', 'NotaC',  'PCN-1', 1, 'Salarii regie',           2500.00, '641',  '01',   'Lei',  2500.00, 1, '421',  '01',     'Lei',  2500.00, 1, 'DIVERSE', 'Salarii',   'Sediu Bucuresti', 'PC-REGIE', 'Administratie', 'CHELT_ADMIN',  NULL),
    ('2024-11-30', 'NotaC',  'PCN-2', 1, 'Amortizare cladiri',      1500.00, '6811', '6811.01', 'Lei', 1500.00, 1, '2812', '01',    'Lei',  1500.00, 1, 'DIVERSE', 'Mijloace Fixe', 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2024-11-30', 'NotaC',  'PCN-2', 2, 'Amortizare echipamente',  6500.00, '6811', '6811.01', 'Lei', 6500.00, 1, '2813', '01',    'Lei',  6500.00, 1, 'DIVERSE', 'Mijloace Fixe', 'Sediu Bucuresti', NULL, NULL, NULL, NULL),
    ('2024-11-30', 'NotaC',  'PCN-2', 3, 'Amortizare mobilier',      842.86, '6811', '6811.01', 'Lei',  842.86, 1, '2814', '01',    'Lei',   842.86, 1, 'DIVERSE', 'Mijloace Fixe', 'Sediu Bucuresti', NULL, NULL, NULL, NULL);

-- The post-calculation reports in the classic chooser's catalogue.
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued) VALUES
    ('LPostPerVQM',       'Postcalcul cheltuieli si venituri pe comenzi cu regie',       'Postcalcul', 'Comenzi',   false),
    ('LPostPerD',         'Postcalcul pe comenzi - detaliat',                            'Postcalcul', 'Comenzi',   false),
    ('LPostPerC',         'Postcalcul pe comenzi - centralizat',                         'Postcalcul', 'Comenzi',   false),
    ('LPostPerCC',        'Postcalcul pe comenzi - centralizat pe comenzi',              'Postcalcul', 'Comenzi',   false),
    ('LPostPerDC',        'Postcalcul pe comenzi - detaliat cumulat',                    'Postcalcul', 'Comenzi',   false),
    ('LPostPerCS',        'Postcalcul pe comenzi - centralizat cu solduri',              'Postcalcul', 'Comenzi',   false),
    ('LPostPerFecne',     'Postcalcul pe comenzi - fisa comenzii',                       'Postcalcul', 'Comenzi',   false),
    ('LPostPerComSup',    'Postcalcul pe comenzi superioare',                            'Postcalcul', 'Comenzi',   false),
    ('LPostPerDS',        'Postcalcul pe comenzi - detaliat cu solduri',                 'Postcalcul', 'Comenzi',   false),
    ('LPostPerDSup',      'Postcalcul pe comenzi superioare - detaliat',                 'Postcalcul', 'Comenzi',   false),
    ('LPostPerCSup',      'Postcalcul pe comenzi superioare - centralizat',              'Postcalcul', 'Comenzi',   false),
    ('LPostContComD',     'Cheltuieli pe conturi si comenzi - detaliat',                 'Postcalcul', 'Conturi',   false),
    ('LPostContComC',     'Cheltuieli pe conturi si comenzi - centralizat',              'Postcalcul', 'Conturi',   false),
    ('LPostComCont',      'Cheltuieli pe comenzi si conturi',                            'Postcalcul', 'Conturi',   false),
    ('LPostComLocContD',  'Cheltuieli pe comenzi, locuri si conturi - detaliat',         'Postcalcul', 'Conturi',   false),
    ('LPostComLocContC',  'Cheltuieli pe comenzi, locuri si conturi - centralizat',      'Postcalcul', 'Conturi',   false),
    ('LPostContComLoc',   'Cheltuieli pe conturi, comenzi si locuri',                    'Postcalcul', 'Conturi',   false),
    ('LPostD',            'Cheltuieli pe comenzi si articole',                           'Postcalcul', 'Conturi',   false),
    ('LPostDGrupe',       'Cheltuieli pe comenzi, grupe si articole',                    'Postcalcul', 'Conturi',   false),
    ('LPostChVObiectD',   'Cheltuieli si venituri pe obiecte - detaliat',                'Postcalcul', 'Detaliate', false),
    ('LPostChVObiectC',   'Cheltuieli si venituri pe obiecte - centralizat',             'Postcalcul', 'Detaliate', false),
    ('LPostChVPLD',       'Cheltuieli si venituri pe puncte de lucru - detaliat',        'Postcalcul', 'Detaliate', false),
    ('LPostChVPLC',       'Cheltuieli si venituri pe puncte de lucru - centralizat',     'Postcalcul', 'Detaliate', false),
    ('LPostChVD',         'Cheltuieli si venituri pe locuri - detaliat',                 'Postcalcul', 'Detaliate', false),
    ('LPostChVC',         'Cheltuieli si venituri pe locuri - centralizat',              'Postcalcul', 'Detaliate', false),
    ('LPostChVContD',     'Cheltuieli si venituri pe locuri si conturi - detaliat',      'Postcalcul', 'Detaliate', false),
    ('LPostChVContC',     'Cheltuieli si venituri pe locuri si conturi - centralizat',   'Postcalcul', 'Detaliate', false),
    ('LPostChVContDSup',  'Cheltuieli si venituri pe comenzi superioare - detaliat',     'Postcalcul', 'Detaliate', false),
    ('LPostChVContCSup',  'Cheltuieli si venituri pe comenzi superioare - centralizat',  'Postcalcul', 'Detaliate', false),
    ('LPostChVLocComObD', 'Cheltuieli si venituri pe locuri, comenzi, obiecte - detaliat',   'Postcalcul', 'Detaliate', false),
    ('LPostChVLocComObC', 'Cheltuieli si venituri pe locuri, comenzi, obiecte - centralizat','Postcalcul', 'Detaliate', false);

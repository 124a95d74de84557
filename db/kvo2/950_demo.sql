-- Second demo company of the group ("KVO Servicii SRL"): the company
-- database has the same tables as kvo1 (the loader runs kvo1's schema files
-- first); here its company row, modules, period row, chart of accounts,
-- opening balances and a few postings of January to March 2025.

INSERT INTO eu (eu, cod_cci, atribut_fiscal, adresa, localit, judet, tara, tip_contabilitate,
                da_nu_platitor_tva, jas_ip, jas_ip_ext)
VALUES ('KVO Servicii SRL', 'RO87654321', 'RO', 'Str. Fabricii nr. 7', 'Cluj-Napoca', 'Cluj', 'RO', 'OMFP 1802/2014',
        true, '127.0.0.1:18090', '127.0.0.1:18090');

INSERT INTO aplicatie (aplicatie, data_sold_initial, data_co, discontinued) VALUES
    ('Contabilitate', '2024-12-31', '2025-03-01', false);

INSERT INTO data_list (data_incep, data_sf, data_incep_f, data_sf_f, data_incep_bal, data_sf_bal,
                       moneda_raportare, curs_raportare)
VALUES ('2025-03-01', '2025-03-31', '2025-03-01', '2025-03-31', '2025-03-01', '2025-03-31', 'RON', 1);

INSERT INTO conts (conts, den_conts, tip_conts, prez_sold_bal, clasa_conts) VALUES
    ('1012', 'Capital subscris varsat',          'Pasiv', 'C', 'Bilant'),
    ('117',  'Rezultatul reportat',              'Bifunctional', 'B', 'Bilant'),
    ('401',  'Furnizori',                        'Pasiv', 'C', 'Bilant'),
    ('411',  'Clienti',                          'Activ', 'D', 'Bilant'),
    ('4427', 'TVA colectata',                    'Pasiv', 'C', 'Bilant'),
    ('5121', 'Conturi la banci in lei',          'Activ', 'D', 'Bilant'),
    ('611',  'Cheltuieli cu intretinerea',       'Activ', 'D', 'Gestiune'),
    ('704',  'Venituri din servicii prestate',   'Pasiv', 'C', 'Gestiune');

INSERT INTO conta (conts, conta, moneda, den_conta) VALUES
    ('1012', '01', 'Lei', 'Capital subscris varsat'),
    ('117',  '01', 'Lei', 'Rezultat reportat'),
    ('401',  '01', 'Lei', 'Furnizori interni'),
    ('411',  '01', 'Lei', 'Clienti interni'),
    ('4427', '01', 'Lei', 'TVA colectata'),
    ('5121', '01', 'Lei', 'Banca - lei'),
    ('611',  '01', 'Lei', 'Reparatii'),
    ('704',  '01', 'Lei', 'Servicii prestate');

INSERT INTO conta_sold (data_sold, conts, conta, moneda, sold_db, sold_cr, sold_db_lei, sold_cr_lei,
                        sold_db_recalc, sold_cr_recalc, sold_db_lei_recalc, sold_cr_lei_recalc) VALUES
    ('2024-12-31', '5121', '01', 'Lei', 40000.00, 0, 40000.00, 0, 40000.00, 0, 40000.00, 0),
    ('2024-12-31', '411',  '01', 'Lei',  5000.00, 0,  5000.00, 0,  5000.00, 0,  5000.00, 0),
    ('2024-12-31', '1012', '01', 'Lei', 0, 1000.00, 0, 1000.00, 0, 1000.00, 0, 1000.00),
    ('2024-12-31', '117',  '01', 'Lei', 0, 44000.00, 0, 44000.00, 0, 44000.00, 0, 44000.00);

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, reprezentind, da_nu_contare) VALUES
    ('2025-01-12', 'FactCI',  'S-1',  'Client Nord SRL', 'Lei', 2380.00, 'Servicii ianuarie', true),
    ('2025-02-05', 'ExtrasB', 'B-1',  'Client Nord SRL', 'Lei', 5000.00, 'Incasare',          true),
    ('2025-03-31', 'FactFz',  'A-77', 'Service Auto SRL', 'Lei', 600.00, 'Reparatii',         true);

INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei,
                         conts_db, conta_db, valoare_db, conts_cr, conta_cr, valoare_cr, jurnal, aplicatie) VALUES
    ('2025-01-12', 'FactCI',  'S-1',  1, 'Servicii ianuarie', 2000.00, '411',  '01', 2000.00, '704',  '01', 2000.00, 'DIVERSE', 'Clienti'),
    ('2025-01-12', 'FactCI',  'S-1',  2, 'TVA colectata',      380.00, '411',  '01',  380.00, '4427', '01',  380.00, 'DIVERSE', 'Clienti'),
    ('2025-02-05', 'ExtrasB', 'B-1',  1, 'Incasare',          5000.00, '5121', '01', 5000.00, '411',  '01', 5000.00, 'BANCA',   'Contabilitate'),
    ('2025-03-31', 'FactFz',  'A-77', 1, 'Reparatii',          600.00, '611',  '01',  600.00, '401',  '01',  600.00, 'DIVERSE', 'Furnizori');

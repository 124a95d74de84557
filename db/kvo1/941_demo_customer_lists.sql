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

-- Issued documents (March 2025): an invoice collected in part (100 Lei, 60
-- collected), an invoice with a line at zero cost, delivery notes with and
-- without an invoice at two cost places and warehouses, philatelic stamps
-- before, on and after the new price's application date, a cancelled note,
-- a part-paid subcontracting document.
INSERT INTO tip_doc (tip_doc, den_tip_doc, urm_incasare, urm_plata, incasare_b, incasare_c, plata_b, plata_c, efect,
                     da_nu_subcontractare)
VALUES ('AVZ_C', 'Aviz de expeditie client', false, false, false, false, false, false, false, false),
       ('FactSub', 'Factura subcontractare', true, false, false, false, false, false, false, true)
ON CONFLICT (tip_doc) DO NOTHING;
UPDATE partener SET tip_dealer = 'Distribuitor' WHERE partener = 'Alfa Distributie SRL';
UPDATE partener SET tip_dealer = 'Revanzator' WHERE partener = 'Gamma Service SRL';
UPDATE articol SET pret_amanunt = 5 WHERE articol = 'Scaun ergonomic';
UPDATE articol SET pret_amanunt = 2 WHERE articol = 'Imprimanta veche';
UPDATE articol SET furnizor = 'Beta Construct SA', proc_impozitare_adaos = 16
 WHERE articol IN ('Laptop Dell Latitude', 'Monitor 24 inch');
INSERT INTO pulmet_preturi_filatelice (an_filatelic, articol, pret_amanunt_an_filatelic, data_aplicare_pret, pret_amanunt_nou)
VALUES ('2025', 'Scaun ergonomic', 6, '2025-03-15', 7)
ON CONFLICT DO NOTHING;
INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, adresa_punct_lucru) VALUES
    ('Alfa Distributie SRL', 'Depozit Otopeni', 'Str. Aeroportului nr. 1, Otopeni')
ON CONFLICT DO NOTHING;

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 gr_doc, eu_punct_lucru, partener_punct_lucru, loc, magazie_sursa, magazie_dest, com_int,
                 data_doc_factura, tip_doc_factura, nr_doc_factura, data_anulare, operator) VALUES
    ('2025-03-08', 'FactCI',  'E001',  'Alfa Distributie SRL', 'Lei', 1, 100.00,  '2025-04-08', '4111', '4111.01', 'Marfa',    'Sediu Bucuresti', 'Depozit Otopeni', 'Administratie', 'M01', NULL,  'CI-01', NULL, NULL, NULL, NULL, 'KVO'),
    ('2025-03-09', 'FactCI',  'E002',  'Gamma Service SRL',    'Lei', 1, 119.00,  '2025-04-09', '4111', '4111.01', 'Servicii', 'Sediu Bucuresti', NULL,              'Vanzari',       'M02', NULL,  'CI-02', NULL, NULL, NULL, NULL, 'KVO'),
    ('2025-03-09', 'FactSub', 'S001',  'Gamma Service SRL',    'Lei', 1, 1190.00, '2025-04-09', '4111', '4111.02', 'Servicii', 'Sediu Bucuresti', NULL,              'Productie',     NULL,  NULL,  'CI-02', NULL, NULL, NULL, NULL, 'KVO'),
    ('2025-03-08', 'AVZ_C',   'A001',  'Alfa Distributie SRL', 'Lei', 1, 0,       NULL,         NULL,   NULL,      NULL,       'Sediu Bucuresti', 'Depozit Otopeni', 'Administratie', 'M01', 'M02', NULL,    '2025-03-08', 'FactCI', 'E001', NULL, 'KVO'),
    ('2025-03-10', 'AVZ_C',   'A002',  'Gamma Service SRL',    'Lei', 1, 0,       NULL,         NULL,   NULL,      NULL,       'Sediu Bucuresti', NULL,              'Productie',     'M02', 'M01', NULL,    NULL, NULL, NULL, NULL, 'KVO'),
    ('2025-03-15', 'AVZ_C',   'A003',  'Gamma Service SRL',    'Lei', 1, 0,       NULL,         NULL,   NULL,      NULL,       'Sediu Bucuresti', NULL,              'Productie',     'M02', 'M01', NULL,    NULL, NULL, NULL, NULL, 'KVO'),
    ('2025-03-20', 'AVZ_C',   'A004',  'Alfa Distributie SRL', 'Lei', 1, 0,       NULL,         NULL,   NULL,      NULL,       'Sediu Bucuresti', NULL,              'Administratie', 'M01', 'M02', NULL,    NULL, NULL, NULL, NULL, 'KVO'),
    ('2025-03-21', 'AVZ_C',   'A005',  'Alfa Distributie SRL', 'Lei', 1, 0,       NULL,         NULL,   NULL,      NULL,       'Sediu Bucuresti', NULL,              'Administratie', 'M01', 'M02', NULL,    NULL, NULL, NULL, '2025-03-22', 'KVO'),
    ('2025-03-20', 'B_Banca', 'RB5',   'Alfa Distributie SRL', 'Lei', 1, 60.00,   NULL,         NULL,   NULL,      NULL,       'Sediu Bucuresti', NULL,              NULL,            NULL,  NULL,  NULL,    NULL, NULL, NULL, NULL, 'KVO'),
    ('2025-03-25', 'B_Banca', 'RB6',   'Gamma Service SRL',    'Lei', 1, 500.00,  NULL,         NULL,   NULL,      NULL,       'Sediu Bucuresti', NULL,              NULL,            NULL,  NULL,  NULL,    NULL, NULL, NULL, NULL, 'KVO')
ON CONFLICT DO NOTHING;
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts_venit, conta_venit, pret_intrare,
                     conts_stoc, conta_stoc) VALUES
    ('2025-03-08', 'FactCI',  'E001', 1, 'Laptop Dell Latitude',  1, 84.03361, 19, '707', '707.01', 60, '371', '371.01'),
    ('2025-03-09', 'FactCI',  'E002', 1, 'Monitor 24 inch',       1, 100,      19, '704', '704.01', 0,  '371', '371.01'),
    ('2025-03-09', 'FactSub', 'S001', 1, 'Hartie A4',             1, 1000,     19, '704', '704.02', NULL, NULL, NULL),
    ('2025-03-08', 'AVZ_C',   'A001', 1, 'Laptop Dell Latitude',  1, 84.03361, 19, NULL, NULL, 60, NULL, NULL),
    ('2025-03-10', 'AVZ_C',   'A002', 1, 'Scaun ergonomic', 10, 4,       0,  NULL, NULL, NULL, NULL, NULL),
    ('2025-03-10', 'AVZ_C',   'A002', 2, 'Imprimanta veche',          5, 1.5,      0,  NULL, NULL, NULL, NULL, NULL),
    ('2025-03-15', 'AVZ_C',   'A003', 1, 'Scaun ergonomic', 10, 4,       0,  NULL, NULL, NULL, NULL, NULL),
    ('2025-03-20', 'AVZ_C',   'A004', 1, 'Scaun ergonomic', 2, 4,        0,  NULL, NULL, NULL, NULL, NULL),
    ('2025-03-21', 'AVZ_C',   'A005', 1, 'Imprimanta veche',          1, 1.5,      0,  NULL, NULL, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com, val_com_gar) VALUES
    ('2025-03-20', 'B_Banca', 'RB5', '2025-03-08', 'FactCI',  'E001', 60.00,  0),
    ('2025-03-25', 'B_Banca', 'RB6', '2025-03-09', 'FactSub', 'S001', 500.00, 0)
ON CONFLICT DO NOTHING;

-- The catalogue rows of the issued documents screen ("Notificare Dobanda DC"
-- rendered by the report service).
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Documente emise - ' || c.raport, 'Clienti', 'Documente emise', false
  FROM unnest(ARRAY['CLAvExpClientProdusD', 'CLAvExpClientProdusC', 'CLAvExpMagCost', 'CLAvExpProdusClientC',
                    'CLAvExpProdusClientD', 'CLAvExpCritProdusC', 'CLAvExpPctLucruCli', 'CLAvExpPctLucruCliD', 'CLAvExp',
                    'AvFaraFacturare', 'CLAvExpNefacturate', 'Notificare Dobanda DC', 'CLFEmCliD11R11',
                    'CLFEmContCliD11R12', 'CLFEmDJMCDD7R2', 'CLFEmGrcCliD7R7', 'CLFEmGrfCliD7R8', 'CLFEmGrfCliC',
                    'CLFEmComandaGrcCR7', 'CLFEmMAnLunaGrfR3', 'CLFEmSubc', 'CLFEmSubcC', 'CLFEmCliC', 'CLFEmIncas',
                    'CLAdaosGestD', 'CLAdaosProdusDDen', 'CLAdaosProdusC', 'CLAdaosGrCumPrC', 'CLAdaosClientC',
                    'CLAdaosGrProdusC', 'CLAdaosGrPartGrProdC', 'CLImpAdComGD28R10', 'CLImpfAdComD28R9',
                    'CLImpAdComC28R11', 'CLSahMonContCliD7R3', 'CLSahMonContC7R4', 'CLSahMonContTVA',
                    'CLSahContC7R5']) AS c (raport)
ON CONFLICT (raport, aplicatie) DO NOTHING;
UPDATE raport SET r_java_service = 'rNotificareDobandaDC'
 WHERE raport = 'Notificare Dobanda DC' AND aplicatie = 'Clienti' AND coalesce(r_java_service, '') = '';

-- Sales (March 2025): a discounted line, a mispriced line, a subsidised
-- line, philatelic stamps sold (article codes ending in "*").
UPDATE articol SET cod_art = 'ART004*', pret_vanz_lei = 6 WHERE articol = 'Scaun ergonomic';
UPDATE articol SET pret_vanz_lei = 100 WHERE articol = 'Birou lemn';
UPDATE partener SET transport_mijloc_default = 'Auto' WHERE partener = 'Alfa Distributie SRL';
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 gr_doc, eu_punct_lucru, loc, magazie_sursa, comisionar, transport_mijloc, operator) VALUES
    ('2025-03-12', 'FactCI', 'E003', 'Alfa Distributie SRL', 'Lei', 1, 172.70, '2025-04-12', '4111', '4111.01',
     'Marfa', 'Sediu Bucuresti', 'Vanzari', 'M01', 'Ionescu Ion', 'Auto', 'KVO')
ON CONFLICT DO NOTHING;
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts_venit, conta_venit, pret_intrare,
                     proc_discount_aplicat, pret_corect, da_nu_subventie) VALUES
    ('2025-03-12', 'FactCI', 'E003', 1, 'Birou lemn',            1, 90,  19, '707', '707.01', 70,   10,   100,  false),
    ('2025-03-12', 'FactCI', 'E003', 2, 'Hartie A4',             4, 10,  19, '707', '707.01', 8,    NULL, 10,   true),
    ('2025-03-12', 'FactCI', 'E003', 3, 'Scaun ergonomic', 3, 6,   0,  '707', '707.02', 4,    NULL, 6,    false)
ON CONFLICT DO NOTHING;
UPDATE doc_poz SET pret_corect = pret WHERE data_doc = '2025-03-08' AND tip_doc = 'FactCI' AND nr_doc = 'E001';
UPDATE doc_poz SET pret_corect = 110 WHERE data_doc = '2025-03-09' AND tip_doc = 'FactCI' AND nr_doc = 'E002';

-- Customer master lists: a default bank account, a customer with a
-- non-default account only, two contacts (one discontinued) and a customer
-- whose only contact is discontinued, an open contract.
INSERT INTO partener_banca (partener, cont_banca, banca, da_nu_implicit) VALUES
    ('Alfa Distributie SRL', 'RO49AAAA1B31007593840000', 'Banca Transilvania', true),
    ('Gamma Service SRL',    'RO12BBBB1B31007593840001', 'BCR',                false)
ON CONFLICT DO NOTHING;
INSERT INTO partener_contact (partener, scv, persoana_contact, telefon, functie, email_adr, discontinued) VALUES
    ('Alfa Distributie SRL', 21, 'Ana Pop',       '0721000001', 'Contabil',  'ana@alfa.ro',   false),
    ('Alfa Distributie SRL', 22, 'Dan Ionescu',   '0721000002', 'Director',  'dan@alfa.ro',   false),
    ('Alfa Distributie SRL', 23, 'Vechi Contact', '0721000003', 'Fost',      NULL,            true),
    ('Gamma Service SRL',    21, 'Ion Gamma',     '0721000004', 'Achizitii', 'ion@gamma.ro',  true)
ON CONFLICT DO NOTHING;
INSERT INTO tip_doc (tip_doc, den_tip_doc) VALUES ('Contr_C', 'Contract client') ON CONFLICT (tip_doc) DO NOTHING;
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, operator) VALUES
    ('2024-01-10', 'Contr_C', 'C-01', 'Alfa Distributie SRL', 'Lei', 0, 'KVO'),
    ('2025-01-10', 'Contr_C', 'C-02', 'Alfa Distributie SRL', 'Lei', 0, 'KVO')
ON CONFLICT DO NOTHING;

-- The catalogue rows of the sales, price deviation, customer list, markup
-- currency, subscription and collections screens.
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Vanzari - ' || c.raport, 'Clienti', 'Vanzari', false
  FROM unnest(ARRAY['CLVanzProdC25R3', 'CLVanzProdSubventii', 'CLVanzCliProdD25R9', 'CLVanzCliC25R8',
                    'CLVanzCliProdD25R10', 'CLVanzProdCliD', 'CLVanzCsGpD25R16', 'CLVanzCsProdC25R12',
                    'CLVanzCsCliC25R13', 'CLVanzCsCliProd', 'CLVanzCsProdD25R11', 'CLVanzCsGrpC25R15',
                    'CLVanzCsProdD25R14', 'CLVanzGrcC25R14', 'CLVanzGrcCli24R12', 'CLVanzPJMijTRCD24R8',
                    'CLVanzAdaosC28R12', 'CLVanzTopCsProC30R10', 'CLVanzTopCsProCl', 'CLVanzTopCliC30R5',
                    'CLVanzTopMagC30R8', 'CLVanzTopProd30R9', 'CLVanzTopFurnC30R6', 'CLVanzTopFurnAdC30R7',
                    'CLVanzProodGrcD25R1', 'CLVanzJudLocCliC', 'CLVanzGrpC25R7', 'CLVanzFurnPretAC30R3',
                    'CLVanzCsCodD', 'CLVanzFurnProdC30R2', 'CLVanzFurnCodC30R3', 'CLVanzRabat', 'CLVanzRabatC',
                    'CLVanzFilatelice', 'CLVanzFilateliceDet', 'CLVanzSubventii', 'CLAbateriPreturi', 'Clienti',
                    'ClientiContacte', 'ClientiContacteKvo', 'CLAdaosGrProdusMon', 'CLAdaosGrupeCMon',
                    'rVanzariAbonamentePeAn_QN']) AS c (raport)
ON CONFLICT (raport, aplicatie) DO NOTHING;
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Incasari clienti - ' || c.raport, 'Clienti', 'Incasari', false
  FROM unnest(ARRAY['CLIncasAntR', 'CLIncasGestCliD', 'CLIncasComC', 'CLIncasCliComD', 'CLIncasDatEmCliD',
                    'CLIncasChitD', 'CLIncasContZileD', 'CLIncasCliC', 'CLIncasCliD', 'CLIncasContCliD',
                    'CLIncasContCliC', 'CLIncasSubc', 'CLIncasFaraSubc', 'CLIncasModPlCliD', 'CLIncasModPlC',
                    'CLIncasCsZileIntCliD', 'CLIncasGarDestCliD', 'CLIncasGarCliD', 'CLIncasGarModPlCliD']) AS c (raport)
ON CONFLICT (raport, aplicatie) DO NOTHING;
UPDATE raport SET r_java_service = 'rVanzariAbonamentePeAn_QN'
 WHERE raport = 'rVanzariAbonamentePeAn_QN' AND aplicatie = 'Clienti' AND coalesce(r_java_service, '') = '';

-- Collections: a receipt (type 'Ch_INC') for E003 and the agents'
-- commission rates.
INSERT INTO tip_doc (tip_doc, den_tip_doc, urm_incasare, urm_plata, incasare_b, incasare_c, plata_b, plata_c, efect)
VALUES ('Ch_INC', 'Chitanta incasare', false, false, false, true, false, false, false)
ON CONFLICT (tip_doc) DO NOTHING;
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, eu_punct_lucru, operator) VALUES
    ('2025-03-26', 'Ch_INC', 'CH0007', 'Alfa Distributie SRL', 'Lei', 1, 100.00, 'Sediu Bucuresti', 'KVO')
ON CONFLICT DO NOTHING;
INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com, val_com_gar) VALUES
    ('2025-03-26', 'Ch_INC', 'CH0007', '2025-03-12', 'FactCI', 'E003', 100.00, 0)
ON CONFLICT DO NOTHING;
UPDATE emitent SET proc_comisionar = 5 WHERE emitent = 'Ionescu Ion';

-- Demo company data, also used by the tests: keep it small and deterministic.
-- Operators: KVO (all rights, whole "Mijloace Fixe" menu, no language),
-- FARADREPT (no right in "Mijloace Fixe"), KVOEN (language EN, whole menu,
-- a few entries translated), two commission agents.

INSERT INTO lang (lang, da_nu_traducere_articol) VALUES
    ('EN', false),
    ('RO', false);

INSERT INTO eu (eu, cod_cci, atribut_fiscal, reg_comert_jud, reg_comert_nr, reg_comert_data,
                adresa, localit, judet, tara, cod_postal, telefon, email_adr, capital_social,
                banca, cont_banca, tip_contabilitate, data_incep_activitate,
                da_nu_platitor_tva, da_nu_tva_la_incasare, da_nu_balanta_pe_obiective, jas_ip, jas_ip_ext)
VALUES ('KVO Demo SRL', 'RO12345678', 'RO', 'J40', '1234', '2010-01-15',
        'Str. Exemplului nr. 1', 'Bucuresti', 'Bucuresti', 'RO', '010101', '0210000000', 'office@kvo-demo.ro', 200.00,
        'Banca Demo', 'RO49AAAA1B31007593840000', 'OMFP 1802/2014', '2010-01-15',
        true, false, false, '127.0.0.1:18090', '127.0.0.1:18090');

INSERT INTO eu_punct_lucru (eu_punct_lucru, localit, da_nu_pret_pe_punct_lucru, adresa_punct_lucru,
                            eu_punct_lucru_procesare, tip_punct_lucru, discontinued) VALUES
    ('Sediu Bucuresti', 'Bucuresti', false, 'Str. Exemplului nr. 1', 'Sediu Bucuresti', 'Sediu', false),
    ('Punct lucru Cluj', 'Cluj-Napoca', true, 'Str. Memorandumului nr. 10', 'Sediu Bucuresti', 'Filiala', false);

INSERT INTO emitent (emitent, eu_punct_lucru, da_nu_adaugare_partener, da_nu_schimbare_pl, lang,
                     este_emitent, este_operator, este_comisionar, functie, discontinued) VALUES
    ('KVO',           'Sediu Bucuresti',  true,  true,  NULL, true,  true,  false, 'Administrator', false),
    ('FARADREPT',     NULL,               false, false, NULL, false, true,  false, 'Operator', false),
    ('KVOEN',         'Punct lucru Cluj', true,  false, 'EN', true,  true,  false, 'Operator', false),
    ('Ionescu Ion',   'Sediu Bucuresti',  false, false, NULL, false, false, true,  'Agent vanzari', false),
    ('Popescu Maria', 'Punct lucru Cluj', false, false, NULL, false, false, true,  'Agent vanzari', false);

-- The accounting month open is March 2025 (data_co is its first day).
INSERT INTO aplicatie (aplicatie, data_blocare, operator_blocare, data_sold_initial, data_co, operator_co,
                       data_actiune_co, discontinued, nume_exe) VALUES
    ('Contabilitate', '2025-02-28', 'KVO', '2024-12-31', '2025-03-01', 'KVO', '2025-03-03 09:00:00', false, 'contabilitate'),
    ('Mijloace Fixe', NULL,         NULL,  NULL,         NULL,         NULL,  NULL,                  false, 'tavur');

INSERT INTO data_list (data_incep, data_sf, data_incep_f, data_sf_f, data_incep_bal, data_sf_bal,
                       moneda_raportare, curs_raportare)
VALUES ('2025-03-01', '2025-03-31', '2025-03-01', '2025-03-31', '2025-01-01', '2025-03-31', 'RON', 1);

-- ip_kvo_gen / port_kvo_gen are set to the loading cluster by db/load.sh.
INSERT INTO config_kvo (ip_kvo_gen, port_kvo_gen, versiune_kvo, da_nu_ssl, da_nu_super_login)
VALUES ('127.0.0.1', '5432', '2025.03', false, true);

INSERT INTO den_frm_lang (lang, den, den_lang) VALUES
    ('EN', 'Salveaza', 'Save'),
    ('EN', 'Restaureaza', 'Restore'),
    ('EN', 'Accepta', 'Accept'),
    ('EN', 'Query', 'Query'),
    ('EN', 'Data Inceput', 'Start date'),
    ('EN', 'Data Sfarsit', 'End date'),
    ('EN', 'Export Excel', 'Excel export'),
    ('EN', 'Selectie Cont', 'Account selection'),
    ('EN', 'Selectie multipla', 'Multiple selection'),
    ('EN', 'Expandat', 'Expanded'),
    ('EN', 'Partener', 'Partner'),
    ('EN', 'inactiv', 'inactive'),
    ('EN', 'Denumire Grupa Mijloace Fixe', 'Fixed asset group name');

INSERT INTO serie_doc (tip_doc, ser_doc) VALUES ('BT_Tav', 'BT');

-- Layout rows of grid "ComInt" that were added but never saved (restoring
-- them says the style is invalid); one belongs to another operator.
INSERT INTO grid_style (grid_name, style_name, data_creare, emitent, grid_style_string, discontinued, grid_style_bytea) VALUES
    ('ComInt', 'Implicit KVO',          '2025-03-03', 'KVO',       NULL, false, NULL),
    ('ComInt', 'Implicit alt operator', '2025-03-03', 'FARADREPT', NULL, false, NULL);

-- Menu of "Mijloace Fixe": groups with their screens; "Auto" is a group inside "Analize".
INSERT INTO menukvo (menukvo, aplicatie, menukvo_sup, scv) VALUES
    ('Documente',  'Mijloace Fixe', NULL, 1),
    ('Amortizari', 'Mijloace Fixe', NULL, 2),
    ('Verificari', 'Mijloace Fixe', NULL, 3),
    ('Analize',    'Mijloace Fixe', NULL, 4),
    ('Rapoarte',   'Mijloace Fixe', NULL, 5);
INSERT INTO menukvo (menukvo, aplicatie, menukvo_sup, scv) VALUES
    ('Fisa Mijlocului Fix',                                'Mijloace Fixe', 'Documente', 1),
    ('Transferuri',                                        'Mijloace Fixe', 'Documente', 2),
    ('Importuri',                                          'Mijloace Fixe', 'Documente', 3),
    ('Initializare Amortizari',                            'Mijloace Fixe', 'Amortizari', 1),
    ('Calcul Amortizari',                                  'Mijloace Fixe', 'Amortizari', 2),
    ('Verificare coerenta logica',                         'Mijloace Fixe', 'Verificari', 1),
    ('Valoare de Inventar si Amortizare la data',          'Mijloace Fixe', 'Analize', 1),
    ('Mijloace Fixe, valori adaugate, amortizari la data', 'Mijloace Fixe', 'Analize', 2),
    ('Transfer mijloace fixe operate in perioada',         'Mijloace Fixe', 'Analize', 3),
    ('Situatie FAZ',                                       'Mijloace Fixe', 'Analize', 4),
    ('Auto',                                               'Mijloace Fixe', 'Analize', 5),
    ('Liste',                                              'Mijloace Fixe', 'Rapoarte', 1),
    ('Liste Noi',                                          'Mijloace Fixe', 'Rapoarte', 2);
INSERT INTO menukvo (menukvo, aplicatie, menukvo_sup, scv) VALUES
    ('Scadente TavAuto', 'Mijloace Fixe', 'Auto', 1),
    ('Cheltuieli',       'Mijloace Fixe', 'Auto', 2);
-- Another application's menu, granted to FARADREPT only.
INSERT INTO menukvo (menukvo, aplicatie, menukvo_sup, scv) VALUES
    ('Balante Contabile', 'Contabilitate', NULL, 1);

INSERT INTO emitent_menukvo (emitent, aplicatie, menukvo)
SELECT e.emitent, m.aplicatie, m.menukvo
  FROM (VALUES ('KVO'), ('KVOEN')) AS e (emitent)
 CROSS JOIN menukvo m
 WHERE m.aplicatie = 'Mijloace Fixe';
INSERT INTO emitent_menukvo (emitent, aplicatie, menukvo) VALUES
    ('FARADREPT', 'Contabilitate', 'Balante Contabile');

INSERT INTO menukvo_lang (menukvo, aplicatie, lang, menukvo_lang) VALUES
    ('Documente',           'Mijloace Fixe', 'EN', 'Documents'),
    ('Fisa Mijlocului Fix', 'Mijloace Fixe', 'EN', 'Fixed asset card'),
    ('Transferuri',         'Mijloace Fixe', 'EN', 'Transfers'),
    ('Amortizari',          'Mijloace Fixe', 'EN', 'Depreciation'),
    ('Calcul Amortizari',   'Mijloace Fixe', 'EN', 'Depreciation run'),
    ('Rapoarte',            'Mijloace Fixe', 'EN', 'Reports'),
    ('Liste',               'Mijloace Fixe', 'EN', 'Lists'),
    ('Liste Noi',           'Mijloace Fixe', 'EN', 'New lists');

-- Master data.
INSERT INTO gr_partener (gr_partener, gr_partener_den, gr_partener_sup, discontinued) VALUES
    ('CLIENTI',   'Clienti interni', NULL, false),
    ('FURNIZORI', 'Furnizori',       NULL, false),
    ('EXPORT',    'Clienti externi', 'CLIENTI', false);

INSERT INTO partener (partener, data_ins, discontinued, cod_cci, reg_comert_nr_ord, da_nu_furnizor, da_nu_client,
                      da_nu_persoana_juridica, da_nu_platitor_tva, gr_partener, tara, localit, adresa,
                      adr_localitate, adr_judet, telefon) VALUES
    ('Alfa Distributie SRL', '2020-02-01', false, 'RO1000001', 'J40/100/2005', false, true,  true, true,  'CLIENTI',   'RO', 'Bucuresti',   'Bd. Unirii nr. 5',        'Bucuresti',   'Bucuresti', '0210000001'),
    ('Alfa Logistic SRL',    '2020-02-01', false, 'RO1000002', 'J12/200/2008', false, true,  true, true,  'CLIENTI',   'RO', 'Cluj-Napoca', 'Str. Fabricii nr. 2',     'Cluj-Napoca', 'Cluj',      NULL),
    ('Beta Construct SA',    '2021-05-10', false, 'RO1000003', 'J22/300/1999', true,  false, true, true,  'FURNIZORI', 'RO', 'Iasi',        'Str. Palat nr. 3',        'Iasi',        'Iasi',      NULL),
    ('O''Neil SRL',          '2022-07-01', false, '1000004',   'J40/400/2015', true,  true,  true, false, 'CLIENTI',   'RO', 'Constanta',   'Str. Portului nr. 4',     'Constanta',   'Constanta', NULL),
    ('Gamma Service SRL',    '2023-01-20', false, 'RO1000005', 'J05/500/2012', false, true,  true, true,  NULL,        'RO', 'Oradea',      'Str. Republicii nr. 6',   'Oradea',      'Bihor',     NULL),
    ('Șoim Transport SRL',   '2023-03-15', false, 'RO1000006', 'J08/600/2011', true,  false, true, true,  'FURNIZORI', 'RO', 'Brașov',      'Str. Lungă nr. 7',        'Brașov',      'Brașov',    NULL),
    ('Delta Vechi SRL',      '2015-06-30', true,  'RO1000007', 'J40/700/2001', true,  true,  true, true,  'FURNIZORI', 'RO', 'Bucuresti',   'Str. Veche nr. 8',        'Bucuresti',   'Bucuresti', NULL),
    ('Euro Import GmbH',     '2024-04-04', false, 'DE123456789', NULL,         true,  false, true, true,  'EXPORT',    'DE', 'Berlin',      'Hauptstrasse 9',          'Berlin',      NULL,        NULL);

-- Partners merged into a group partner (old name -> new name).
INSERT INTO partener_conversie (partener_vechi, partener_nou) VALUES
    ('Alfa Distributie SRL', 'Grup Alfa'),
    ('Alfa Logistic SRL',    'Grup Alfa'),
    ('O''Neil SRL',          'O''Neil Holding');

INSERT INTO grupa_articol (grupa_articol, grupa_articol_sup, discontinued) VALUES
    ('IT',            NULL, false),
    ('IT_PERIFERICE', 'IT', false),
    ('MOBILIER',      NULL, false),
    ('BIROTICA',      NULL, false);

INSERT INTO articol (articol, cod_art, grupa_articol, um, discontinued) VALUES
    ('Laptop Dell Latitude', 'ART001', 'IT',            'buc', false),
    ('Monitor 24 inch',      'ART002', 'IT_PERIFERICE', 'buc', false),
    ('Birou lemn',           'ART003', 'MOBILIER',      'buc', false),
    ('Scaun ergonomic',      'ART004', 'MOBILIER',      'buc', false),
    ('Hartie A4',            'ART005', NULL,            'top', false),
    ('Imprimanta veche',     'ART006', 'IT_PERIFERICE', 'buc', true);

INSERT INTO magazie (magazie, den_magazie, eu_punct_lucru, gestionar, localit, tip_mag, da_nu_magazie_rezervare, discontinued) VALUES
    ('M01', 'Magazie centrala', 'Sediu Bucuresti',  'KVO',   'Bucuresti',   'Materiale', false, false),
    ('M02', 'Depozit Cluj',     'Punct lucru Cluj', 'KVOEN', 'Cluj-Napoca', 'Marfuri',   false, false),
    ('M99', 'Magazie inchisa',  'Sediu Bucuresti',  NULL,    'Bucuresti',   'Materiale', false, true);

INSERT INTO loc (loc, eu_punct_lucru, loc_sup, loc_detalii, discontinued) VALUES
    ('Administratie', 'Sediu Bucuresti',  NULL,           'Birouri administrative', false),
    ('Productie',     'Sediu Bucuresti',  NULL,           'Sectie productie',       false),
    ('Vanzari',       'Punct lucru Cluj', 'Administratie', 'Echipa vanzari',        false),
    ('Depozit vechi', 'Sediu Bucuresti',  NULL,           'Nu se mai foloseste',    true);

-- Report catalogue: the fixed-asset lists, grouped in classes by family.
INSERT INTO raport (raport, den_raport, aplicatie, clasa, grupa, tabele, discontinued) VALUES
    ('TaVurIntrAniLuniGC',   'Intrari mijloace fixe pe ani, luni si grupe - centralizat',                  'Mijloace Fixe', 'Intrari',    'Mijloace Fixe', 'view_tav_curent',    false),
    ('TaVurIntrAniLuniGD',   'Intrari mijloace fixe pe ani, luni si grupe - detaliat',                     'Mijloace Fixe', 'Intrari',    'Mijloace Fixe', 'view_tav_curent',    false),
    ('TaVurIntrLD',          'Intrari mijloace fixe pe date de punere in functiune - detaliat',            'Mijloace Fixe', 'Intrari',    'Mijloace Fixe', 'view_tav_curent',    false),
    ('TaVurAmoGD',           'Amortizari pe grupe - detaliat',                                             'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoCodClas',      'Amortizari pe grupe si coduri de clasificare',                               'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoObiectD',      'Amortizari pe obiecte de cost - detaliat',                                   'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoGC',           'Amortizari pe grupe - centralizat',                                          'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoRSGC',         'Amortizari pe locuri de munca, responsabili, surse si grupe - centralizat',  'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoLCodClsC',     'Amortizari pe locuri de munca si coduri de clasificare - centralizat',       'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoSGC',          'Amortizari pe surse si grupe - centralizat',                                 'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoCSGC',         'Amortizari pe locuri de cheltuieli, surse si grupe - centralizat',           'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoLD',           'Amortizari pe locuri de munca - detaliat',                                   'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurAmoLC',           'Amortizari pe locuri de munca - centralizat',                                'Mijloace Fixe', 'Amortizari', 'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurIesLD',           'Iesiri mijloace fixe pe locuri de munca - detaliat',                         'Mijloace Fixe', 'Iesiri',     'Mijloace Fixe', 'view_tav_curent',    false),
    ('TaVurIesAniLuniGC',    'Iesiri mijloace fixe pe ani, luni si grupe - centralizat',                   'Mijloace Fixe', 'Iesiri',     'Mijloace Fixe', 'view_tav_curent',    false),
    ('TaVurIesAniLuniGD',    'Iesiri mijloace fixe pe ani, luni si grupe - detaliat',                      'Mijloace Fixe', 'Iesiri',     'Mijloace Fixe', 'view_tav_curent',    false),
    ('TaVurFisaMF',          'Fisa mijlocului fix',                                                        'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurDNrInvD',         'Mijloace fixe pe denumiri si numere de inventar',                            'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurGNrInvD',         'Mijloace fixe pe grupe si numere de inventar',                               'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurGNrInv1D',        'Mijloace fixe pe grupe si numere de inventar (varianta 1)',                  'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurContInvD',        'Mijloace fixe pe conturi si numere de inventar',                             'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurInvLD',           'Inventar pe locuri de munca',                                                'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurInvLpostc',       'Inventar pe locuri de cheltuieli postcalcul',                                'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurInvLRD',          'Inventar pe locuri de munca si responsabili',                                'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurInvRLD',          'Inventar pe responsabili si locuri de munca',                                'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurInvLGC',          'Inventar pe locuri de munca si grupe - centralizat',                         'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurInventar',        'Lista de inventariere',                                                      'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'tavur',              false),
    ('TaVurNeaAmoLD',        'Mijloace fixe neamortizate integral pe locuri de munca',                     'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurLGDD',            'Mijloace fixe pe denumiri, locuri de munca si grupe',                        'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurLGNrInvD',        'Mijloace fixe pe locuri de munca, grupe si numere de inventar',              'Mijloace Fixe', 'Evidenta',   'Mijloace Fixe', 'view_tavur_amo',     false),
    ('TaVurBalIEGC',         'Balanta intrari-iesiri pe grupe - centralizat',                              'Mijloace Fixe', 'Balante',    'Mijloace Fixe', 'view_tavur_amo_bal', false),
    ('TaVurBalIEGD',         'Balanta intrari-iesiri pe grupe - detaliat',                                 'Mijloace Fixe', 'Balante',    'Mijloace Fixe', 'view_tavur_amo_bal', false),
    ('TaVurBalIEAGC',        'Balanta intrari-iesiri-amortizari pe grupe - centralizat',                   'Mijloace Fixe', 'Balante',    'Mijloace Fixe', 'view_tavur_amo_bal', false),
    ('TaVurBalIEAGD',        'Balanta intrari-iesiri-amortizari pe grupe - detaliat',                      'Mijloace Fixe', 'Balante',    'Mijloace Fixe', 'view_tavur_amo_bal', false),
    ('TaVurBalAmo',          'Balanta amortizarilor',                                                      'Mijloace Fixe', 'Balante',    'Mijloace Fixe', 'view_tavur_amo_bal', false),
    ('TaVurBalAmoDiferente', 'Balanta amortizarilor - diferente fata de amortizarea liniara',              'Mijloace Fixe', 'Balante',    'Mijloace Fixe', 'view_tavur_amo_bal', false),
    ('TaVurBalAmoDifDet',    'Balanta amortizarilor - diferente detaliate',                                'Mijloace Fixe', 'Balante',    'Mijloace Fixe', 'view_tavur_amo_bal', false),
    -- an old list kept in the catalogue as inactive; its class has no active row
    ('TaVurListaVeche',      'Lista veche de mijloace fixe (nu se mai foloseste)',                         'Mijloace Fixe', 'Arhiva',     'Mijloace Fixe', NULL,                 true);

INSERT INTO raport (raport, den_raport, aplicatie, clasa, tabele, discontinued,
                    standard_select, renom_select, r_java_service, da_nu_r_java_service) VALUES
    ('ListaBalA',          'Balanta analitica',                                           'Contabilitate', 'Balante',            'view_contab_bal', false, NULL, NULL, NULL, false),
    ('ListaBal',           'Balanta sintetica',                                           'Contabilitate', 'Balante',            'view_contab_bal', false, NULL, NULL, NULL, false),
    ('ListRegJn',          'Registru jurnal',                                             'Contabilitate', 'Registre',           NULL,              false, NULL, NULL, NULL, false),
    ('ListCM',             'Cartea mare',                                                 'Contabilitate', 'Registre',           NULL,              false, NULL, NULL, NULL, false),
    ('LDifCurs',           'Diferente de curs la data',                                   'Contabilitate', 'Diferente curs',     NULL,              false, NULL, NULL, NULL, false),
    ('CLFNeincCliD',       'Facturi neincasate pe clienti - detaliat',                    'Clienti',       'Facturi neincasate', NULL,              false, NULL, NULL, NULL, false),
    ('CLFNeincGrup',       'Facturi neincasate pe grupuri de clienti',                    'Clienti',       'Facturi neincasate', NULL,              false, NULL, NULL, NULL, false),
    ('CLBalD31R2',         'Balanta clienti - detaliat',                                  'Clienti',       'Balante',            NULL,              false, NULL, NULL, NULL, false),
    ('CLVanzCliC25R8',     'Vanzari pe clienti - centralizat',                            'Clienti',       'Vanzari',            NULL,              false, NULL, NULL, NULL, false),
    ('CLAvExpNefacturate', 'Avize de expeditie nefacturate',                              'Clienti',       'Avize',              NULL,              false, NULL, NULL, 'rAvizeNefacturate', true),
    ('CLFEmCliC',          'Facturi emise pe clienti - centralizat',                      'Clienti',       'Facturi emise',      NULL,              false, NULL, NULL, 'rFacturiEmiseClienti', true),
    ('FZFNeplFurnD',       'Facturi neplatite pe furnizori - detaliat',                   'Furnizori',     'Facturi neplatite',  NULL,              false, NULL, NULL, NULL, false),
    ('FurnBalFD6R2',       'Balanta furnizori - detaliat',                                'Furnizori',     'Balante',            NULL,              false, NULL, NULL, NULL, false),
    ('FurnJurnalCump4R',   'Jurnal de cumparari',                                         'Furnizori',     'Jurnale',            NULL,              false,
        'select * from view_jurnal_cump', 'select * from view_jurnal_cump_renom', NULL, false),
    ('LStocCrt',           'Stocuri curente pe magazii',                                  'Stoc',          'Stocuri Curente',    NULL,              false, NULL, NULL, NULL, false),
    ('LBalMagPI_PA',       'Balanta stocurilor la pret de inregistrare si de achizitie', 'Stoc',          'Balante Stocuri',    NULL,              false, NULL, NULL, NULL, false),
    ('LObInvD',            'Obiecte de inventar in folosinta',                            'Stoc',          'Obiecte Inventar',   NULL,              false, NULL, NULL, NULL, false);

-- Printed-form variants: family ExtrasCLD has two variants in lei and one in
-- foreign currency; FactCI has one; FactCI_Sp is a family whose name only
-- starts with FactCI.
INSERT INTO raport_tipizate (raport, den_raport, tipizat, da_nu_valuta, cod_tipizat, data_ins, da_nu_email,
                             discontinued, r_java_service, da_nu_r_java_service) VALUES
    ('rExtrasCLD_A',    'Extras de cont clienti - model A',       'ExtrasCLD', false, NULL,        '2025-01-10', true,  false, 'rExtrasCLD_A',    true),
    ('rExtrasCLD_B',    'Extras de cont clienti - model B',       'ExtrasCLD', false, NULL,        '2025-01-10', false, false, 'rExtrasCLD_B',    true),
    ('rExtrasCLD_Val',  'Extras de cont clienti in valuta',       'ExtrasCLD', true,  NULL,        '2025-01-10', false, false, 'rExtrasCLD_Val',  true),
    ('rExtrasCLD_Vechi','Extras de cont clienti - model vechi',   'ExtrasCLD', false, NULL,        '2020-01-10', false, true,  'rExtrasCLD_Vechi', true),
    ('rFactCI',         'Factura fiscala',                        'FactCI',    false, '14-4-10/A', '2025-01-10', true,  false, 'rFactCI',         true),
    ('rFactCI_Sp',      'Factura fiscala - model special',        'FactCI_Sp', false, '14-4-10/A', '2025-01-10', false, false, 'rFactCI_Sp',      true);

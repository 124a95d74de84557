-- Demo partners for the register and the card: a valid and a wrong company
-- code, a lower-case prefix, a foreign partner without prefix, a natural
-- person, and the sub-screens' rows.
INSERT INTO partener (partener, data_ins, discontinued, cod_cci, reg_comert_jud, reg_comert_nr, reg_comert_data,
                      da_nu_furnizor, da_nu_client, da_nu_persoana_juridica, da_nu_platitor_tva, gr_partener,
                      tara, localit, adresa, adr_localitate, adr_judet, adr_cod_iso_judet, adr_cod_iso_tara,
                      email_adr, telefon, partener_id_ext) VALUES
    ('Corect CUI SRL',     '2024-01-15', false, 'RO12345674', 'J40', '1234', '2005-01-01', true,  true,  true,  true,  'CLIENTI',   'RO', 'Bucuresti', 'Str. Exacta nr. 1', 'Bucuresti', 'Bucuresti', 'B',  'RO', 'office@corect.ro', '0213000001', 101),
    ('Gresit CUI SRL',     '2024-02-15', false, 'RO12345675', NULL,  NULL,   NULL,         false, true,  true,  true,  'CLIENTI',   'RO', 'Iasi',      'Str. Gresita nr. 2', 'Iasi',     'Iasi',      'IS', 'RO', NULL,               NULL,         102),
    ('Prefix Mic SRL',     '2024-03-15', false, 'ro36165468', NULL,  NULL,   NULL,         false, true,  true,  false, NULL,        'RO', 'Arad',      'Str. Mica nr. 3',    'Arad',     'Arad',      'AR', 'RO', NULL,               NULL,         103),
    ('Fara Prefix GmbH',   '2024-04-15', false, '99887766',   NULL,  NULL,   NULL,         true,  false, true,  false, 'EXPORT',    'DE', 'Munchen',   'Ring 4',             'Munchen',  NULL,        NULL, 'DE', NULL,               NULL,         104),
    ('Popescu Ion PF',     '2024-05-15', false, '1800101123450', NULL, NULL,  NULL,         false, true,  false, false, NULL,        'RO', 'Sibiu',     'Str. Persoanei 5',   'Sibiu',    'Sibiu',     'SB', 'RO', NULL,               '0740000005', 105),
    ('Vechi Discontinuat SRL', '2010-05-15', true, 'RO18598',  NULL,  NULL,   NULL,         true,  false, true,  true,  'FURNIZORI', 'RO', 'Bacau',     'Str. Veche 6',       'Bacau',    'Bacau',     'BC', 'RO', NULL,               NULL,         106);

INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru, strada_pl, adresa_punct_lucru,
                                  cod_postal_adresa_pl, telefon_pl, discontinued) VALUES
    ('Corect CUI SRL', 'Sediu',       'Bucuresti', 'Str. Exacta', 'Str. Exacta nr. 1', '010101', '0213000001', false),
    ('Corect CUI SRL', 'Depozit Est', 'Bucuresti', 'Bd. Est',     'Bd. Est nr. 10',    '030303', NULL,         false),
    ('Corect CUI SRL', 'Depozit Vechi', 'Buftea',  'Str. Veche',  'Str. Veche nr. 2',  '070000', NULL,         true),
    ('Gresit CUI SRL', 'Magazin Iasi', 'Iasi',     'Str. Mare',   'Str. Mare nr. 7',   '700001', NULL,         false);

-- Contacts with a gap in the numbering (scv 2 was deleted) and an inactive one.
INSERT INTO partener_contact (partener, scv, persoana_contact, functie, telefon, email_adr, partener_punct_lucru,
                              data_ins, discontinued) VALUES
    ('Corect CUI SRL', 1, 'Ana Pop',      'Director', '0722000001', 'ana@corect.ro',   'Sediu',        '2024-01-20 10:00', false),
    ('Corect CUI SRL', 3, 'Dan Ionescu',  'Contabil', '0722000003', 'dan@corect.ro',   'Depozit Est',  '2024-01-21 10:00', false),
    ('Corect CUI SRL', 4, 'Maria Vechi',  'Agent',    '0722000004', 'maria@corect.ro', NULL,           '2024-01-22 10:00', true);

INSERT INTO partener_banca (partener, banca, cont_banca, moneda, da_nu_implicit, discontinued) VALUES
    ('Corect CUI SRL', (SELECT min(banca) FROM banca), 'RO49AAAA1B31007593840000', 'RON', true,  false),
    ('Corect CUI SRL', (SELECT min(banca) FROM banca), 'RO00XXXX0000000000000000', 'EUR', false, true);

INSERT INTO part_mon_conta (partener, moneda, conts_client, conta_client, conts_furn, conta_furn) VALUES
    ('Corect CUI SRL', 'Lei', '4111', '4111', '401', '401.01');

INSERT INTO clienti_nesolvabili (partener, obs, emitent, data_ins) VALUES
    ('Gresit CUI SRL', 'Intarzieri repetate la plata', 'KVO', '2024-06-01');

INSERT INTO partener_cifra_afaceri (partener, data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) VALUES
    ('Corect CUI SRL', '2023-01-01', false, 5000000),
    ('Corect CUI SRL', '2024-01-01', true,  3000000);

INSERT INTO partener_ftp_user (partener, user_name, user_pass) VALUES
    ('Corect CUI SRL', 'corect_ftp', 'parola1');

INSERT INTO politica_pret (politica_pret, politica_pret_den, discontinued) VALUES
    ('STD',  'Pret standard',       false),
    ('ANG',  'Pret angro',          false),
    ('VECHE', 'Politica retrasa',   true);

INSERT INTO comis_volum_vinz_client (comis_volum_vinz_client, proc_comis, discontinued) VALUES
    ('Volum mic',  1.5, false),
    ('Volum mare', 3.25, false),
    ('Retras',     0.5, true);

INSERT INTO comis_nr_zile_int (nr_zile_int, proc_comis, discontinued) VALUES
    (30, 0.5, false),
    (60, 1.0, false),
    (90, 2.0, false);

-- The VAT-on-collection register: "Prefix Mic SRL" applies it since 2024.
INSERT INTO registru_tva_incasare (cui, data_inceput, data_sfarsit) VALUES
    (36165468, '2024-01-01', NULL),
    (12345674, '2022-01-01', '2023-12-31');

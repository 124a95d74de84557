-- Demo rows of currencies and rates, own bank accounts, thresholds and
-- internal orders. USD is retired; the rate feed has two days of March 2025.

INSERT INTO moneda (moneda, den_moneda, lim_sup_reg_inc_pl, discontinued) VALUES
    ('RON', 'Leu romanesc', 0.5, false),
    ('EUR', 'Euro', 0.1, false),
    ('USD', 'Dolar american', 0.1, true),
    ('GBP', 'Lira sterlina', 0.1, false);

INSERT INTO curs_bnr_publicat (data_curs, moneda, curs_bnr) VALUES
    ('2025-03-03', 'EUR', 4.9771),
    ('2025-03-03', 'USD', 4.7612),
    ('2025-03-03', 'XYZ', 1.2345),
    ('2025-03-04', 'EUR', 4.9769),
    ('2025-03-04', 'GBP', 6.0220);

INSERT INTO curs (data_curs, moneda, curs_bnr, curs_vinzare, curs_vama, curs_contabil) VALUES
    ('2025-02-27', 'EUR', 4.9770, 4.99, 4.9770, 4.9770),
    ('2025-02-28', 'EUR', 4.9768, 4.99, 4.9768, 4.9768),
    ('2025-02-28', 'USD', 4.7801, 4.80, 4.7801, 4.7801);

INSERT INTO tip_punct_lucru (tip_punct_lucru, discontinued) VALUES
    ('Sediu', false), ('Filiala', false), ('Depozit', false);

INSERT INTO tip_cont_banca (tip_cont_banca, discontinued) VALUES
    ('Curent', false), ('Depozit', false), ('Trezorerie', false);

INSERT INTO eu_banca (banca, cont_banca, moneda, eu_punct_lucru, conts, conta, jurnal, da_nu_implicit,
                      nr_zile_medie_an_default, zile_decalaj_dobinda_finala, tip_cont_banca) VALUES
    ('Banca Demo',              'RO49AAAA1B31007593840000', 'RON', 'Sediu Bucuresti',  '5121', '', 'BANCA', true,  365, 0, 'Curent'),
    ('Banca Demo',              'RO32AAAA1B31007593840001', 'EUR', 'Sediu Bucuresti',  '5124', '', 'BANCA', false, 360, 0, 'Curent'),
    ('Banca Transilvania Cluj', 'RO09BTRL01301202925689XX', 'RON', 'Punct lucru Cluj', '5121', '', 'BANCA', false, 365, 0, 'Curent'),
    ('Trezorerie Sector 1',     'RO12TREZ7005069XXX000123', 'RON', 'Sediu Bucuresti',  '5121', '', 'BANCA', false, 365, 0, 'Trezorerie');

-- The EUR account is hidden from KVOEN.
INSERT INTO emitent_eu_banca_interzis (emitent, banca, cont_banca) VALUES
    ('KVOEN', 'Banca Demo', 'RO32AAAA1B31007593840001');

INSERT INTO eu_cifra_afaceri (data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) VALUES
    ('2023-01-01', false, 4500000),
    ('2024-01-01', true,  5000000);

INSERT INTO eu_punct_lucru_perioade_covid (eu_punct_lucru, data_incep_covid, data_sf_covid, emitent) VALUES
    ('Sediu Bucuresti', '2020-03-16', '2020-05-15', 'KVO');

INSERT INTO gr_com_int (gr_com_int, discontinued) VALUES
    ('Grecia', false), ('Spania', false), ('Turcia', false);

INSERT INTO to_do_list_mod_transport (to_do_list_mod_transport, discontinued) VALUES
    ('Avion', false), ('Autocar', false), ('Tren', true);

INSERT INTO to_do_list_tip_op_rezervare (scv, operatie, da_nu_operatie_principala, nr_zile_fata_de_referinta,
                                         da_nu_referinta_data_incep, to_do_list_mod_transport) VALUES
    (1, 'Confirmare hotel', true, -30, true, NULL),
    (2, 'Bilete avion', true, -14, true, 'Avion'),
    (3, 'Vouchere', false, -3, true, NULL);

INSERT INTO com_int (com_int, den_comanda, data_incep, data_sf, gr_com_int, tip_com_int, tara_destinatie,
                     oras_destinatie, to_do_list_mod_transport, moneda, eu_punct_lucru, emitent_com_int, discontinued) VALUES
    ('CMD-2025-001', 'Proiect modernizare sediu', '2025-01-10', NULL,         NULL,     'Proiect', NULL,     NULL,     NULL,    'RON', 'Sediu Bucuresti',  'KVO', false),
    ('CMD-2025-002', 'Lucrare finalizata',        '2025-01-05', '2025-02-20', NULL,     'Lucrare', NULL,     NULL,     NULL,    'RON', 'Sediu Bucuresti',  'KVO', false),
    ('REZ-001',      'Sejur Creta',               '2025-06-01', '2025-06-08', 'Grecia', 'Rezervare', 'Grecia', 'Heraklion', 'Avion', 'EUR', 'Punct lucru Cluj', 'KVOEN', false),
    ('REZ-002',      'Sejur Antalya',             '2025-07-01', '2025-07-08', 'Turcia', 'Rezervare', 'Turcia', NULL,     'Avion', 'EUR', 'Punct lucru Cluj', 'KVOEN', false),
    ('CMD-VECHE',    'Comanda retrasa',           '2024-01-01', NULL,         NULL,     'Proiect', NULL,     NULL,     NULL,    'RON', 'Sediu Bucuresti',  'KVO', true);

INSERT INTO to_do_list_ag_turism_rezervare (com_int, operatie, data_limita_rezolvare, agent_rezolvat, obs) VALUES
    ('REZ-001', 'Confirmare hotel', '2025-05-02', NULL, NULL),
    ('REZ-001', 'Bilete avion', '2025-05-18', NULL, NULL),
    ('REZ-002', 'Confirmare hotel', '2025-06-01', 'KVOEN', 'confirmat');

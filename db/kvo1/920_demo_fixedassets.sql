-- Demo fixed-asset register, also used by the tests: code tables, nine
-- assets (with and without details, one exited, one without val_initiala,
-- one numbered above 2^31, both depreciation methods, a fiscal cap, a
-- revalued and an uncounted addition, one fully depreciated, one in a state
-- that is not depreciated) and a depreciation calendar initialised on
-- December 2023 and computed month by month up to February 2025, so the
-- next run computes March 2025, the open accounting month.

INSERT INTO cod_clas (cod_clas, dn_in_luni, dn_min_in_luni, dn_max_in_luni, den_cod_clas, discontinued) VALUES
    ('1.6.2',      300, 240, 360, 'Cladiri administrative',                   false),
    ('2.1.24',      96,  64, 128, 'Masini unelte si utilaje de productie',    false),
    ('2.2.9',       36,  24,  48, 'Calculatoare electronice si periferice',   false),
    ('2.3.2.1.1',   60,  48,  72, 'Autoturisme',                              false),
    ('3.1.1',      108,  72, 144, 'Mobilier',                                 false),
    ('2.9.9',       60,  48,  72, 'Alte echipamente (cod vechi)',             true);

INSERT INTO gr_tav (gr_tav, den_gr_tav, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo,
                    conts_db_tav, conta_db_tav, discontinued) VALUES
    ('1', 'Constructii',                                  '6811', '01', '2812', '01', '212',  '01', false),
    ('2', 'Instalatii tehnice si mijloace de transport',  '6811', '01', '2813', '01', '2131', '01', false),
    ('3', 'Mobilier, aparatura birotica',                 '6811', '01', '2814', '01', '214',  '01', false);

INSERT INTO stare_tav (stare_tav, da_nu_amortiz, discontinued) VALUES
    ('Activ',      true,  false),
    ('Conservare', false, false),
    ('Inchiriat',  true,  true);

INSERT INTO tip_amo (tip_amo, discontinued) VALUES
    ('Liniara',    false),
    ('Accelerata', false),
    ('Degresiva',  true);

INSERT INTO catalog (cod_catalog, den_tavur, discontinued) VALUES
    ('CAT-CNC',    'Strung CNC',          false),
    ('CAT-AUTO',   'Autoturism',          false),
    ('CAT-IT',     'Echipament IT',       false),
    ('CAT-VECHI',  'Cod catalog retras',  true);

INSERT INTO respons_tav (respons_tav, marca, discontinued) VALUES
    ('Ionescu Ion',    '101', false),
    ('Popescu Maria',  '102', false),
    ('Georgescu Dan',  '103', false);

INSERT INTO sursa_tav (sursa_tav, discontinued) VALUES
    ('Achizitie', false),
    ('Aport',     false),
    ('Donatie',   false);

INSERT INTO tip_reparatie (tip_reparatie, den_tip_reparatie, discontinued) VALUES
    ('RC', 'Reparatie curenta',  false),
    ('RK', 'Reparatie capitala', false);

INSERT INTO tip_tavur (tip_tavur, tip_tavur_sup) VALUES
    ('Echipamente',  NULL),
    ('Calculatoare', 'Echipamente'),
    ('Vehicule',     NULL);

INSERT INTO tip_ies_tav (tip_ies_tav, discontinued) VALUES
    ('Vanzare', false),
    ('Casare',  false),
    ('Donatie', true);

-- Producers are partners flagged as such.
UPDATE partener SET da_nu_producator = true WHERE partener IN ('Beta Construct SA', 'Euro Import GmbH');

INSERT INTO locm (cod_locm, den_locm, eu_punct_lucru) VALUES
    ('A1', 'Atelier productie',     'Sediu Bucuresti'),
    ('B1', 'Birouri administratie', 'Sediu Bucuresti'),
    ('C1', 'Birou Cluj',            'Punct lucru Cluj')
ON CONFLICT DO NOTHING;

INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, tip_tavur, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,
                   tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala,
                   val_initiala, moneda, val_initiala_mon, val_amortizare_lunara_deductibila,
                   data_doc_intr, tip_doc_intr, nr_doc_intr, data_pvr, nr_doc_pvr, emitent_pvr,
                   stare_tav, sursa_tav, tara, producator, da_nu_investitie, cod_locm, respons_tav,
                   cod_catalog, cod_bare, loc_chelt_postcalc, com_int, eu_punct_lucru,
                   conts_db_tav, conta_db_tav, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo,
                   tip_ies_tav, data_doc_ies, tip_doc_ies, nr_doc_ies, obs, operator, data_crono) VALUES
    (1, 'Cladire birouri Bucuresti', '1.6.2', '1', NULL, '2023-12-15', 300, 300,
     'Liniara', 'Liniara', '2048-12-15', '2048-12-15',
     450000.00, NULL, NULL, NULL,
     '2023-12-10', 'FACT', 'F1001', '2023-12-14', 'PVR1', 'KVO',
     'Activ', 'Achizitie', 'RO', 'Beta Construct SA', false, 'B1', 'Georgescu Dan',
     NULL, '5940000000011', 'Administratie', NULL, 'Sediu Bucuresti',
     '212', '01', '6811', '01', '2812', '01',
     NULL, NULL, NULL, NULL, 'Sediul firmei', 'KVO', '2023-12-15 10:00:00'),
    (2, 'Strung CNC', '2.1.24', '2', 'Echipamente', '2024-05-20', 96, 96,
     'Accelerata', 'Liniara', '2032-05-20', '2032-05-20',
     96000.00, 'EUR', 19300.00, NULL,
     '2024-05-15', 'FACT', 'F2024', '2024-05-20', 'PVR2', 'KVO',
     'Activ', 'Achizitie', 'DE', 'Euro Import GmbH', false, 'A1', 'Ionescu Ion',
     'CAT-CNC', '5940000000028', 'Productie', NULL, 'Sediu Bucuresti',
     '2131', '01', '6811', '01', '2813', '01',
     NULL, NULL, NULL, NULL, NULL, 'KVO', '2024-05-20 11:00:00'),
    (3, 'Autoturism Dacia Logan', '2.3.2.1.1', '2', 'Vehicule', '2024-03-10', 60, 60,
     'Liniara', 'Liniara', '2029-03-10', '2029-03-10',
     120000.00, NULL, NULL, 1500.00,
     '2024-03-05', 'FACT', 'F3003', '2024-03-10', 'PVR3', 'KVO',
     'Activ', 'Achizitie', 'RO', NULL, false, 'B1', 'Popescu Maria',
     'CAT-AUTO', '5940000000035', 'Administratie', NULL, 'Sediu Bucuresti',
     '2133', '01', '6811', '01', '2813', '01',
     NULL, NULL, NULL, NULL, 'Autoturism director', 'KVO', '2024-03-10 12:00:00'),
    (4, 'Laptop Dell Latitude', '2.2.9', '3', 'Calculatoare', '2024-01-20', 36, 36,
     'Liniara', 'Liniara', '2027-01-20', '2027-01-20',
     7200.00, NULL, NULL, NULL,
     '2024-01-18', 'FACT', 'F4004', '2024-01-20', 'PVR4', 'KVO',
     'Activ', 'Achizitie', 'RO', NULL, false, 'C1', 'Popescu Maria',
     'CAT-IT', '5940000000042', 'Vanzari', NULL, 'Punct lucru Cluj',
     '214', '01', '6811', '01', '2814', '01',
     'Vanzare', '2024-11-12', 'FACT', 'FV9004', 'Vandut', 'KVO', '2024-01-20 09:30:00'),
    (5, 'Server HP ProLiant', '2.2.9', '3', 'Calculatoare', '2023-12-05', 48, 48,
     'Liniara', 'Liniara', '2027-12-05', '2027-12-05',
     24000.00, NULL, NULL, NULL,
     '2023-12-01', 'FACT', 'F5005', '2023-12-05', 'PVR5', 'KVO',
     'Activ', 'Achizitie', 'RO', NULL, false, 'B1', 'Georgescu Dan',
     'CAT-IT', '5940000000059', 'Administratie', NULL, 'Sediu Bucuresti',
     '214', '01', '6811', '01', '2814', '01',
     NULL, NULL, NULL, NULL, NULL, 'KVO', '2023-12-05 09:00:00'),
    (6, 'Imprimanta laser', '2.2.9', '3', 'Calculatoare', '2021-03-15', 24, 24,
     'Liniara', 'Liniara', '2023-03-15', '2023-03-15',
     4800.00, NULL, NULL, NULL,
     '2021-03-10', 'FACT', 'F0606', '2021-03-15', 'PVR6', 'KVO',
     'Activ', 'Achizitie', 'RO', NULL, false, 'B1', 'Georgescu Dan',
     'CAT-IT', NULL, 'Administratie', NULL, 'Sediu Bucuresti',
     '214', '01', '6811', '01', '2814', '01',
     NULL, NULL, NULL, NULL, 'Amortizata integral', 'KVO', '2021-03-15 09:00:00'),
    (7, 'Generator electric', '2.1.24', '2', 'Echipamente', '2024-02-10', 120, 120,
     'Liniara', NULL, '2034-02-10', '2034-02-10',
     50000.00, NULL, NULL, NULL,
     '2024-02-01', 'FACT', 'F7007', '2024-02-10', 'PVR7', 'KVO',
     'Conservare', 'Donatie', 'RO', NULL, false, 'A1', 'Ionescu Ion',
     NULL, NULL, 'Productie', NULL, 'Sediu Bucuresti',
     '2131', '01', '6811', '01', '2813', '01',
     NULL, NULL, NULL, NULL, 'In conservare, nu se amortizeaza', 'KVO', '2024-02-10 09:00:00'),
    (8, 'Mobilier birou', '3.1.1', '3', NULL, '2024-04-01', 108, NULL,
     'Liniara', NULL, '2033-04-01', NULL,
     NULL, NULL, NULL, NULL,
     '2024-04-01', 'NIR', 'N8008', NULL, NULL, NULL,
     'Activ', 'Aport', 'RO', NULL, false, 'C1', 'Popescu Maria',
     NULL, NULL, 'Vanzari', NULL, 'Punct lucru Cluj',
     '214', '01', '6811', '01', '2814', '01',
     NULL, NULL, NULL, NULL, 'Valoarea initiala nu este completata', 'KVOEN', '2024-04-01 09:00:00'),
    (3000000000, 'Analizor laborator', '2.1.24', '2', 'Echipamente', '2024-07-01', 60, 60,
     'Liniara', 'Liniara', '2029-07-01', '2029-07-01',
     30000.00, NULL, NULL, NULL,
     '2024-06-28', 'FACT', 'F3000', '2024-07-01', 'PVR9', 'KVO',
     'Activ', 'Achizitie', 'RO', NULL, true, 'A1', 'Ionescu Ion',
     NULL, '5940000000066', 'Productie', NULL, 'Sediu Bucuresti',
     '2131', '01', '6811', '01', '2813', '01',
     NULL, NULL, NULL, NULL, 'Numar de inventar peste 2^31', 'KVO', '2024-07-01 09:00:00');

-- Details: components, a planned repair and the cost allocation of the
-- building; the car's vehicle data and papers; the machine's allocation.
INSERT INTO tavdet (nr_inv, nr_crt, component, serie_component, valoare_component, data_component) VALUES
    (1, 1, 'Centrala termica',   'CT-2023-1', 35000.00, '2023-12-10'),
    (1, 2, 'Sistem de alarma',   'SA-77',      8000.00, '2023-12-10'),
    (5, 1, 'Unitate stocare',    'HDD-9912',   3000.00, '2023-12-01');

INSERT INTO tavreparatie (nr_inv, data_prog_reparatie, tip_reparatie, data_reparatie, val_reparatie, val_prog_reparatie) VALUES
    (1, '2025-06-01', 'RC', NULL, NULL, 12000.00),
    (3, '2024-09-15', 'RC', '2024-09-18', 850.00, 900.00);

INSERT INTO tav_postc (nr_inv, data_aplicare, scv, proc_cota_amortizare, loc, gr_chelt_ven_postc, com_int, activitate) VALUES
    (1, '2024-01-01', 1, 70, 'Administratie', 'Amortizare', '-', NULL),
    (1, '2024-01-01', 2, 30, 'Vanzari',       'Amortizare', '-', NULL),
    (2, '2024-06-01', 1, 100, 'Productie',    'Amortizare', '-', NULL);

INSERT INTO tavauto (nr_inv, marca, model, tip_motor, tip_caroserie, nr_auto, serie_caroserie, serie_motor) VALUES
    (3, 'Dacia', 'Logan', 'Benzina', 'Sedan', 'B-123-KVO', 'UU1LSDAAG12345678', 'D4F732');

INSERT INTO tavauto_doc_pl (nr_inv, data_doc, nr_doc, tip_doc_pl_auto, data_expirare, data_incep, val_n, obs) VALUES
    (3, '2024-03-08', 'RCA-1001', 'RCA', '2025-03-07', '2024-03-08', 1450.00, 'Asigurare obligatorie'),
    (3, '2024-03-08', 'ITP-2001', 'ITP', '2026-03-07', '2024-03-08',  150.00, NULL);

-- Additions to the server: a revaluation counted for depreciation and an
-- upgrade that is not counted.
INSERT INTO valad (nr_inv, data_adaug, val_adaug, val_adaug_mon, da_nu_calcul_amortizare, obs, da_nu_reevaluare) VALUES
    (5, '2024-06-28', 6000.00, NULL, true,  'Reevaluare',                 true),
    (5, '2024-09-15', 1500.00, NULL, false, 'Extindere memorie, necalculata', false);

-- The printer was fully depreciated before the calendar started (24 x 200.00).
INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, tip_amo, val_amortiz_liniara,
                     conts_db, conta_db, conts_cr, conta_cr)
SELECT 6, (date '2021-04-01' + make_interval(months => g))::date, 200.00, 200.00, 'Liniara', 200.00,
       '6811', '01', '2814', '01'
  FROM generate_series(0, 23) AS g;

-- The calendar: initialised on December 2023, then computed month by month
-- up to February 2025, each month while it was still open in the accounting
-- (the accounts are blocked to 28.02.2025 afterwards).
INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES ('2023-12-01', '2024-01-05 09:00:00', 'KVO');
DO $$
DECLARE
    vluna     date;
    vblocare  date;
BEGIN
    SELECT data_blocare INTO vblocare FROM aplicatie WHERE aplicatie = 'Contabilitate';
    UPDATE aplicatie SET data_blocare = NULL WHERE aplicatie = 'Contabilitate';
    FOR vluna IN SELECT generate_series(date '2023-12-01', date '2025-01-01', interval '1 month')::date LOOP
        IF o_mf_calc_amo(vluna, 'KVO') <> 0 THEN
            RAISE EXCEPTION 'demo depreciation run for % refused', vluna;
        END IF;
    END LOOP;
    UPDATE aplicatie SET data_blocare = vblocare WHERE aplicatie = 'Contabilitate';
END;
$$;

-- Demo rows of the Excel-export screens (the purchase with VAT due at
-- payment paid in part in June 2025 comes with the VAT journals' demo): a
-- group account; a document note; a medicine article; and the Intrastat goods of February and March 2024 (a EUR
-- invoice from Germany taken in by a receipt, with transport and a discount
-- spread on it, and a domestic receipt that stays out).

-- the customers' analytic 4111.01 is cumulated under 4111 in the group balance
UPDATE conta SET conts_grup = '4111', conta_grup = '4111'
 WHERE conts = '4111' AND conta <> '4111' AND conts_grup IS NULL;
UPDATE doc SET obs_txt = 'Avans conform contract 12/2025'
 WHERE obs_txt IS NULL AND conts_avans IS NOT NULL;

INSERT INTO cana_medicamente (articol, grupa, cod_cim)
SELECT articol, 'N02BE01', 'W12345001' FROM articol ORDER BY articol LIMIT 1
ON CONFLICT DO NOTHING;

-- Intrastat
INSERT INTO articol (articol, cod_art, um, da_nu_stocabil, cod_nc, greutate_neta, tara_origine)
VALUES ('Rulment 6204', 'RUL6204', 'buc', false, '84821010', 0.110, 'DE'),
       ('TRANSPORT INTERNATIONAL', 'TRINT', 'buc', true, NULL, NULL, NULL),
       ('Discount furnizor', 'DISC', 'buc', true, NULL, NULL, NULL)
ON CONFLICT (articol) DO UPDATE SET cod_nc = excluded.cod_nc, greutate_neta = excluded.greutate_neta,
                                    tara_origine = excluded.tara_origine;
UPDATE articol SET da_nu_discount = true WHERE articol = 'Discount furnizor';

INSERT INTO curs (data_curs, moneda, curs_bnr) VALUES
    ('2024-02-12', 'EUR', 4.9700), ('2024-02-15', 'EUR', 4.9750), ('2024-03-04', 'EUR', 4.9690)
ON CONFLICT DO NOTHING;

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon) VALUES
    ('2024-02-12', 'FactFE', 'DE-2401', 'Euro Import GmbH', 'EUR', 4.9700, 1000),
    ('2024-02-15', 'NIR', 'NI-2401', 'Euro Import GmbH', 'Lei', 1, 4970),
    ('2024-02-16', 'FactFI', 'TR-2401', 'Șoim Transport SRL', 'Lei', 1, 140),
    ('2024-03-04', 'FactFE', 'DE-2402', 'Euro Import GmbH', 'EUR', 4.9690, 200),
    ('2024-03-05', 'NIR', 'NI-2402', 'Euro Import GmbH', 'Lei', 1, 993.80),
    ('2024-02-20', 'NIR', 'NI-2403', 'Beta Construct SA', 'Lei', 1, 300)
ON CONFLICT DO NOTHING;
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, da_nu_repartizabil_marfa) VALUES
    ('2024-02-12', 'FactFE', 'DE-2401', 1, 'Rulment 6204', 100, 10, false),
    ('2024-02-15', 'NIR', 'NI-2401', 1, 'Rulment 6204', 100, 49.70, false),
    ('2024-02-16', 'FactFI', 'TR-2401', 1, 'TRANSPORT INTERNATIONAL', 1, 150, true),
    ('2024-02-16', 'FactFI', 'TR-2401', 2, 'Discount furnizor', 1, -10, true),
    ('2024-03-04', 'FactFE', 'DE-2402', 1, 'Rulment 6204', 20, 10, false),
    ('2024-03-05', 'NIR', 'NI-2402', 1, 'Rulment 6204', 20, 49.69, false),
    ('2024-02-20', 'NIR', 'NI-2403', 1, 'Rulment 6204', 6, 50, false)
ON CONFLICT DO NOTHING;
INSERT INTO nir_poz_doc_sursa_poz (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa,
                                   val_mon, val_lei) VALUES
    ('2024-02-15', 'NIR', 'NI-2401', 1, '2024-02-12', 'FactFE', 'DE-2401', 1000, 4970.00),
    ('2024-03-05', 'NIR', 'NI-2402', 1, '2024-03-04', 'FactFE', 'DE-2402', 200, 993.80)
ON CONFLICT DO NOTHING;
INSERT INTO nir_poz_alte_chelt (data_doc, tip_doc, nr_doc, scv, data_doc_chelt, tip_doc_chelt, nr_doc_chelt,
                                scv_chelt, valoare) VALUES
    ('2024-02-15', 'NIR', 'NI-2401', 1, '2024-02-16', 'FactFI', 'TR-2401', 1, 150.00),
    ('2024-02-15', 'NIR', 'NI-2401', 1, '2024-02-16', 'FactFI', 'TR-2401', 2, -10.00)
ON CONFLICT DO NOTHING;

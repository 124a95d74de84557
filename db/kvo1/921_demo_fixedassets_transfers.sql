-- Demo transfer notes, vehicle logs and vehicle expenses: a note of March
-- 2025 moving two assets (the lines move the assets' place fields; the
-- server keeps its cost place), a note without lines, two days of the car's
-- log and the car's posted costs (two expenses and a VAT line).

INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, obs_txt, emitent, operator) VALUES
    ('2025-03-10', 'BT_Tav', 'BT1', 'Sediu Bucuresti', 'Reorganizare atelier', 'KVO', 'KVO'),
    ('2025-03-12', 'BT_Tav', 'BT2', 'Sediu Bucuresti', NULL,                   'KVO', 'KVO');

INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv, cod_locm_sursa, cod_locm_dest,
                        respons_tav_sursa, respons_tav_dest, com_int_sursa, com_int_dest,
                        loc_chelt_postcalc_sursa, loc_chelt_postcalc_dest,
                        eu_punct_lucru_sursa, eu_punct_lucru_dest) VALUES
    ('2025-03-10', 'BT_Tav', 'BT1', 2, 'A1', 'B1', 'Ionescu Ion',   'Georgescu Dan', NULL, NULL,
     'Productie', 'Administratie', 'Sediu Bucuresti', 'Sediu Bucuresti'),
    ('2025-03-10', 'BT_Tav', 'BT1', 5, 'B1', 'C1', 'Georgescu Dan', 'Popescu Maria', NULL, NULL,
     'Administratie', NULL, 'Sediu Bucuresti', 'Punct lucru Cluj');

INSERT INTO contor_nr_doc (tip_doc, an, ultim_nr_doc) VALUES ('BT_Tav', 2025, 2)
ON CONFLICT (tip_doc, an) DO UPDATE SET ultim_nr_doc = greatest(contor_nr_doc.ultim_nr_doc, 2);

INSERT INTO doc_faz (data_faz, nr_inv, ora_plecare, ora_sosire, sofer, nr_foaie_parcurs, ore_exploatare,
                     km_efectiv_total, km_efectiv_incarcat, km_echivalent, l_alim_lichid, l_rest_in_rezervor,
                     l_consum_efectiv, l_consum_normat, operator) VALUES
    ('2025-03-03', 3, '08:00', '16:30', 'Popescu Maria', 'FP-101', 8.5, 212.00, 0, 212.00, 40.00, 22.00, 13.50, 14.00, 'KVO'),
    ('2025-03-04', 3, '09:00', '12:00', 'Popescu Maria', 'FP-102', 3.0,  64.00, 0,  64.00,  0.00, 18.00,  4.00,  4.20, 'KVO');

-- The car's cost postings come with the demo ledger (952_demo_asset_cost_postings.sql).


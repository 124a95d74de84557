-- Supplier orders of three loading weeks (one week name with a quote, one
-- with a backslash), with their lines.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, scr_gar, data_expediere, cine_preda, titular_contract,
                 transport_nr, data_scutire, nr_aprobare_scutire, data_incep, data_sf, data_inchidere,
                 data_lichidare_dvi) VALUES
    ('2025-03-03', 'Cmd_F', 'CF001', 'Beta Construct SA', 'S10-2025',   '2025-03-07 08:00', 'Ing. Pop',    'Ana Marin',
     'B-10-KVO', '2025-03-04', 'PF-101', '2025-03-05', '2025-03-04', NULL, '2025-03-12'),
    ('2025-03-04', 'Cmd_F', 'CF002', 'Euro Import GmbH',  'S10-2025',   '2025-03-07 08:00', 'Ing. Pop',    'Dan Ilie',
     'B-11-KVO', '2025-03-05', 'PF-102', NULL, '2025-03-05', NULL, '2025-03-13'),
    ('2025-03-10', 'Cmd_F', 'CF003', 'Beta Construct SA', 'S11 ''Expres''', '2025-03-14 09:30', 'Ing. Stan', 'Ana Marin',
     NULL, NULL, NULL, NULL, '2025-03-11', NULL, NULL),
    ('2025-03-17', 'Cmd_F', 'CF004', 'Euro Import GmbH',  'S12\Grupaj', '2025-03-21 10:00', 'Ing. Stan',   'Dan Ilie',
     NULL, NULL, NULL, NULL, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, um) VALUES
    ('2025-03-03', 'Cmd_F', 'CF001', 1, 'Laptop Dell Latitude', 10, 'buc'),
    ('2025-03-03', 'Cmd_F', 'CF001', 2, 'Monitor 24 inch',      20, 'buc'),
    ('2025-03-04', 'Cmd_F', 'CF002', 1, 'Hartie A4',           150, 'top'),
    ('2025-03-10', 'Cmd_F', 'CF003', 1, 'Birou lemn',            4, 'buc'),
    ('2025-03-17', 'Cmd_F', 'CF004', 1, 'Scaun ergonomic',      12, 'buc')
ON CONFLICT DO NOTHING;

-- Producers of the articles that had none (one with a quote).
UPDATE articol SET producator = 'D''Arcy Mobila' WHERE articol = 'Birou lemn' AND producator IS NULL;
UPDATE articol SET producator = 'delta Papetarie' WHERE articol = 'Hartie A4' AND producator IS NULL;

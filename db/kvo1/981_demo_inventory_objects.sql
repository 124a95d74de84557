-- Demo inventory objects: three holders (one with a quote in the name),
-- chairs, laptops and a drill handed out and moved in March 2025, and the
-- "Obiecte Inventar" rows of the "Stoc" catalogue.
INSERT INTO emitent (emitent, loc, discontinued) VALUES ('D''Amico Paul', 'Productie', false)
ON CONFLICT (emitent) DO NOTHING;
UPDATE emitent SET loc = 'Administratie' WHERE emitent = 'Popescu Maria' AND loc IS NULL;

INSERT INTO articol (articol, cod_art, um, da_nu_stocabil) VALUES
    ('Scaun birou', 'OI-SC', 'buc', false), ('Laptop', 'OI-LT', 'buc', false), ('Bormasina', 'OI-BM', 'buc', false)
ON CONFLICT (articol) DO NOTHING;

INSERT INTO doc (data_doc, tip_doc, nr_doc, cine_preda, cine_primeste, loc, eu_punct_lucru, data_stoc, obs_txt) VALUES
    ('2025-03-03', 'BTF_SUZ', 'OI-1', NULL, 'Popescu Maria', 'Administratie', 'Sediu Bucuresti', '2025-03-03', 'Dotare birou'),
    ('2025-03-05', 'BTF_SUZ', 'OI-2', NULL, 'D''Amico Paul', 'Productie', 'Sediu Bucuresti', '2025-03-05', 'Dotare atelier'),
    ('2025-03-20', 'BTF_SUZ', 'OI-3', 'Popescu Maria', 'Ionescu Ion', 'Administratie', 'Sediu Bucuresti', '2025-03-20', 'Predare laptop'),
    ('2025-04-02', 'BTF_SUZ', 'OI-4', 'D''Amico Paul', 'Ionescu Ion', 'Productie', 'Sediu Bucuresti', NULL, 'Neoperat')
ON CONFLICT DO NOTHING;
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, data_expirare) VALUES
    ('2025-03-03', 'BTF_SUZ', 'OI-1', 1, 'Scaun birou', 'buc', 4, 250.00, NULL),
    ('2025-03-03', 'BTF_SUZ', 'OI-1', 2, 'Laptop', 'buc', 2, 3200.50, '2028-03-03'),
    ('2025-03-05', 'BTF_SUZ', 'OI-2', 1, 'Bormasina', 'buc', 3, 410.00, '2027-03-05'),
    ('2025-03-20', 'BTF_SUZ', 'OI-3', 1, 'Laptop', 'buc', 1, 3200.50, '2028-03-03'),
    ('2025-04-02', 'BTF_SUZ', 'OI-4', 1, 'Bormasina', 'buc', 1, 410.00, '2027-03-05')
ON CONFLICT DO NOTHING;

-- the register as it stands after March
INSERT INTO ob_inventar (nr_ob_inv, emitent, articol, pret, cant, cod_locm, data_expirare, obs) VALUES
    (1, 'Popescu Maria', 'Scaun birou', 250.00, 4, 'L01', NULL, NULL),
    (2, 'Popescu Maria', 'Laptop', 3200.50, 1, 'L01', '2028-03-03', 'Seria LT-01'),
    (3, 'Ionescu Ion', 'Laptop', 3200.50, 1, 'L01', '2028-03-03', 'Seria LT-02'),
    (4, 'D''Amico Paul', 'Bormasina', 410.00, 3, 'L02', '2027-03-05', NULL),
    (5, 'Ionescu Ion', 'Scaun birou', 250.00, 0, 'L01', NULL, 'Restituit')
ON CONFLICT DO NOTHING;

INSERT INTO raport (raport, den_raport, aplicatie, clasa) VALUES
    ('LObInventar', 'Inventar obiecte de inventar', 'Stoc', 'Obiecte Inventar'),
    ('LObLaData', 'Obiecte de inventar la data', 'Stoc', 'Obiecte Inventar'),
    ('LObMarcaD', 'Obiecte de inventar pe marci (detaliat)', 'Stoc', 'Obiecte Inventar'),
    ('LObMarcaDoc', 'Obiecte de inventar pe marci si documente', 'Stoc', 'Obiecte Inventar'),
    ('LObMarcaC', 'Obiecte de inventar pe marci (centralizat)', 'Stoc', 'Obiecte Inventar'),
    ('LObArticolD', 'Obiecte de inventar pe articole', 'Stoc', 'Obiecte Inventar'),
    ('LObBTF_SUZ', 'Transferuri obiecte de inventar', 'Stoc', 'Obiecte Inventar'),
    ('LObMiscD', 'Miscari obiecte de inventar', 'Stoc', 'Obiecte Inventar')
ON CONFLICT DO NOTHING;

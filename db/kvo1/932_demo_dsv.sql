-- Demo accounts of UrgentCurier, Memex and DSV (the couriers' own hosts;
-- tests point the rows at their fakes) and a delivery document of the
-- warehouse whose stock DSV holds.
INSERT INTO firma_servicii_web (firma, client_den, client_id, user_name, user_pass, adresa_ip, protocol_transmisie, magazie) VALUES
    ('UrgentCurier', 'Sediu',   NULL, 'kvo.urgent', 'parola-urgent', 'urgentcurier.ro/integration/IntegrationService.asmx', 'https', NULL),
    ('Memex',        'Vanzari', NULL, 'kvo.memex',  'parola-memex',  'https://mxapi.memex.ro/ServiceObject.asmx', 'https', NULL),
    ('DSV',          'Depozit Cluj', NULL, 'kvo_dsv', 'parola-dsv', 'sftp.dsv.com', 'sftp', 'M02');

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa) VALUES
    ('2025-03-12', 'AvizCI', '2001', 'Alfa Distributie SRL', 'M02');
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) VALUES
    ('2025-03-12', 'AvizCI', '2001', 1, 'Laptop Dell Latitude', 2, 3500),
    ('2025-03-12', 'AvizCI', '2001', 2, 'Monitor 24 inch',      4, 800);

-- Demo courier accounts and a sale document with lines.
-- The hosts are the couriers' own; tests point the rows at their fakes.
INSERT INTO firma_servicii_web (firma, client_den, client_id, user_name, user_pass, adresa_ip, protocol_transmisie) VALUES
    ('Fan Courier', 'Sediu', '7032158', 'kvo.demo',   'parola-fan', 'api.fancourier.ro',        'https'),
    ('DPD',         'Sediu', '1990000000001', 'kvo_dpd', 'parola-dpd', 'api.dpd.ro/v1',     'https'),
    ('NemoExpres',  'Sediu', NULL,      NULL,         'cheie-api-nemo', 'app.nemoexpress.ro/nemo/API', 'https');

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener) VALUES
    ('2025-03-10', 'FactCI', '1001', 'Alfa Distributie SRL');
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) VALUES
    ('2025-03-10', 'FactCI', '1001', 1, 'Laptop Dell Latitude', 1, 3500),
    ('2025-03-10', 'FactCI', '1001', 2, 'Monitor 24 inch',      2, 800),
    ('2025-03-10', 'FactCI', '1001', 3, 'Hartie A4',           10, 25);

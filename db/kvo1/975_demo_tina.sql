-- Demo rows of the Tina export: invoices that came from Tina, collections
-- and payments that settle them, and the outside services' configuration.

-- Invoices: Tina's (operator 'Tina', Tina's identifier in doc_id_ext) and one of ours.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, data_scadenta, operator, doc_id_ext) VALUES
    ('2025-02-10', 'FactCI', 'T101', 'O''Neil SRL',             'Lei', 1000.00, '2025-03-10', 'Tina', 9001),
    ('2025-02-12', 'FactCI', 'T102', 'O''Neil SRL',             'Lei',  300.00, NULL,         'Tina', 9002),
    ('2025-02-14', 'FactCI', 'T103', 'O''Neil SRL',             'EUR', -200.00, '2025-03-14', 'Tina', 9003),
    ('2025-02-18', 'FactFI', 'T201', 'Beta Construct SA',        'EUR',  500.00, '2025-03-18', 'Tina', 9101),
    ('2025-02-20', 'FactCI', 'K301', 'Alfa Distributie SRL',     'Lei',  700.00, '2025-03-20', 'KVO',  NULL);

-- Financial documents of ours.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, cont_banca_eu, cont_banca, reprezentind,
                 operator, doc_id_ext) VALUES
    -- positive settlements only: one collection message
    ('2025-03-05', 'OP_INC',  '17', 'O''Neil SRL',             'Lei', 1300.00, 'RO49AAAA1B31007593840000',
     'RO66BACX0000001234567890', 'Incasare facturi', 'KVO', NULL),
    -- positive and negative settlements: two collection messages
    ('2025-11-25', 'OP_INC',  '17', 'O''Neil SRL',             'Lei',  100.00, 'RO49AAAA1B31007593840000',
     NULL, 'Incasare cu storno', 'KVO', NULL),
    -- settles nothing: two payment cancels
    ('2025-03-06', 'Ch_INC',  '18', 'O''Neil SRL',             'Lei',    0.00, NULL, NULL, NULL, 'KVO', NULL),
    -- settles only an invoice of ours: nothing to export
    ('2025-03-07', 'Ch_INC',  '19', 'Alfa Distributie SRL',     'Lei',  700.00, NULL, NULL, NULL, 'KVO', NULL),
    -- made in Tina: nothing to export
    ('2025-03-08', 'OP_INC',  '20', 'O''Neil SRL',             'Lei',  100.00, NULL, NULL, NULL, 'Tina', 777),
    -- cash disposition: nothing to export
    ('2025-03-09', 'DI_Casa', '21', 'O''Neil SRL',             'Lei',  100.00, NULL, NULL, NULL, 'KVO', NULL),
    -- a type that only passes the substring check
    ('2025-03-10', 'INC',     '22', 'O''Neil SRL',             'Lei',  100.00, NULL, NULL, NULL, 'KVO', NULL),
    -- a type Tina does not know
    ('2025-03-11', 'XYZ',     '23', 'O''Neil SRL',             'Lei',  100.00, NULL, NULL, NULL, 'KVO', NULL),
    -- a compensation protocol
    ('2025-03-13', 'PVComp',  '25', 'O''Neil SRL',             'Lei',   50.00, NULL, NULL, NULL, 'KVO', NULL),
    -- a payment of a supplier invoice
    ('2025-03-05', 'OP_PL',   '30', 'Beta Construct SA',        'EUR',  500.00, 'RO49AAAA1B31007593840001',
     'RO12BTRL0000009876543210', 'Plata factura', 'KVO', NULL);

INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
    ('2025-03-05', 'OP_INC',  '17', '2025-02-10', 'FactCI', 'T101', 1000.00),
    ('2025-03-05', 'OP_INC',  '17', '2025-02-12', 'FactCI', 'T102',  300.00),
    ('2025-11-25', 'OP_INC',  '17', '2025-02-12', 'FactCI', 'T102',  300.00),
    ('2025-11-25', 'OP_INC',  '17', '2025-02-14', 'FactCI', 'T103', -200.00),
    ('2025-03-07', 'Ch_INC',  '19', '2025-02-20', 'FactCI', 'K301',  700.00),
    ('2025-03-08', 'OP_INC',  '20', '2025-02-10', 'FactCI', 'T101',  100.00),
    ('2025-03-09', 'DI_Casa', '21', '2025-02-10', 'FactCI', 'T101',  100.00),
    ('2025-03-10', 'INC',     '22', '2025-02-10', 'FactCI', 'T101',  100.00),
    ('2025-03-11', 'XYZ',     '23', '2025-02-10', 'FactCI', 'T101',  100.00),
    ('2025-03-05', 'OP_PL',   '30', '2025-02-18', 'FactFI', 'T201',  500.00);

INSERT INTO doc_comp (data_doc, tip_doc, nr_doc, scv, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
    ('2025-03-13', 'PVComp', '25', 1, '2025-02-10', 'FactCI', 'T101', 50.00);

INSERT INTO web_service (web_service, wsdl_address, end_point, user_name, passw, obs_ws) VALUES
    ('TinaImportDocFin', 'http://127.0.0.1:18091/tina/plugins/KvoTinaImport/ws', NULL, 'kvo_tina', 'tina_demo',
     'Tina import service'),
    ('StimaSoft R38R39', 'http://127.0.0.1:18092/TWLD_WS.asmx', NULL, NULL, NULL, 'StimaSoft R38/R39 reports');

-- Demo purchases for the purchase journals (May and August 2025, two work
-- points, every VAT bucket) and postings of two research orders (February
-- and March 2025) for the research balance.

-- The journals of the purchase document types.
INSERT INTO tip_doc (tip_doc, den_tip_doc) VALUES
    ('FactFE', 'Factura furnizor UE'),
    ('FactFS', 'Factura servicii UE'),
    ('FactIM', 'Factura import')
ON CONFLICT (tip_doc) DO NOTHING;
UPDATE tip_doc SET tip_jurnal_cump = 'Intern' WHERE tip_doc = 'FactFI';
UPDATE tip_doc SET tip_jurnal_cump = 'Intracomunitar' WHERE tip_doc = 'FactFE';
UPDATE tip_doc SET tip_jurnal_cump = 'IntracomunitarServicii' WHERE tip_doc = 'FactFS';
UPDATE tip_doc SET tip_jurnal_cump = 'Import' WHERE tip_doc = 'FactIM';

-- The research orders CERC-001 and CERC-002 are those of the filter dialogs' demo rows.

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, eu_punct_lucru, com_int, da_nu_tva_la_incasare,
                 reprezentind) VALUES
    -- May 2025
    ('2025-05-06', 'FactFI', 'JC-101', 'Beta Construct SA', 'Lei', 1,      'Sediu Bucuresti',  NULL,          false, 'Materiale'),
    ('2025-05-12', 'FactFI', 'JC-102', 'Beta Construct SA', 'Lei', 1,      'Sediu Bucuresti',  NULL,          false, 'Lucrari'),
    ('2025-05-14', 'FactFI', 'JC-103', 'O''Neil SRL',       'Lei', 1,      'Sediu Bucuresti',  NULL,          true,  'TVA la incasare'),
    ('2025-05-20', 'FactFE', 'JC-104', 'Beta Construct SA', 'EUR', 4.9763, 'Punct lucru Cluj', NULL,          false, 'Marfa UE'),
    ('2025-05-21', 'FactFS', 'JC-105', 'Beta Construct SA', 'EUR', 4.9763, 'Punct lucru Cluj', NULL,          false, 'Servicii UE'),
    ('2025-05-22', 'FactIM', 'JC-106', 'Beta Construct SA', 'Lei', 1,      'Punct lucru Cluj', NULL,          false, 'Import'),
    ('2025-05-26', 'FactFI', 'JC-107', 'Beta Construct SA', 'Lei', 1,      'Punct lucru Cluj', 'CERC-001', false, 'Cercetare'),
    -- after the rates of August 2025
    ('2025-08-05', 'FactFI', 'JC-201', 'Beta Construct SA', 'Lei', 1,      'Sediu Bucuresti',  NULL,          false, 'Cote noi'),
    -- research postings
    ('2023-08-12', 'FactFI', 'CR-001', 'Beta Construct SA', 'Lei', 1,      'Sediu Bucuresti',  'CERC-001', false, 'Analize laborator'),
    ('2023-09-05', 'FactFI', 'CR-002', 'Beta Construct SA', 'Lei', 1,      'Sediu Bucuresti',  'CERC-001', false, 'Materiale cercetare'),
    ('2023-09-20', 'P_Banca', 'CR-003', 'Beta Construct SA', 'Lei', 1,     'Sediu Bucuresti',  'CERC-002', false, 'Plata furnizor'),
    ('2023-09-25', 'FactFI', 'CR-004', 'Beta Construct SA', 'Lei', 1,      'Sediu Bucuresti',  'CMD-2025-001', false, 'Alta comanda')
ON CONFLICT DO NOTHING;

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, tip_tratare_tva, detaliu_articol) VALUES
    ('2025-05-06', 'FactFI', 'JC-101', 1, 'Ciment',    10, 100.00, 19, NULL,     NULL),
    ('2025-05-06', 'FactFI', 'JC-101', 2, 'Carte',      5,  20.00,  9, NULL,     NULL),
    ('2025-05-06', 'FactFI', 'JC-101', 3, 'Manual',     1,  50.00,  5, NULL,     NULL),
    ('2025-05-12', 'FactFI', 'JC-102', 1, 'Constructii', 1, 1000.00, 19, 'TAXINV', NULL),
    ('2025-05-12', 'FactFI', 'JC-102', 2, 'Scutit',     1, 200.00,  0, 'SCUTIT', NULL),
    ('2025-05-14', 'FactFI', 'JC-103', 1, 'Ciment',     2, 100.00, 19, NULL,     NULL),
    ('2025-05-20', 'FactFE', 'JC-104', 1, 'Profile',    2, 100.00, 19, NULL,     NULL),
    ('2025-05-20', 'FactFE', 'JC-104', 2, 'Mostre',     1,  10.00,  0, NULL,     NULL),
    ('2025-05-21', 'FactFS', 'JC-105', 1, 'Consultanta', 1, 300.00, 19, NULL,    NULL),
    ('2025-05-22', 'FactIM', 'JC-106', 1, 'Utilaj',     1, 2000.00, 19, NULL,    NULL),
    ('2025-05-22', 'FactIM', 'JC-106', 2, 'Piese',      1, 150.00,  0, NULL,     NULL),
    ('2025-05-26', 'FactFI', 'JC-107', 1, 'Reactivi',   3,  33.33, 19, NULL,     NULL),
    ('2025-08-05', 'FactFI', 'JC-201', 1, 'Ciment',     1, 100.00, 21, NULL,     NULL),
    ('2025-08-05', 'FactFI', 'JC-201', 2, 'Carte',      1, 100.00, 11, NULL,     NULL),
    ('2025-08-05', 'FactFI', 'JC-201', 3, 'Manual',     1, 100.00,  9, NULL,     NULL),
    ('2023-09-05', 'FactFI', 'CR-002', 1, 'Reactivi',  10,  30.05, 19, NULL,     'lot 7')
ON CONFLICT DO NOTHING;

-- A payment of part of the research purchase.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) VALUES
    ('2025-05-28', 'P_Banca', 'JC-P01', 'Beta Construct SA', 'Lei', 1)
ON CONFLICT DO NOTHING;
INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
    ('2025-05-28', 'P_Banca', 'JC-P01', '2025-05-26', 'FactFI', 'JC-107', 50.00)
ON CONFLICT DO NOTHING;

-- Their posting rows come with the demo ledger (951_demo_research_postings.sql).

-- Demo rows of the VAT journals and purchase lists: the sales invoice types,
-- the company leaving VAT on collection from June 2025, sales invoices of
-- June 2025 at every rate (one on a foreign-currency invoice, one on the
-- month's last day), a sale of May with VAT on collection collected in part
-- in July, sales of August 2025 at the new rates, a purchase with VAT on
-- payment paid in June and another paid in part; the "Furnizori" rows of the
-- purchases screen and the "Clienti" rows of the sales journals.

INSERT INTO tip_doc (tip_doc, den_tip_doc) VALUES
    ('FactCE', 'Factura client externa (valuta)'),
    ('FactLI', 'Factura livrare intracomunitara')
ON CONFLICT (tip_doc) DO NOTHING;
UPDATE tip_doc SET tip_jurnal_vanz = 'Intern' WHERE tip_doc IN ('FactCI', 'FactSub');
UPDATE tip_doc SET tip_jurnal_vanz = 'Intracomunitar' WHERE tip_doc = 'FactLI';

INSERT INTO eu_cifra_afaceri (data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) VALUES
    ('2025-06-01', false, 5200000)
ON CONFLICT DO NOTHING;

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, eu_punct_lucru, magazie_sursa,
                 data_doc_baza, tip_doc_baza, nr_doc_baza, da_nu_tva_la_incasare, reprezentind) VALUES
    ('2025-06-05', 'FactCI', 'V-601', 'Alfa Distributie SRL', 'Lei', 1,   1513.00, 'Sediu Bucuresti',  'M01', NULL, NULL, NULL, false, 'Marfa'),
    ('2025-06-12', 'FactCI', 'V-602', 'Gamma Service SRL',    'Lei', 1,    895.00, 'Punct lucru Cluj', 'M02', NULL, NULL, NULL, false, 'Marfa si scutite'),
    ('2025-06-18', 'FactCE', 'E-601', 'Euro Import GmbH',     'EUR', 5,    200.00, 'Sediu Bucuresti',  'M01', NULL, NULL, NULL, false, 'Servicii (valuta)'),
    ('2025-06-18', 'FactCI', 'V-603', 'Euro Import GmbH',     'Lei', 1,   1000.00, 'Sediu Bucuresti',  'M01', '2025-06-18', 'FactCE', 'E-601', false, 'Servicii'),
    ('2025-06-25', 'FactLI', 'V-604', 'Euro Import GmbH',     'EUR', 5,    100.00, 'Punct lucru Cluj', 'M02', NULL, NULL, NULL, false, 'Livrare UE'),
    ('2025-06-30', 'FactCI', 'V-605', 'Gamma Service SRL',    'Lei', 1,    119.00, 'Sediu Bucuresti',  'M01', NULL, NULL, NULL, false, 'Ultima zi a lunii'),
    ('2025-05-20', 'FactCI', 'V-501', 'Alfa Distributie SRL', 'Lei', 1,   1190.00, 'Sediu Bucuresti',  'M01', NULL, NULL, NULL, true, 'TVA la incasare'),
    ('2025-07-10', 'B_Banca', 'V-B01', 'Alfa Distributie SRL', 'Lei', 1,   595.00, 'Sediu Bucuresti',  NULL, NULL, NULL, NULL, false, 'Incasare partiala'),
    ('2025-08-04', 'FactCI', 'V-801', 'Alfa Distributie SRL', 'Lei', 1,    232.00, 'Sediu Bucuresti',  'M01', NULL, NULL, NULL, false, 'Cote noi'),
    ('2025-06-03', 'FactFI', 'JC-301', 'Beta Construct SA',   'Lei', 1,    595.00, 'Sediu Bucuresti',  NULL, NULL, NULL, NULL, true, 'TVA la plata'),
    ('2025-06-10', 'P_Banca', 'JC-P02', 'O''Neil SRL',        'Lei', 1,    119.00, 'Sediu Bucuresti',  NULL, NULL, NULL, NULL, false, 'Plata partiala'),
    ('2025-06-20', 'P_Banca', 'JC-P03', 'Beta Construct SA',  'Lei', 1,    595.00, 'Sediu Bucuresti',  NULL, NULL, NULL, NULL, false, 'Plata')
ON CONFLICT DO NOTHING;

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, tip_tratare_tva, conts) VALUES
    ('2025-06-05', 'FactCI', 'V-601', 1, 'Ciment',   10, 100.00, 19, NULL,     NULL),
    ('2025-06-05', 'FactCI', 'V-601', 2, 'Carte',     2, 100.00,  9, NULL,     NULL),
    ('2025-06-05', 'FactCI', 'V-601', 3, 'Manual',    1, 100.00,  5, NULL,     NULL),
    ('2025-06-12', 'FactCI', 'V-602', 1, 'Ciment',    5, 100.00, 19, NULL,     NULL),
    ('2025-06-12', 'FactCI', 'V-602', 2, 'Scutit',    1, 300.00,  0, 'SCUTIT', NULL),
    ('2025-06-18', 'FactCE', 'E-601', 1, 'Consultanta', 1, 200.00, 0, NULL,    NULL),
    ('2025-06-18', 'FactCI', 'V-603', 1, 'Consultanta', 1, 1000.00, 0, 'SCUTIT', NULL),
    ('2025-06-25', 'FactLI', 'V-604', 1, 'Profile',   1, 100.00,  0, NULL,     NULL),
    ('2025-06-30', 'FactCI', 'V-605', 1, 'Ciment',    1, 100.00, 19, NULL,     NULL),
    ('2025-05-20', 'FactCI', 'V-501', 1, 'Ciment',   10, 100.00, 19, NULL,     NULL),
    ('2025-08-04', 'FactCI', 'V-801', 1, 'Ciment',    1, 100.00, 21, NULL,     NULL),
    ('2025-08-04', 'FactCI', 'V-801', 2, 'Carte',     1, 100.00, 11, NULL,     NULL),
    ('2025-06-03', 'FactFI', 'JC-301', 1, 'Ciment',   5, 100.00, 19, NULL,     '371')
ON CONFLICT DO NOTHING;

-- Half of JC-103 (238.00 with VAT on payment, May) and all of JC-301 paid in
-- June; half of the sale V-501 (1190.00 with VAT on collection, May) collected
-- in July.
INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
    ('2025-06-10', 'P_Banca', 'JC-P02', '2025-05-14', 'FactFI', 'JC-103', 119.00),
    ('2025-06-20', 'P_Banca', 'JC-P03', '2025-06-03', 'FactFI', 'JC-301', 595.00),
    ('2025-07-10', 'B_Banca', 'V-B01', '2025-05-20', 'FactCI', 'V-501', 595.00)
ON CONFLICT DO NOTHING;

-- The goods and VAT parts (and the value) of the purchase documents.
UPDATE doc d SET val_mon_marfa = s.marfa, val_mon_tva = s.tva,
                 val_mon = CASE WHEN d.val_mon = 0 THEN s.marfa + s.tva ELSE d.val_mon END
  FROM (SELECT p.data_doc, p.tip_doc, p.nr_doc, sum(round(p.cant * p.pret, 2)) AS marfa,
               sum(round(round(p.cant * p.pret, 2) * p.proc_tva / 100, 2)) AS tva
          FROM doc_poz p WHERE p.nr_doc LIKE 'JC-%' GROUP BY 1, 2, 3) s
 WHERE d.data_doc = s.data_doc AND d.tip_doc = s.tip_doc AND d.nr_doc = s.nr_doc AND d.val_mon_marfa IS NULL;

INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Cumparari - ' || c.raport, 'Furnizori', 'Cumparari', false
  FROM unnest(ARRAY[
    'FurnIntrCPD10R1', 'FurnFactPlati', 'FurnIntrFPD10R2', 'FurnIntrCD10R3', 'FurnIntrCC10R4', 'FurnIntrComD',
    'FurnIntrComC', 'FurnIntrZile', 'FurnIntrDet', 'FurnSahD10R5', 'FurnSahGD10R5', 'FurnSahContFC10R7',
    'FurnSahContC10R8', 'AIC-LIC', 'FurnTopCumpC', 'FurnFactPerD', 'FurnFactPerC']) AS c(raport)
ON CONFLICT DO NOTHING;
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Jurnal de cumparari - ' || c.raport, 'Furnizori', 'Jurnale', false
  FROM unnest(ARRAY[
    'FurnJurnalCump4R1', 'FurnJurnalCumpConsignatie', 'FurnJurnalCump4R', 'FurnJurnalCumpTVALaPlata',
    'CentralizatorJurnalCump', 'FurnJurnCump_Holding', 'FurnJurnalCump4R1Loc']) AS c(raport)
ON CONFLICT DO NOTHING;
INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Jurnal de vanzari - ' || c.raport, 'Clienti', 'Jurnale', false
  FROM unnest(ARRAY[
    'CLJurnVNrDoc11R2', 'CLJurnV2007_Holding', 'CLJurnVNrDoc11R2Loc', 'CLJurnVMag', 'CLJurnVData',
    'CLJurnVTVALaIncasare', 'CLJurnVTurism', 'CLJurnVConsignatie', 'CLJurnVDataLoc', 'CLJurnVClient',
    'CLJurnVMag11R10']) AS c(raport)
ON CONFLICT DO NOTHING;

-- Demo supplier balances: a note of February on 408 invoiced in March (its
-- invoice names it as base document), and the "Furnizori" catalogue rows of
-- the balance screen (balances by the class "Balanta Furnizori", advances by
-- the class "Avansuri").

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, operator)
VALUES ('2025-02-20', 'AVZ_F', 'AV02', 'Șoim Transport SRL', 'Lei', 1, 400.00, 'KVO');
INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts, conta)
VALUES ('2025-02-20', 'AVZ_F', 'AV02', 1, 'Hartie A4', 16, 25, 19, '408', '408.01');
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 data_doc_baza, nr_doc_baza, operator)
VALUES ('2025-03-15', 'FactFI', 'F106', 'Șoim Transport SRL', 'Lei', 1, 476.00, '2025-04-14', '401', '401.01',
        '2025-02-20', 'AV02', 'KVO');
UPDATE doc SET conts_avans = '409', conta_avans = '409.01'
 WHERE data_doc = '2025-03-25' AND tip_doc = 'P_Banca' AND nr_doc = 'FP5';

INSERT INTO raport (raport, den_raport, aplicatie, clasa, discontinued)
SELECT c.raport, 'Balanta furnizori - ' || c.raport, 'Furnizori', c.clasa, false
  FROM (VALUES ('FurnBalContFC6R3', 'Balanta Furnizori'), ('FurnBalContFD6R1', 'Balanta Furnizori'),
               ('FurnBalGrFactD', 'Balanta Furnizori'), ('FurnBalGrFactC', 'Balanta Furnizori'),
               ('FurnBalC6R5', 'Balanta Furnizori'), ('FurnBalFD6R2', 'Balanta Furnizori'),
               ('FurnBalFC6R4', 'Balanta Furnizori'), ('FurnBalSocR3', 'Balanta Furnizori'),
               ('FurnBal408D', 'Balanta Furnizori'), ('FurnBal408C', 'Balanta Furnizori'),
               ('FurnBalContDPL', 'Balanta Furnizori'), ('FurnBalContCPL', 'Balanta Furnizori'),
               ('FurnBalAvansD', 'Avansuri'), ('FurnBalAvansC', 'Avansuri'), ('FurnBalAvansCont', 'Avansuri'),
               ('FurnSoldAvansC', 'Avansuri'), ('FurnSoldAvansD', 'Avansuri')) AS c (raport, clasa)
ON CONFLICT (raport, aplicatie) DO NOTHING;

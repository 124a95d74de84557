-- Partner balances over a period (customers and suppliers): the partner
-- ledger with its lei amounts, document group, new partner name and posting
-- account; the ledger per posting account; the per-partner totals; and the
-- advances received from customers or paid to suppliers.
--
-- The period comes from data_list_curent: the opening balance counts what was
-- issued and settled up to data_sf (the day before the period), the
-- movements run from data_incep_bal to data_sf_bal, both ends included.

-- The account an advance is posted to (419 customers, 409 suppliers).
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_avans varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_avans varchar(25);
-- The order document an advance was collected or paid for (a customer's or
-- a supplier's order, such as 'Cmd_F'): the advance lists show it with its
-- internal order and its due date.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_doc_comanda date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS tip_doc_comanda varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS nr_doc_comanda varchar(15);

-- The partner ledger (its first columns as the receivables screens read
-- them; cancelled documents and their settlements left out). Per partner
-- and currency, opening + val_mon - incasare - plata = closing.
--
-- What was settled on a document is needed at three days: the opening's end
-- (data_sf), the day before the movements (data_incep_bal - 1) and the
-- closing day (data_sf_bal); a settlement counts from the later of its own
-- date and the document's (an advance settles an invoice when the invoice is
-- issued). A document whose last settlement (doc_achitat.data_ult) is no
-- later than the first of those days on or after its own date has its whole
-- kept total at each of them: most documents, read from doc_achitat without
-- touching their settlements. Only a document settled across one of those
-- days (few: those of the boundaries' last weeks) has its settlements summed
-- through doc_fin_com_idx, and a document with a settlement of a cancelled
-- document (few, through the partial index) over doc_fin_net. Summing every
-- settlement of the history into a grouping of its own, as before, spilled
-- to disk and grew with the history, not with the list.
CREATE OR REPLACE VIEW view_partener_bal AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1),
-- the documents with a settlement of a cancelled document
cu_anulate AS (
    SELECT DISTINCT g.data_doc_com, g.tip_doc_com, g.nr_doc_com
      FROM doc x
      JOIN doc_fin g ON g.data_doc_fin = x.data_doc AND g.tip_doc_fin = x.tip_doc AND g.nr_doc_fin = x.nr_doc
     WHERE x.data_anulare IS NOT NULL),
-- each document's kept total and data_limita, the first of the three days
-- on or after its date (the closing day at the latest); read twice, once
-- per part of alloc, rather than stored for both
k AS NOT MATERIALIZED (
    SELECT k.data_doc, k.tip_doc, k.nr_doc, k.val_com, k.data_ult,
           least(CASE WHEN least(l.data_sf, l.data_sf_bal) >= k.data_doc THEN least(l.data_sf, l.data_sf_bal) END,
                 CASE WHEN l.data_incep_bal - 1 >= k.data_doc THEN l.data_incep_bal - 1 END, l.data_sf_bal) AS data_limita,
           l.data_sf, l.data_incep_bal, l.data_sf_bal
      FROM doc_achitat k
      JOIN l ON k.data_doc <= l.data_sf_bal
     WHERE NOT EXISTS (SELECT 1 FROM cu_anulate s WHERE s.data_doc_com = k.data_doc AND s.tip_doc_com = k.tip_doc
                          AND s.nr_doc_com = k.nr_doc)),
-- per document: settled up to the opening's end, within the period, up to
-- the closing day (the same sums over the settlements in each of its parts)
alloc AS (
    SELECT k.data_doc AS data_doc_com, k.tip_doc AS tip_doc_com, k.nr_doc AS nr_doc_com,
           CASE WHEN k.data_doc <= k.data_sf THEN k.val_com END AS inc_initial,
           CASE WHEN k.data_incep_bal IS NULL OR k.data_incep_bal > k.data_sf_bal THEN NULL
                WHEN greatest(k.data_doc, k.data_ult) < k.data_incep_bal THEN 0
                ELSE k.val_com END AS inc_perioada,
           k.val_com AS inc_final
      FROM k
     WHERE k.data_ult <= k.data_limita
    UNION ALL
    SELECT k.data_doc, k.tip_doc, k.nr_doc, x.*
      FROM k
     CROSS JOIN LATERAL (
        SELECT sum(CASE WHEN greatest(f.data_doc_fin, f.data_doc_com) <= k.data_sf THEN f.val_com ELSE 0 END),
               sum(CASE WHEN greatest(f.data_doc_fin, f.data_doc_com) >= k.data_incep_bal THEN f.val_com ELSE 0 END),
               sum(f.val_com)
          FROM doc_fin f
         WHERE f.data_doc_com = k.data_doc AND f.tip_doc_com = k.tip_doc AND f.nr_doc_com = k.nr_doc
           AND greatest(f.data_doc_fin, f.data_doc_com) <= k.data_sf_bal) x
     WHERE k.data_ult > k.data_limita
    UNION ALL
    SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com,
           sum(CASE WHEN greatest(f.data_doc_fin, f.data_doc_com) <= l.data_sf THEN f.val_com ELSE 0 END),
           sum(CASE WHEN greatest(f.data_doc_fin, f.data_doc_com) >= l.data_incep_bal THEN f.val_com ELSE 0 END),
           sum(f.val_com)
      FROM doc_fin_net f
      JOIN l ON greatest(f.data_doc_fin, f.data_doc_com) <= l.data_sf_bal
     WHERE (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) IN (SELECT * FROM cu_anulate)
     GROUP BY f.data_doc_com, f.tip_doc_com, f.nr_doc_com),
-- the rate of the closing day, once per currency
rates AS (
    SELECT m.moneda, o_curs_publicat(m.moneda, l.data_sf_bal) AS curs_sf_bal
      FROM (SELECT DISTINCT moneda FROM curs) m CROSS JOIN l),
b AS (
    SELECT d.partener, o_moneda(d.moneda)::varchar(3) AS moneda, coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS curs, d.tip_doc, d.nr_doc, d.data_doc,
           d.data_doc AS data_sortare, d.nr_doc AS nr_sortare,
           CASE WHEN d.data_doc <= l.data_sf THEN d.val_mon - coalesce(a.inc_initial, 0) ELSE 0 END AS sold_initial,
           CASE WHEN d.data_doc BETWEEN l.data_incep_bal AND l.data_sf_bal THEN d.val_mon ELSE 0 END AS val_mon,
           CASE WHEN t.urm_incasare THEN coalesce(a.inc_perioada, 0) ELSE 0 END AS incasare,
           CASE WHEN t.urm_plata THEN coalesce(a.inc_perioada, 0) ELSE 0 END AS plata,
           CASE WHEN d.data_doc <= l.data_sf_bal THEN d.val_mon - coalesce(a.inc_final, 0) ELSE 0 END AS sold_final,
           CASE WHEN d.data_doc <= l.data_sf THEN d.val_mon ELSE 0 END AS val_fin_initial,
           t.urm_incasare, t.urm_plata, l.data_sf, l.data_incep_bal, l.data_sf_bal,
           d.gr_doc, coalesce(pc.partener_nou, d.partener) AS partener_nou,
           d.conts_doc, d.conta_doc, d.partener_punct_lucru, d.eu_punct_lucru,
           CASE WHEN o_moneda(d.moneda) = 'Lei' THEN 1::numeric WHEN r.curs_sf_bal IS NOT NULL THEN r.curs_sf_bal
                ELSE o_curs_la_data(d.moneda, l.data_sf_bal) END AS curs_sf_bal
      FROM doc d
      JOIN l ON d.data_doc <= l.data_sf_bal
      JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata)
      LEFT JOIN alloc a ON a.data_doc_com = d.data_doc AND a.tip_doc_com = d.tip_doc AND a.nr_doc_com = d.nr_doc
      LEFT JOIN partener_conversie pc ON pc.partener_vechi = d.partener
      LEFT JOIN rates r ON r.moneda = d.moneda
     WHERE d.data_anulare IS NULL)
SELECT partener, moneda, curs, tip_doc, nr_doc, data_doc, data_sortare, nr_sortare,
       sold_initial, val_mon, incasare, plata, sold_final, val_fin_initial,
       urm_incasare, urm_plata, data_sf, data_incep_bal, data_sf_bal,
       gr_doc, partener_nou, conts_doc, conta_doc, partener_punct_lucru, eu_punct_lucru,
       round(sold_initial * curs, 2) AS sold_initial_lei, round(val_mon * curs, 2) AS val_mon_lei,
       round(incasare * curs, 2) AS incasare_lei, round(plata * curs, 2) AS plata_lei,
       round(sold_final * curs, 2) AS sold_final_lei, round(sold_final * curs_sf_bal, 2) AS sold_final_reevaluat
  FROM b;

-- The ledger per posting account: the partner's group name (its new name
-- where it was merged), its work point, and the document as its own
-- commercial reference.
CREATE OR REPLACE VIEW view_partener_bal_cont AS
SELECT b.conts_doc, b.conta_doc, b.moneda, b.partener, b.partener_nou AS partener_grup,
       b.partener_punct_lucru AS partenerpl, b.data_doc, b.tip_doc, b.nr_doc,
       b.nr_doc AS nr_doc_com, b.data_doc AS data_doc_com, b.curs,
       b.sold_initial, b.val_mon, b.incasare, b.plata, b.val_fin_initial, b.sold_final, b.sold_final_reevaluat,
       b.sold_initial_lei, b.val_mon_lei, b.incasare_lei, b.plata_lei, b.sold_final_lei,
       b.data_sortare, b.nr_sortare, b.data_incep_bal, b.data_sf_bal, b.urm_incasare, b.urm_plata,
       b.eu_punct_lucru, b.gr_doc
  FROM view_partener_bal b;

-- Per partner and currency: the sums of the ledger (what was invoiced up to
-- the opening also in lei, each document at its own rate).
CREATE OR REPLACE VIEW view_partener_bal_incas AS
SELECT moneda, partener, urm_incasare, urm_plata,
       sum(sold_initial) AS sold_initial, sum(val_mon) AS val_mon, sum(incasare) AS incasare,
       sum(plata) AS plata, sum(sold_final) AS sold_final, sum(val_fin_initial) AS val_fin_initial,
       sum(sold_initial_lei) AS sold_initial_lei, sum(val_mon_lei) AS val_mon_lei,
       sum(incasare_lei) AS incasare_lei, sum(plata_lei) AS plata_lei, sum(sold_final_lei) AS sold_final_lei,
       data_incep_bal, data_sf_bal, sum(round(val_fin_initial * curs, 2)) AS val_fin_initial_lei
  FROM view_partener_bal
 GROUP BY moneda, partener, urm_incasare, urm_plata, data_incep_bal, data_sf_bal;

-- Advances: the part of a collection (customers) or payment (suppliers)
-- that settled no invoice issued by its date. It is used up by the later
-- invoices it is allocated to, on their dates. The opening balance is at
-- data_sf, the advances and allocations run from data_incep_bal to
-- data_sf_bal; sold_final = sold_initial + avans_perioada -
-- repartizare_avans_perioada. The order document the advance was made for
-- (data_doc_com, tip_doc_com, nr_doc_com) with its due date
-- (data_sf_comanda) and internal order.
CREATE OR REPLACE VIEW view_balanta_avans AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1),
alloc AS (
    SELECT f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
           sum(CASE WHEN f.data_doc_com <= f.data_doc_fin THEN f.val_com ELSE 0 END) AS settled_at_once,
           sum(CASE WHEN f.data_doc_com > f.data_doc_fin AND f.data_doc_com <= l.data_sf THEN f.val_com ELSE 0 END)
               AS used_initial,
           sum(CASE WHEN f.data_doc_com > f.data_doc_fin AND f.data_doc_com BETWEEN l.data_incep_bal AND l.data_sf_bal
                    THEN f.val_com ELSE 0 END) AS used_perioada,
           sum(CASE WHEN f.data_doc_com > f.data_doc_fin AND f.data_doc_com <= l.data_sf_bal THEN f.val_com ELSE 0 END)
               AS used_final
      FROM doc_fin_net f
      JOIN l ON f.data_doc_fin <= l.data_sf_bal
     GROUP BY f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin),
a AS (
    SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.conts_avans, d.conta_avans, o_moneda(d.moneda)::varchar(3) AS moneda,
           coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS curs,
           d.val_mon - coalesce(x.settled_at_once, 0) AS avans,
           coalesce(x.used_initial, 0) AS used_initial, coalesce(x.used_perioada, 0) AS used_perioada,
           coalesce(x.used_final, 0) AS used_final,
           CASE WHEN t.incasare_b OR t.incasare_c THEN 'Clienti' ELSE 'Furnizori' END::varchar(255) AS clientfurnizor,
           d.eu_punct_lucru, coalesce(d.com_int, o.com_int) AS com_int,
           d.data_doc_comanda, d.tip_doc_comanda, d.nr_doc_comanda, o.data_scadenta AS data_sf_comanda,
           l.data_sf AS data_sf_initial, l.data_incep_bal, l.data_sf_bal,
           o_curs_la_data(d.moneda, l.data_sf_bal) AS curs_sf_bal
      FROM doc d
      JOIN l ON d.data_doc <= l.data_sf_bal
      JOIN tip_doc t ON t.tip_doc = d.tip_doc AND NOT t.efect
                    AND (t.incasare_b OR t.incasare_c OR t.plata_b OR t.plata_c)
      LEFT JOIN alloc x ON x.data_doc_fin = d.data_doc AND x.tip_doc_fin = d.tip_doc AND x.nr_doc_fin = d.nr_doc
      -- the order the advance was made for
      LEFT JOIN doc o ON o.data_doc = d.data_doc_comanda AND o.tip_doc = d.tip_doc_comanda
                     AND o.nr_doc = d.nr_doc_comanda
     WHERE d.data_anulare IS NULL),
s AS (
    SELECT a.*,
           CASE WHEN data_doc <= data_sf_initial THEN avans - used_initial ELSE 0 END AS sold_initial,
           CASE WHEN data_doc >= data_incep_bal THEN avans ELSE 0 END AS avans_perioada,
           used_perioada AS repartizare_avans_perioada,
           avans - used_final AS sold_final
      FROM a
     WHERE avans <> 0)
SELECT data_doc, tip_doc, nr_doc, partener, conts_avans, conta_avans, moneda, curs,
       sold_initial, avans_perioada, repartizare_avans_perioada, sold_final,
       round(sold_final * curs_sf_bal, 2) AS sold_final_reevaluat,
       round(avans_perioada * curs, 2) AS avans_perioada_lei,
       round(repartizare_avans_perioada * curs, 2) AS repartizare_avans_perioada_lei,
       round(sold_final * curs, 2) AS sold_final_lei, round(sold_initial * curs, 2) AS sold_initial_lei,
       data_doc_comanda AS data_doc_com, tip_doc_comanda AS tip_doc_com, nr_doc_comanda AS nr_doc_com,
       clientfurnizor, eu_punct_lucru, com_int, data_sf_comanda,
       data_incep_bal AS data_incep, data_sf_bal AS data_sf
  FROM s;

-- The balance of the notes not invoiced yet (408): one row per supplier
-- note (AVZ_F) with lines on 408, over the balance period of data_list. A
-- note credits the account when it is received and is debited when the
-- supplier invoice that names it as its base document is issued; the opening
-- balance is at data_sf (the day before the period), the movements run from
-- data_incep_bal to data_sf_bal, both ends included.
CREATE OR REPLACE VIEW view_balanta_408 AS
WITH l AS (SELECT data_sf, data_incep_bal, data_sf_bal FROM data_list_curent LIMIT 1),
n AS (
    SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, p.conts, p.conta, d.moneda,
           coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS curs,
           sum(round(p.cant * p.pret, 2)) AS valoare
      FROM doc d
      JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
     WHERE d.tip_doc = 'AVZ_F' AND p.conts = '408' AND d.data_anulare IS NULL
     GROUP BY d.data_doc, d.tip_doc, d.nr_doc, d.partener, p.conts, p.conta, d.moneda, d.curs),
b AS (
    SELECT n.*, f.data_doc AS data_doc_furn, f.tip_doc AS tip_doc_furn, f.nr_doc AS nr_doc_furn,
           l.data_sf AS data_sf_initial, l.data_incep_bal, l.data_sf_bal
      FROM n
      JOIN l ON n.data_doc <= l.data_sf_bal
      LEFT JOIN LATERAL (SELECT x.data_doc, x.tip_doc, x.nr_doc FROM doc x
                          WHERE x.data_doc_baza = n.data_doc AND x.nr_doc_baza = n.nr_doc AND x.tip_doc <> 'AVZ_F'
                            AND x.partener = n.partener AND x.data_anulare IS NULL
                          ORDER BY x.data_doc, x.nr_doc LIMIT 1) f ON true),
m AS (
    SELECT b.*,
           CASE WHEN data_doc <= data_sf_initial AND (data_doc_furn IS NULL OR data_doc_furn > data_sf_initial)
                THEN valoare ELSE 0 END AS sold_initial,
           CASE WHEN data_doc BETWEEN data_incep_bal AND data_sf_bal THEN valoare ELSE 0 END AS rulajcr,
           CASE WHEN data_doc_furn BETWEEN data_incep_bal AND data_sf_bal THEN valoare ELSE 0 END AS rulajdb
      FROM b)
SELECT data_doc, tip_doc, nr_doc, partener, conts, conta, moneda, curs,
       sold_initial, rulajcr, rulajdb, sold_initial + rulajcr - rulajdb AS sold_final,
       data_doc_furn, tip_doc_furn, nr_doc_furn, data_incep_bal AS data_incep, data_sf_bal AS data_sf
  FROM m
 WHERE sold_initial <> 0 OR rulajcr <> 0 OR rulajdb <> 0;

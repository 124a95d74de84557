-- Collections and payments by the date of the financial document, in
-- data_incep_f .. data_sf_f of data_list: one row per financial document and
-- the commercial document it settled, with that document's partner, group,
-- account, warehouse, internal order, cost place and agent; and the same with
-- the agent's commission on the goods part of the amount. A payment that
-- settles several documents has one row per document, each with the whole
-- payment in val_fin: totals of payments sum val_fin_unic. val_com is in
-- the commercial document's currency (moneda), val_fin in the payment's
-- (moneda_fin).

CREATE OR REPLACE VIEW view_inc_pl_per AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, o_moneda(fd.moneda)::varchar(3) AS moneda_fin, fd.val_mon AS val_fin,
       f.data_doc_com, f.tip_doc_com, f.nr_doc_com,
       extract(year FROM f.data_doc_com)::integer AS an_doc_com, extract(month FROM f.data_doc_com)::integer AS luna_doc_com,
       d.partener, p.gr_partener, o_moneda(d.moneda)::varchar(3) AS moneda, d.val_mon, f.val_com, f.val_com_gar, (f.val_com_gar <> 0) AS da_nu_garantie,
       d.conts_doc, d.conta_doc, d.magazie_sursa, d.com_int, d.loc, d.comisionar, d.data_scadenta,
       (f.data_doc_fin - d.data_scadenta) AS nr_zile_intarziere, t.urm_incasare, t.urm_plata,
       l.data_incep_f, l.data_sf_f,
       d.conts_doc AS conts_doc_com, d.conta_doc AS conta_doc_com, fd.conts_doc AS conts_doc_fin,
       fd.conta_doc AS conta_doc_fin, l.data_incep, l.data_sf,
       -- the payment's value once: on its settlement of the first commercial
       -- document it settles, 0 on the others (a sum counts each payment once)
       (CASE WHEN NOT EXISTS (SELECT 1 FROM doc_fin_activ g
                               WHERE g.data_doc_fin = f.data_doc_fin AND g.tip_doc_fin = f.tip_doc_fin
                                 AND g.nr_doc_fin = f.nr_doc_fin
                                 AND (g.data_doc_com, g.tip_doc_com, g.nr_doc_com) < (f.data_doc_com, f.tip_doc_com, f.nr_doc_com))
             THEN fd.val_mon ELSE 0 END)::numeric(18, 2) AS val_fin_unic
  FROM doc_fin_activ f
  JOIN l ON f.data_doc_fin BETWEEN l.data_incep_f AND l.data_sf_f
  JOIN doc d ON d.data_doc = f.data_doc_com AND d.tip_doc = f.tip_doc_com AND d.nr_doc = f.nr_doc_com
  JOIN tip_doc t ON t.tip_doc = d.tip_doc
  LEFT JOIN doc fd ON fd.data_doc = f.data_doc_fin AND fd.tip_doc = f.tip_doc_fin AND fd.nr_doc = f.nr_doc_fin
  LEFT JOIN partener p ON p.partener = d.partener;

-- The goods part of a collected amount (the document's lines without VAT
-- against its value) and the agent's commission rate (emitent).
CREATE OR REPLACE VIEW view_inc_pl_per_comis AS
WITH poz AS (SELECT data_doc, tip_doc, nr_doc, sum(cant * pret) AS val_marfa FROM doc_poz GROUP BY data_doc, tip_doc, nr_doc)
SELECT v.*,
       -- each part's share rounded as the difference of the rounded shares
       -- of what the document had collected before and after it: the parts
       -- of a document sum to the rounded share of what was collected, and
       -- the last part of a whole collection takes the remainder
       round((pr.inainte + v.val_com) * r.cota, 2) - round(pr.inainte * r.cota, 2) AS val_mon_marfa,
       coalesce(e.proc_comisionar, 0) AS proc_comis
  FROM view_inc_pl_per v
  LEFT JOIN poz ON poz.data_doc = v.data_doc_com AND poz.tip_doc = v.tip_doc_com AND poz.nr_doc = v.nr_doc_com
 CROSS JOIN LATERAL (SELECT coalesce(poz.val_marfa / nullif(v.val_mon, 0), 1) AS cota) r
 CROSS JOIN LATERAL (SELECT coalesce(sum(g.val_com), 0) AS inainte FROM doc_fin_activ g
                      WHERE g.data_doc_com = v.data_doc_com AND g.tip_doc_com = v.tip_doc_com AND g.nr_doc_com = v.nr_doc_com
                        AND (g.data_doc_fin, g.tip_doc_fin, g.nr_doc_fin) < (v.data_doc_fin, v.tip_doc_fin, v.nr_doc_fin)) pr
  LEFT JOIN emitent e ON e.emitent = v.comisionar;

-- The tourism settlements, read from the documents: the lines of supplier
-- invoices (types that are paid: expenses, on the line's account conts) and
-- of customer invoices (types that are collected: revenues, on the line's
-- revenue account conts_venit) that name an internal order. A trip's costs
-- and revenues are deferred (471, 472) until the order's service ends
-- (com_int.data_sf); goods received or delivered and not yet invoiced stay on
-- 408 / 418 until an invoice names the receipt as its base document.

-- Every order line of the documents, without a period.
CREATE OR REPLACE VIEW view_decont_turism1 AS
SELECT p.com_int, o.den_comanda, o.gr_com_int, p.activitate, p.lot,
       CASE WHEN t.urm_plata THEN p.conts ELSE p.conts_venit END::varchar(7) AS conts,
       CASE WHEN t.urm_plata THEN p.conta ELSE p.conta_venit END::varchar(25) AS conta,
       CASE WHEN t.urm_plata THEN 'Cheltuieli' ELSE 'Venituri' END::varchar(10) AS chelt_ven,
       d.data_doc, d.tip_doc, d.nr_doc, p.scv, d.partener,
       coalesce(p.detaliu_articol, p.articol, d.reprezentind)::varchar(250) AS explicatie,
       d.moneda, coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS curs,
       coalesce(p.val_mon, p.cant * p.pret)::numeric(18, 2) AS valoare_mon,
       round(coalesce(p.val_mon, p.cant * p.pret) * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2) AS valoare_lei,
       CASE WHEN t.urm_plata THEN round(coalesce(p.val_mon, p.cant * p.pret) * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2) ELSE 0 END
           AS cheltuieli_doc,
       CASE WHEN t.urm_incasare THEN round(coalesce(p.val_mon, p.cant * p.pret) * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2) ELSE 0 END
           AS venituri_doc,
       CASE WHEN t.urm_plata THEN coalesce(p.val_mon, p.cant * p.pret) ELSE 0 END::numeric(18, 2) AS cheltuieli_doc_mon,
       CASE WHEN t.urm_incasare THEN coalesce(p.val_mon, p.cant * p.pret) ELSE 0 END::numeric(18, 2) AS venituri_doc_mon,
       (CASE WHEN t.urm_incasare THEN 1 ELSE -1 END * round(coalesce(p.val_mon, p.cant * p.pret) * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2))
           AS profit_doc,
       coalesce(p.tip_tratare_tva, 'Normal')::varchar(10) AS grup_tip_tva,
       coalesce(o.gr_com_int, 'Fara grupa')::varchar(50) AS grup_detaliu,
       p.loc, p.val_furn_previz, p.comision_furnizor,
       o.data_incep AS data_incep_comanda, o.data_sf AS data_sf_comanda, o.data_confirmare_decont
  FROM doc d
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_plata OR t.urm_incasare)
  JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
  LEFT JOIN com_int o ON o.com_int = p.com_int
 WHERE p.com_int IS NOT NULL AND d.data_anulare IS NULL;

-- The order lines of the period (data_incep .. data_sf).
CREATE OR REPLACE VIEW view_decont_turism AS
SELECT v.*, l.data_incep, l.data_sf
  FROM view_decont_turism1 v
  JOIN data_list_curent l ON v.data_doc BETWEEN l.data_incep AND l.data_sf;

-- The check of the settlements: every line of the period with what is wrong
-- with its order in the period (costs without revenue, revenue without
-- costs, a loss), null when nothing is.
CREATE OR REPLACE VIEW view_verif_decont_turism AS
WITH o AS (
    SELECT com_int, sum(cheltuieli_doc) AS ch, sum(venituri_doc) AS ven FROM view_decont_turism GROUP BY com_int)
SELECT v.*,
       CASE WHEN o.ven = 0 THEN 'Comanda fara venituri'
            WHEN o.ch = 0 THEN 'Comanda fara cheltuieli'
            WHEN o.ven < o.ch THEN 'Comanda cu pierdere'
       END::varchar(50) AS eroare
  FROM view_decont_turism v JOIN o ON o.com_int = v.com_int;

-- The special scheme of travel agencies: the margin of the lines whose VAT
-- is included, and the VAT the margin holds at the standard rate in force
-- on the document's day (r / (100 + r) of it). The VAT is due on the margin
-- of each order: a line's VAT is its share of the order's margin VAT in the
-- period (the VAT of the order's margin up to and with the line less that
-- up to the line before it), so the lines of an order add up to the VAT of
-- its margin, to the cent.
CREATE OR REPLACE VIEW view_decont_turism_tva_inclus AS
SELECT x.tip_decont, x.com_int, x.data_doc, x.tip_doc, x.nr_doc, x.partener, x.venituri_doc, x.cheltuieli_doc, x.marja,
       (round(x.marja_cumulata * x.cota / (100 + x.cota), 2)
        - round((x.marja_cumulata - x.marja) * x.cota / (100 + x.cota), 2)) AS tva_marja,
       x.data_incep, x.data_sf
  FROM (SELECT 'Regim special agentii de turism'::varchar(50) AS tip_decont, v.com_int, v.data_doc, v.tip_doc,
               v.nr_doc, v.partener, v.venituri_doc, v.cheltuieli_doc, (v.venituri_doc - v.cheltuieli_doc) AS marja,
               c.cota,
               sum(v.venituri_doc - v.cheltuieli_doc)
                   OVER (PARTITION BY v.com_int, c.cota ORDER BY v.data_doc, v.tip_doc, v.nr_doc, v.scv
                         ROWS UNBOUNDED PRECEDING) AS marja_cumulata,
               v.data_incep, v.data_sf
          FROM view_decont_turism v
         CROSS JOIN LATERAL (
               SELECT coalesce((SELECT k.proc_tva FROM cota_tva k
                                 WHERE k.categorie_tva = 'mare' AND k.data_valabilitate <= v.data_doc
                                 ORDER BY k.data_valabilitate DESC LIMIT 1), 19)::numeric AS cota) c
         WHERE v.grup_tip_tva = 'TVAInclus') x;

-- Tickets sold (activity 'TK'): sale, supplier cost and commission per line.
CREATE OR REPLACE VIEW view_decont_tk AS
SELECT v.activitate, v.lot, v.com_int, v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.partener,
       v.data_confirmare_decont, v.venituri_doc AS valoare_vanzare_lei,
       round(coalesce(v.val_furn_previz, 0) * v.curs, 2) AS valoare_cost_lei,
       coalesce(v.comision_furnizor, 0)::numeric(18, 2) AS comision_lei
  FROM view_decont_turism1 v
 WHERE v.chelt_ven = 'Venituri' AND v.activitate = 'TK';

-- The year's figures per order group and activity over the period.
-- nr_comenzi counts the orders of the row; an order of several activities
-- is in several rows, so the orders of a year (nr_comenzi_an) and of the
-- period (nr_comenzi_per) are counted apart, each order once.
CREATE OR REPLACE VIEW view_reporting_turism_ani_grupe_activitati AS
WITH v AS MATERIALIZED (SELECT * FROM view_decont_turism),
g AS (
    SELECT extract(year FROM v.data_doc)::integer AS an, coalesce(v.gr_com_int, 'Fara grupa')::varchar(50) AS gr_com_int,
           coalesce(v.activitate, 'Fara activitate')::varchar(50) AS activitate,
           count(DISTINCT v.com_int) AS nr_comenzi, sum(v.venituri_doc) AS venituri_lei,
           sum(v.cheltuieli_doc) AS cheltuieli_lei, sum(v.profit_doc) AS profit_lei,
           min(v.data_incep) AS data_incep, min(v.data_sf) AS data_sf
      FROM v GROUP BY 1, 2, 3),
a AS (SELECT extract(year FROM v.data_doc)::integer AS an, count(DISTINCT v.com_int) AS nr_comenzi_an FROM v GROUP BY 1)
SELECT g.an, row_number() OVER (PARTITION BY g.an ORDER BY g.gr_com_int, g.activitate)::integer AS scv,
       g.gr_com_int, g.activitate, g.nr_comenzi, g.venituri_lei, g.cheltuieli_lei, g.profit_lei, g.data_incep, g.data_sf,
       a.nr_comenzi_an, (SELECT count(DISTINCT v.com_int) FROM v) AS nr_comenzi_per
  FROM g JOIN a ON a.an = g.an;

-- Deferred costs (471) and revenues (472) at data_sf: the lines of
-- documents issued by then whose order's service has not ended by then.
CREATE OR REPLACE VIEW view_sold_471_472 AS
SELECT v.conts, v.conta, v.com_int, v.com_int AS com_int_bilet, v.loc, o.com_int_sup, v.gr_com_int,
       v.data_doc, v.tip_doc, v.nr_doc, v.partener, v.data_incep_comanda, v.data_sf_comanda,
       sum(CASE WHEN v.conts = '471' THEN v.valoare_mon END)::numeric(18, 2) AS valoare471,
       sum(CASE WHEN v.conts = '471' THEN v.valoare_lei END)::numeric(18, 2) AS valoare471_lei,
       sum(CASE WHEN v.conts = '472' THEN v.valoare_mon END)::numeric(18, 2) AS valoare472,
       sum(CASE WHEN v.conts = '472' THEN v.valoare_lei END)::numeric(18, 2) AS valoare472_lei,
       sum(round(coalesce(v.val_furn_previz, 0) * v.curs, 2))::numeric(18, 2) AS val_furn_previz_lei,
       max(v.moneda)::varchar(3) AS mon_furn,
       (coalesce(sum(CASE WHEN v.conts = '472' THEN v.valoare_lei END), 0)
        - coalesce(sum(CASE WHEN v.conts = '471' THEN v.valoare_lei END), 0))::numeric(18, 2) AS profit,
       l.data_sf
  FROM view_decont_turism1 v
  JOIN data_list_curent l ON v.data_doc <= l.data_sf AND (v.data_sf_comanda IS NULL OR v.data_sf_comanda > l.data_sf)
  LEFT JOIN com_int o ON o.com_int = v.com_int
 WHERE v.conts IN ('471', '472')
 GROUP BY v.conts, v.conta, v.com_int, v.loc, o.com_int_sup, v.gr_com_int, v.data_doc, v.tip_doc, v.nr_doc,
          v.partener, v.data_incep_comanda, v.data_sf_comanda, l.data_sf;

-- Goods received (408) or delivered (418) and not invoiced at data_sf: the
-- lines of the documents issued by then that no invoice issued by then
-- names as its base document. valoare408 / valoare418 are in the
-- document's currency (moneda), the ..._lei columns in lei.
CREATE OR REPLACE VIEW view_sold_408_418 AS
SELECT v.conts, v.conta, v.com_int AS com_int_bilet, v.loc, o.com_int_sup, v.data_doc, v.tip_doc, v.nr_doc,
       v.partener, v.data_incep_comanda, v.data_sf_comanda,
       sum(CASE WHEN v.conts = '408' THEN v.valoare_mon END)::numeric(18, 2) AS valoare408,
       sum(CASE WHEN v.conts = '408' THEN v.valoare_lei END)::numeric(18, 2) AS valoare408_lei,
       sum(CASE WHEN v.conts = '418' THEN v.valoare_mon END)::numeric(18, 2) AS valoare418,
       sum(CASE WHEN v.conts = '418' THEN v.valoare_lei END)::numeric(18, 2) AS valoare418_lei,
       l.data_sf, v.moneda
  FROM view_decont_turism1 v
  JOIN data_list_curent l ON v.data_doc <= l.data_sf
  LEFT JOIN com_int o ON o.com_int = v.com_int
 WHERE v.conts IN ('408', '418')
   AND NOT EXISTS (SELECT 1 FROM doc f
                    WHERE f.data_doc_baza = v.data_doc AND f.nr_doc_baza = v.nr_doc AND f.data_doc <= l.data_sf
                      AND f.data_anulare IS NULL)
 GROUP BY v.conts, v.conta, v.com_int, v.loc, o.com_int_sup, v.data_doc, v.tip_doc, v.nr_doc, v.partener,
          v.data_incep_comanda, v.data_sf_comanda, l.data_sf, v.moneda;

-- The deferred costs and revenues over the balance period (data_incep_bal ..
-- data_sf_bal) per account, partner and document: the balance at data_sf
-- (the day before the period), the lines deferred within the period, the
-- amounts released when their order's service ended within it, and the
-- balance at the end; 471 is a debit balance, 472 a credit balance.
CREATE OR REPLACE VIEW view_balanta_ch_ven_anticipate AS
WITH l AS (SELECT data_sf, data_incep_bal, data_sf_bal FROM data_list_curent LIMIT 1),
r AS (
    SELECT v.conts, v.conta, v.partener, v.com_int, v.data_doc, v.tip_doc, v.nr_doc,
           sum(CASE WHEN v.data_doc <= l.data_sf AND (v.data_sf_comanda IS NULL OR v.data_sf_comanda > l.data_sf)
                    THEN v.valoare_lei ELSE 0 END) AS sold_init,
           sum(CASE WHEN v.data_doc BETWEEN l.data_incep_bal AND l.data_sf_bal THEN v.valoare_lei ELSE 0 END) AS intrari,
           sum(CASE WHEN v.data_doc <= l.data_sf_bal AND v.data_sf_comanda BETWEEN l.data_incep_bal AND l.data_sf_bal
                     AND v.data_sf_comanda > l.data_sf
                    THEN v.valoare_lei ELSE 0 END) AS reluari
      FROM view_decont_turism1 v CROSS JOIN l
     WHERE v.conts IN ('471', '472') AND v.data_doc <= l.data_sf_bal
     GROUP BY 1, 2, 3, 4, 5, 6, 7)
SELECT r.conts, r.conta, r.partener, r.com_int, r.data_doc, r.tip_doc, r.nr_doc,
       r.sold_init::numeric(18, 2) AS sold_init_lei,
       (CASE WHEN r.conts = '471' THEN r.intrari ELSE r.reluari END)::numeric(18, 2) AS rulaj_db_lei,
       (CASE WHEN r.conts = '471' THEN r.reluari ELSE r.intrari END)::numeric(18, 2) AS rulaj_cr_lei,
       (r.sold_init + r.intrari - r.reluari)::numeric(18, 2) AS sold_final_lei,
       l.data_sf, l.data_incep_bal, l.data_sf_bal
  FROM r CROSS JOIN l
 WHERE r.sold_init <> 0 OR r.intrari <> 0 OR r.reluari <> 0;

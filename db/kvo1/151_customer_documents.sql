-- Documents issued to customers in the period data_incep .. data_sf of
-- data_list: invoices with the financial documents that collected them,
-- subcontracting documents and their payments, delivery notes, the markup of
-- the sold lines and the sales lines per income account.

-- A cancelled document keeps its row with the cancellation date
-- (data_anulare, 090_receivables.sql) and counts nowhere.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS magazie_dest varchar(5);
-- The invoice a delivery note was invoiced on (none: not invoiced yet).
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_doc_factura date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS tip_doc_factura varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS nr_doc_factura varchar(15);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_scazut_total_stoc boolean NOT NULL DEFAULT false;
-- Subcontracting documents (invoiced work done for a customer by others).
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS da_nu_subcontractare boolean NOT NULL DEFAULT false;
-- The line's income account and its input (cost) price, in lei.
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts_venit varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta_venit varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS pret_intrare numeric(18, 5);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts_stoc varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta_stoc varchar(25);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_amanunt numeric(18, 5);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_vanz_lei numeric(18, 5);
-- A subsidised sale line; the discount applied and the price the line
-- should have had.
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS da_nu_subventie boolean NOT NULL DEFAULT false;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS proc_discount_aplicat numeric(9, 4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS pret_corect numeric(18, 5);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS transport_mijloc varchar(25);
-- The usual supplier of an article and the tax rate on its markup.
ALTER TABLE articol ADD COLUMN IF NOT EXISTS furnizor varchar(100);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS proc_impozitare_adaos numeric(9, 4) NOT NULL DEFAULT 0;

-- Partners' work points (delivery addresses).
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS adresa_punct_lucru varchar(100);

-- Philatelic prices: per philatelic year and article, the year's retail
-- price and, from data_aplicare_pret on, a new one.
CREATE TABLE IF NOT EXISTS pulmet_preturi_filatelice (
    an_filatelic              varchar(4)   NOT NULL,
    articol                   varchar(100) NOT NULL,
    pret_amanunt_an_filatelic numeric(18, 5),
    data_aplicare_pret        date,
    pret_amanunt_nou          numeric(18, 5),
    PRIMARY KEY (an_filatelic, articol)
);

-- Collectable documents of the period with each financial document that
-- collected them (one row per invoice and collection; an invoice without a
-- collection once, with empty financial columns). rest_mon_com: what is
-- still open after every collection recorded. val_fact: the invoice's value
-- on its first row only, so that a sum counts each invoice once however many
-- collections settled it.
CREATE OR REPLACE VIEW view_doc_com_doc_fin AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1),
tot AS (SELECT data_doc_com, tip_doc_com, nr_doc_com, sum(val_com) AS val_inc
          FROM doc_fin_net GROUP BY data_doc_com, tip_doc_com, nr_doc_com)
SELECT d.partener, o_moneda(d.moneda)::varchar(3) AS moneda, d.data_doc, d.tip_doc, d.nr_doc, t.urm_incasare, d.val_mon,
       d.val_mon - coalesce(tot.val_inc, 0) AS rest_mon_com,
       f.tip_doc_fin, f.nr_doc_fin, f.data_doc_fin, f.val_com, fd.val_mon AS val_fin,
       CASE WHEN fd.tip_doc IS NOT NULL THEN o_moneda(fd.moneda) END::varchar(3) AS moneda_fin,
       l.data_incep, l.data_sf, d.conts_doc, d.conta_doc,
       CASE WHEN row_number() OVER (PARTITION BY d.data_doc, d.tip_doc, d.nr_doc
                                    ORDER BY f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin) = 1
            THEN d.val_mon ELSE 0 END AS val_fact
  FROM doc d
  JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata)
  LEFT JOIN tot ON tot.data_doc_com = d.data_doc AND tot.tip_doc_com = d.tip_doc AND tot.nr_doc_com = d.nr_doc
  LEFT JOIN doc_fin_activ f ON f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc AND f.nr_doc_com = d.nr_doc
  LEFT JOIN doc fd ON fd.data_doc = f.data_doc_fin AND fd.tip_doc = f.tip_doc_fin AND fd.nr_doc = f.nr_doc_fin
 WHERE d.data_anulare IS NULL;

-- Subcontracting documents of the period: goods value (lines), VAT, total,
-- the subcontracted value (the lines without VAT).
CREATE OR REPLACE VIEW view_subcontractari_emise AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1),
poz AS (SELECT data_doc, tip_doc, nr_doc, sum(cant * pret) AS val_marfa FROM doc_poz GROUP BY data_doc, tip_doc, nr_doc)
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.gr_doc, d.conts_doc, d.conta_doc, o_moneda(d.moneda)::varchar(3) AS moneda,
       round(coalesce(p.val_marfa, d.val_mon), 2) AS val_marfa,
       d.val_mon - round(coalesce(p.val_marfa, d.val_mon), 2) AS val_mon_tva,
       d.val_mon, round(coalesce(p.val_marfa, d.val_mon), 2) AS val_subc, l.data_incep, l.data_sf
  FROM doc d
  JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.da_nu_subcontractare
  LEFT JOIN poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
 WHERE d.data_anulare IS NULL;

-- Payments received on subcontracting documents, by the date of the
-- financial document in data_incep_f .. data_sf_f.
CREATE OR REPLACE VIEW view_subcontractari_plati AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com, f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
       fd.val_mon::double precision AS val_fin, (f.val_com_gar <> 0) AS da_nu_garantie,
       f.val_com::numeric(18, 2) AS val, f.val_com_gar::numeric(18, 2) AS val_gar,
       d.conts_doc, d.conta_doc, d.partener,
       greatest(f.data_doc_fin, f.data_doc_com) AS data_repartizare, l.data_incep_f AS data_incep, l.data_sf_f AS data_sf,
       o_moneda(d.moneda)::varchar(3) AS moneda
  FROM doc_fin_activ f
  JOIN l ON f.data_doc_fin BETWEEN l.data_incep_f AND l.data_sf_f
  JOIN doc d ON d.data_doc = f.data_doc_com AND d.tip_doc = f.tip_doc_com AND d.nr_doc = f.nr_doc_com
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.da_nu_subcontractare
  LEFT JOIN doc fd ON fd.data_doc = f.data_doc_fin AND fd.tip_doc = f.tip_doc_fin AND fd.nr_doc = f.nr_doc_fin;

-- Subcontracting documents issued up to data_sf_f that are not wholly paid
-- at data_sf_f: the rest, with each payment of data_incep_f .. data_sf_f (a
-- document without one once, with empty payment columns).
CREATE OR REPLACE VIEW view_subcontractari_rest_plata AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1),
tot AS (SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com, sum(f.val_com) AS platit
          FROM doc_fin_net f JOIN l ON f.data_doc_fin <= l.data_sf_f
         GROUP BY f.data_doc_com, f.tip_doc_com, f.nr_doc_com)
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.conts_doc, d.conta_doc, d.partener,
       (d.val_mon - coalesce(tot.platit, 0))::double precision AS rest_plata,
       fd.val_mon::double precision AS val_fin, f.val_com::numeric(12, 6) AS val, f.val_com_gar::numeric(10, 5) AS val_gar,
       f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, o_moneda(d.moneda)::varchar(3) AS moneda
  FROM doc d
  JOIN l ON d.data_doc <= l.data_sf_f
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.da_nu_subcontractare
  LEFT JOIN tot ON tot.data_doc_com = d.data_doc AND tot.tip_doc_com = d.tip_doc AND tot.nr_doc_com = d.nr_doc
  LEFT JOIN doc_fin_activ f ON f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc AND f.nr_doc_com = d.nr_doc
                     AND f.data_doc_fin BETWEEN l.data_incep_f AND l.data_sf_f
  LEFT JOIN doc fd ON fd.data_doc = f.data_doc_fin AND fd.tip_doc = f.tip_doc_fin AND fd.nr_doc = f.nr_doc_fin
 WHERE d.data_anulare IS NULL AND d.val_mon - coalesce(tot.platit, 0) <> 0;

-- Lines of the delivery notes ('AVZ_C') of the period, not cancelled, with
-- the invoice they were invoiced on (tip_doc_factura null: not invoiced).
CREATE OR REPLACE VIEW view_avize AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, p.gr_partener, d.partener_punct_lucru, d.loc,
       d.magazie_sursa, d.magazie_dest, d.eu_punct_lucru, dp.scv, dp.articol, a.um, dp.cant, dp.pret,
       round(dp.cant * dp.pret, 2) AS valoare, round(dp.cant * dp.pret * (1 + dp.proc_tva / 100), 2) AS valoarecutva,
       d.data_doc_factura, d.tip_doc_factura, d.nr_doc_factura, l.data_incep, l.data_sf,
       o_moneda(d.moneda) AS moneda
  FROM doc d
  JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
  JOIN doc_poz dp ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
  LEFT JOIN articol a ON a.articol = dp.articol
  LEFT JOIN partener p ON p.partener = d.partener
 WHERE d.tip_doc = 'AVZ_C' AND d.data_anulare IS NULL;

-- The markup of every line sold (collectable documents of the period): the
-- sale in lei at the document's rate against the line's input value, and
-- the tax on the markup at the article's rate. A line without an input price
-- has no input value (null), one at price 0 an input value of 0.
CREATE OR REPLACE VIEW view_adaos_sum_art AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1),
s AS (
    SELECT d.magazie_sursa, d.data_doc, d.tip_doc, d.nr_doc, dp.scv, dp.articol, a.grupa_articol, a.furnizor,
           d.partener, p.tip_dealer, p.gr_partener, dp.conts_stoc AS conts_intrare, dp.conta_stoc AS conta_intrare,
           a.proc_impozitare_adaos, dp.cant,
           round(dp.cant * dp.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2) AS val_vanzare_lei,
           round(dp.cant * dp.pret_intrare, 2) AS val_stoc_pret_intrare_lei, l.data_incep, l.data_sf
      FROM doc d
      JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
      JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.urm_incasare
      JOIN doc_poz dp ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
      LEFT JOIN articol a ON a.articol = dp.articol
      LEFT JOIN partener p ON p.partener = d.partener
     WHERE d.data_anulare IS NULL)
SELECT s.*, val_vanzare_lei - coalesce(val_stoc_pret_intrare_lei, 0) AS val_adaos_lei,
       round((val_vanzare_lei - coalesce(val_stoc_pret_intrare_lei, 0)) * proc_impozitare_adaos / 100, 2) AS impozit_adaos,
       val_vanzare_lei AS val_stoc_pret_vinzare_lei, data_incep AS data_incep_list, data_sf AS data_sf_list
  FROM s;

-- Lines of the period's sales and purchase documents with their income
-- account, in lei at the document's rate (value and VAT), with what the
-- sales lists group by (article, partner, agent, place, county, warehouse,
-- transport) and what the purchase lists read (the payment mark, the line's
-- account, the document's order). The line's value and its value in lei are
-- multiplied once per line (x, kept apart by OFFSET 0 so that they are not
-- written back into each column that reads them) and the four amounts are
-- rounded from them: the same products, computed once instead of four times.
CREATE OR REPLACE VIEW view_doc_poz AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT d.data_doc, d.tip_doc, d.nr_doc, dp.scv, dp.articol, d.partener, d.moneda, d.conts_doc, d.conta_doc,
       dp.conts_venit, dp.conta_venit, d.eu_punct_lucru, dp.proc_tva, dp.cant, dp.pret,
       round(x.val_lei, 2) AS val_poz_lei,
       round(x.val_lei * dp.proc_tva / 100, 2) AS val_poz_tva_lei,
       t.urm_incasare, l.data_incep AS data_incep_list, l.data_sf AS data_sf_list,
       a.cod_art, a.grupa_articol, a.pret_vanz_lei, dp.da_nu_subventie, lo.judet, p.localit, p.gr_partener,
       d.comisionar, d.magazie_sursa, d.loc, d.transport_mijloc, d.tip_doc_factura,
       round(x.val, 2) AS val_poz,
       round(x.val_lei * (1 + dp.proc_tva / 100), 2) AS val_poz_tot,
       dp.proc_discount_aplicat, dp.pret_corect,
       t.urm_plata, dp.conts, dp.conta, d.com_int AS com_int_doc
  FROM doc d
  JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata)
  JOIN doc_poz dp ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
  CROSS JOIN LATERAL (SELECT dp.cant * dp.pret AS val,
                             dp.cant * dp.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS val_lei
                      OFFSET 0) x
  LEFT JOIN articol a ON a.articol = dp.articol
  LEFT JOIN partener p ON p.partener = d.partener
  LEFT JOIN localit lo ON lo.localit = p.localit
 WHERE d.data_anulare IS NULL;
CREATE INDEX IF NOT EXISTS doc_data_doc_idx ON doc (data_doc);

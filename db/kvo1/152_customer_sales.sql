-- Sales of the period (data_incep .. data_sf of data_list): the sales lines
-- of the customer lists, the markup converted into a reporting currency,
-- discounts and price deviations; and the customer master lists (bank
-- accounts, contacts, work points, contracts).

ALTER TABLE articol ADD COLUMN IF NOT EXISTS cod_bare varchar(20);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_stocabil boolean NOT NULL DEFAULT true;
-- A contract is closed on data_inchidere.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_inchidere date;

-- The sales lines (customer documents only: view_doc_poz also holds the
-- purchase lines) with the customer's dealer type and fiscal code.
CREATE OR REPLACE VIEW view_doc_poz_cl AS
SELECT v.*, p.tip_dealer, p.cod_cci
  FROM view_doc_poz v
  LEFT JOIN partener p ON p.partener = v.partener
 WHERE v.urm_incasare;

-- The markup of every stock line sold in the period, in lei and in the
-- reporting currency moneda_raportare of data_list: at the rate of the
-- document's date (historical), or at the rate of data_sf_bal when it is
-- set to another day than 1900-01-01 (imposed; data_curs_impus). The
-- national currency under one name ("Lei") however data_list spells it.
-- The markup (val_adaos_lei, val_adaos_mon) is the sale less the input
-- value, a line without an input price counting an input value of 0, in lei
-- and in the reporting currency alike.
CREATE OR REPLACE VIEW view_adaos AS
WITH l AS (SELECT *, CASE WHEN data_sf_bal IS NULL OR data_sf_bal = DATE '1900-01-01' THEN NULL ELSE data_sf_bal END
                     AS data_curs_impus,
                  o_moneda(moneda_raportare) AS moneda_rap
             FROM data_list_curent LIMIT 1),
s AS (
    SELECT d.data_doc, d.tip_doc, d.nr_doc, dp.scv, dp.articol, a.cod_art, a.cod_bare, a.grupa_articol,
           g0.grupa_articol_sup, g1.grupa_articol_sup AS grupa_articol_sup1, g2.grupa_articol_sup AS grupa_articol_sup2,
           g3.grupa_articol_sup AS grupa_articol_sup3, a.grupa_articol AS den_grupa_articol, a.furnizor,
           a.proc_impozitare_adaos, a.da_nu_stocabil, d.partener, d.comisionar, d.loc, d.magazie_sursa,
           d.tip_doc_factura, t.urm_incasare, dp.cant, dp.cant AS cant_stoc,
           round(dp.cant * dp.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2) AS val_stoc_pret_vinzare_lei,
           round(dp.cant * dp.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) * (1 + dp.proc_tva / 100), 2)
               AS val_poz_tot_lei,
           round(dp.cant * dp.pret_intrare, 2) AS val_stoc_pret_intrare_lei,
           o_curs_la_data(l.moneda_rap, coalesce(l.data_curs_impus, d.data_doc)) AS curs_rap,
           l.data_curs_impus, l.moneda_rap AS moneda_raportare, l.data_incep AS data_incep_list, l.data_sf AS data_sf_list
      FROM doc d
      JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
      JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.urm_incasare
      JOIN doc_poz dp ON dp.data_doc = d.data_doc AND dp.tip_doc = d.tip_doc AND dp.nr_doc = d.nr_doc
      LEFT JOIN articol a ON a.articol = dp.articol
      LEFT JOIN grupa_articol g0 ON g0.grupa_articol = a.grupa_articol
      LEFT JOIN grupa_articol g1 ON g1.grupa_articol = g0.grupa_articol_sup
      LEFT JOIN grupa_articol g2 ON g2.grupa_articol = g1.grupa_articol_sup
      LEFT JOIN grupa_articol g3 ON g3.grupa_articol = g2.grupa_articol_sup
     WHERE d.data_anulare IS NULL)
SELECT data_doc, tip_doc, nr_doc, scv, articol, cod_art, cod_bare, grupa_articol, grupa_articol_sup,
       grupa_articol_sup1, grupa_articol_sup2, grupa_articol_sup3, den_grupa_articol, furnizor, proc_impozitare_adaos,
       da_nu_stocabil, partener, comisionar, loc, magazie_sursa, tip_doc_factura, urm_incasare, cant, cant_stoc,
       val_stoc_pret_vinzare_lei, val_stoc_pret_intrare_lei, val_poz_tot_lei,
       val_stoc_pret_vinzare_lei AS val_poz_lei,
       val_stoc_pret_vinzare_lei - coalesce(val_stoc_pret_intrare_lei, 0) AS val_adaos_lei,
       round((val_stoc_pret_vinzare_lei - coalesce(val_stoc_pret_intrare_lei, 0)) * proc_impozitare_adaos / 100, 2)
           AS val_proc_impozitare_adaos,
       round(val_stoc_pret_vinzare_lei / curs_rap, 2) AS val_stoc_pret_vinzare_mon,
       round(val_stoc_pret_intrare_lei / curs_rap, 2) AS val_stoc_pret_intrare_mon,
       data_curs_impus, moneda_raportare, data_incep_list, data_sf_list,
       round(val_stoc_pret_vinzare_lei / curs_rap, 2) - coalesce(round(val_stoc_pret_intrare_lei / curs_rap, 2), 0)
           AS val_adaos_mon
  FROM s;

-- Discounted lines of the period: the value charged, the value at the
-- correct price and the discount between them, all three in lei (the
-- document's rate, as val_poz_lei).
CREATE OR REPLACE VIEW view_doc_poz_rabat AS
SELECT v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.articol, v.partener, v.loc, v.tip_doc_factura, v.cant, v.pret,
       v.proc_discount_aplicat, v.val_poz_lei AS valoare,
       round(v.cant * coalesce(v.pret_corect, v.pret) * r.curs, 2) AS valoarefararabat,
       round(v.cant * coalesce(v.pret_corect, v.pret) * r.curs, 2) - v.val_poz_lei AS rabat,
       v.data_incep_list AS data_incep, v.data_sf_list AS data_sf
  FROM view_doc_poz v
  JOIN doc d ON d.data_doc = v.data_doc AND d.tip_doc = v.tip_doc AND d.nr_doc = v.nr_doc
 CROSS JOIN LATERAL (SELECT coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS curs) r
 WHERE v.urm_incasare AND coalesce(v.proc_discount_aplicat, 0) <> 0;

-- Every sales line of the period with its discount and correct price (the
-- price deviation list picks the deviating ones).
CREATE OR REPLACE VIEW view_doc_poz_abatere AS
SELECT v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.partener, v.articol, v.cant, v.pret, v.pret_corect,
       v.proc_discount_aplicat, v.val_poz_lei, v.data_incep_list, v.data_sf_list
  FROM view_doc_poz v
 WHERE v.urm_incasare;

-- The customer master lists.
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS cod_fiscal_partener_punct_lucru varchar(20);
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS localit_punct_lucru varchar(30);
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS telefon_pl varchar(30);
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS email_adr_pl varchar(100);

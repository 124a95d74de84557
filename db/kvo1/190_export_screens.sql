-- Views and columns read by the Excel-export screens of the new report
-- launcher. Each view reads its period from data_list_curent (the search of the
-- screen writes it there first); a month or year ending on data_sf covers
-- its last day.

-- Group accounts (an account cumulated under another in the group balance)
-- and the document's free text, read by the export screens.
ALTER TABLE conta ADD COLUMN IF NOT EXISTS conts_grup varchar(20);
ALTER TABLE conta ADD COLUMN IF NOT EXISTS conta_grup varchar(20);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS obs_txt text;
-- The article's second alternative unit, its colour and its Intrastat data.
ALTER TABLE articol ADD COLUMN IF NOT EXISTS coef_um_coresp2 numeric(18, 6);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS culoare varchar(50);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS cod_nc varchar(20);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS greutate_neta numeric(18, 4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS tara_origine varchar(3);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_discount boolean NOT NULL DEFAULT false;

-- The medicine catalogue: ATC group and CIM code of an article.
CREATE TABLE IF NOT EXISTS cana_medicamente (
    articol varchar(100) PRIMARY KEY,
    grupa   varchar(20),
    cod_cim varchar(20)
);

-- Stock price of the goods a sale line took: the value of the lots its
-- exits consumed (doc_poz_stoc) over their quantity, per document and article.
CREATE OR REPLACE VIEW view_vanz_scad_stoc_articol AS
SELECT e.data_doc, e.tip_doc, e.nr_doc, e.articol,
       (sum(s.cant * i.pret * coalesce(di.curs, o_curs_la_data(di.moneda, di.data_doc))) / nullif(sum(s.cant), 0))::numeric(18, 5) AS pret_stoc
  FROM doc_poz e
  JOIN doc_poz_stoc s ON s.data_doc_e = e.data_doc AND s.tip_doc_e = e.tip_doc AND s.nr_doc_e = e.nr_doc
                     AND s.scv_e = e.scv
  JOIN doc_poz i ON i.data_doc = s.data_doc_i AND i.tip_doc = s.tip_doc_i AND i.nr_doc = s.nr_doc_i AND i.scv = s.scv_i
  JOIN doc di ON di.data_doc = i.data_doc AND di.tip_doc = i.tip_doc AND di.nr_doc = i.nr_doc
 GROUP BY e.data_doc, e.tip_doc, e.nr_doc, e.articol;

-- The analytic trial balance of data_incep_bal .. data_sf_bal with the
-- subtotals per synthetic account (_s), per class (_c) and in all (_t), and
-- the company's identity.
CREATE OR REPLACE VIEW view_contab_balanta_analitica_totaluri_s_c_t AS
SELECT v.data_incep_bal, v.data_sf_bal, substr(v.conts, 1, 1)::varchar(1) AS clasa, v.conts, s.den_conts,
       v.conta, v.den_conta, v.moneda,
       v.sold_db_init_lei, v.sold_cr_init_lei, v.rulaj_db_lei, v.rulaj_cr_lei,
       v.total_rulaj_db_lei, v.total_rulaj_cr_lei, v.total_sume_db_lei, v.total_sume_cr_lei,
       v.sold_db_lei_recalc, v.sold_cr_lei_recalc,
       sum(v.sold_db_init_lei) OVER ws AS sold_db_init_lei_s, sum(v.sold_cr_init_lei) OVER ws AS sold_cr_init_lei_s,
       sum(v.rulaj_db_lei) OVER ws AS rulaj_db_lei_s, sum(v.rulaj_cr_lei) OVER ws AS rulaj_cr_lei_s,
       sum(v.total_sume_db_lei) OVER ws AS total_sume_db_lei_s, sum(v.total_sume_cr_lei) OVER ws AS total_sume_cr_lei_s,
       sum(v.sold_db_lei_recalc) OVER ws AS sold_db_lei_s, sum(v.sold_cr_lei_recalc) OVER ws AS sold_cr_lei_s,
       sum(v.sold_db_init_lei) OVER wc AS sold_db_init_lei_c, sum(v.sold_cr_init_lei) OVER wc AS sold_cr_init_lei_c,
       sum(v.rulaj_db_lei) OVER wc AS rulaj_db_lei_c, sum(v.rulaj_cr_lei) OVER wc AS rulaj_cr_lei_c,
       sum(v.total_sume_db_lei) OVER wc AS total_sume_db_lei_c, sum(v.total_sume_cr_lei) OVER wc AS total_sume_cr_lei_c,
       sum(v.sold_db_lei_recalc) OVER wc AS sold_db_lei_c, sum(v.sold_cr_lei_recalc) OVER wc AS sold_cr_lei_c,
       sum(v.sold_db_init_lei) OVER () AS sold_db_init_lei_t, sum(v.sold_cr_init_lei) OVER () AS sold_cr_init_lei_t,
       sum(v.rulaj_db_lei) OVER () AS rulaj_db_lei_t, sum(v.rulaj_cr_lei) OVER () AS rulaj_cr_lei_t,
       sum(v.total_sume_db_lei) OVER () AS total_sume_db_lei_t, sum(v.total_sume_cr_lei) OVER () AS total_sume_cr_lei_t,
       sum(v.sold_db_lei_recalc) OVER () AS sold_db_lei_t, sum(v.sold_cr_lei_recalc) OVER () AS sold_cr_lei_t,
       e.cod_cci, e.eu, e.adresa, e.reg_comert_jud, e.reg_comert_nr, e.reg_comert_data
  FROM view_contab_bal_balanta_a_prez_sold v
  LEFT JOIN conts s ON s.conts = v.conts
 CROSS JOIN (SELECT eu, cod_cci, adresa, reg_comert_jud, reg_comert_nr, reg_comert_data FROM eu LIMIT 1) e
WINDOW ws AS (PARTITION BY v.conts), wc AS (PARTITION BY substr(v.conts, 1, 1));


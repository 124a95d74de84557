-- Views and columns read by the Excel-export screens of the new report
-- launcher. Each view reads its period from data_list (the search of the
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
       (sum(s.cant * i.pret * coalesce(di.curs, 1)) / nullif(sum(s.cant), 0))::numeric(18, 5) AS pret_stoc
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

-- Purchases with VAT due at payment: one row per payment of the period
-- (data_incep .. data_sf) and VAT rate of the paid document, with the paid
-- share of its base and VAT.
CREATE OR REPLACE VIEW view_jurnal_cump_plati AS
WITH poz AS (
    SELECT d.data_doc, d.tip_doc, d.nr_doc, d.eu_punct_lucru, d.partener, d.com_int, d.da_nu_tva_la_incasare,
           t.tip_jurnal_cump, p.proc_tva,
           sum(round(p.cant * p.pret * coalesce(d.curs, 1), 2)) AS baza,
           sum(round(round(p.cant * p.pret * coalesce(d.curs, 1), 2) * p.proc_tva / 100, 2)) AS tva
      FROM doc d
      JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.tip_jurnal_cump IS NOT NULL
      JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
     GROUP BY d.data_doc, d.tip_doc, d.nr_doc, d.eu_punct_lucru, d.partener, d.com_int, d.da_nu_tva_la_incasare,
              t.tip_jurnal_cump, p.proc_tva),
total AS (
    SELECT data_doc, tip_doc, nr_doc, sum(baza + tva) AS val_doc FROM poz GROUP BY data_doc, tip_doc, nr_doc)
SELECT poz.eu_punct_lucru, poz.tip_jurnal_cump AS tip_jurnal_c, poz.proc_tva AS gr_proc_tva,
       (CASE WHEN poz.tva = 0 THEN 'Neimpozabil' ELSE 'Deductibil' END)::varchar(30) AS tip_deductibilitate,
       poz.data_doc, poz.tip_doc, poz.nr_doc, poz.partener, pa.cod_cci, poz.com_int, poz.da_nu_tva_la_incasare,
       f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
       total.val_doc::numeric(18, 2) AS val_doc,
       round(f.val_com * coalesce(d.curs, 1), 2)::numeric(18, 2) AS val_platit,
       round(poz.baza * f.val_com * coalesce(d.curs, 1) / nullif(total.val_doc, 0), 2)::numeric(18, 2) AS val_baza_platita,
       round(poz.tva * f.val_com * coalesce(d.curs, 1) / nullif(total.val_doc, 0), 2)::numeric(18, 2) AS val_tva_platita,
       l.data_incep, l.data_sf
  FROM data_list l
  JOIN doc_fin f ON f.data_doc_fin BETWEEN l.data_incep AND l.data_sf
  JOIN poz ON poz.data_doc = f.data_doc_com AND poz.tip_doc = f.tip_doc_com AND poz.nr_doc = f.nr_doc_com
  JOIN total ON total.data_doc = poz.data_doc AND total.tip_doc = poz.tip_doc AND total.nr_doc = poz.nr_doc
  JOIN doc d ON d.data_doc = poz.data_doc AND d.tip_doc = poz.tip_doc AND d.nr_doc = poz.nr_doc
  LEFT JOIN partener pa ON pa.partener = poz.partener;

-- The sales journal of the period (data_incep .. data_sf): invoices and
-- receipts not cancelled, in lei, the VAT buckets of their lines.
CREATE OR REPLACE VIEW view_jurnal_vinz2007 AS
SELECT d.eu_punct_lucru, d.data_doc, d.tip_doc, d.nr_doc, d.partener, pa.cod_cci, pa.tara,
       (sum(x.baza + x.tva))::numeric(18, 2) AS val_doc_cu_tva,
       (sum(x.baza))::numeric(18, 2) AS val_baza,
       (sum(x.tva))::numeric(18, 2) AS val_tva,
       (sum(CASE WHEN x.categorie_tva = 'mare' THEN x.baza ELSE 0 END))::numeric(18, 2) AS val_baza_mare,
       (sum(CASE WHEN x.categorie_tva = 'mare' THEN x.tva ELSE 0 END))::numeric(18, 2) AS val_tva_mare,
       (sum(CASE WHEN x.categorie_tva = 'mica' THEN x.baza ELSE 0 END))::numeric(18, 2) AS val_baza_mica,
       (sum(CASE WHEN x.categorie_tva = 'mica' THEN x.tva ELSE 0 END))::numeric(18, 2) AS val_tva_mica,
       (sum(CASE WHEN x.categorie_tva = 'mai_mica' THEN x.baza ELSE 0 END))::numeric(18, 2) AS val_baza_mai_mica,
       (sum(CASE WHEN x.categorie_tva = 'mai_mica' THEN x.tva ELSE 0 END))::numeric(18, 2) AS val_tva_mai_mica,
       (sum(CASE WHEN x.categorie_tva IS NULL THEN x.baza ELSE 0 END))::numeric(18, 2) AS neimpozabile,
       l.data_incep, l.data_sf
  FROM data_list l
  JOIN doc d ON d.data_doc BETWEEN l.data_incep AND l.data_sf AND d.tip_doc IN ('FactCI', 'B_Casa')
            AND d.data_anulare IS NULL
  JOIN LATERAL (
      SELECT round(p.cant * p.pret * coalesce(d.curs, 1), 2) AS baza,
             round(round(p.cant * p.pret * coalesce(d.curs, 1), 2) * p.proc_tva / 100, 2) AS tva,
             (SELECT ct.categorie_tva FROM cota_tva ct
               WHERE ct.proc_tva = p.proc_tva AND ct.data_valabilitate <= d.data_doc
               ORDER BY ct.data_valabilitate DESC LIMIT 1) AS categorie_tva
        FROM doc_poz p
       WHERE p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc) x ON true
  LEFT JOIN partener pa ON pa.partener = d.partener
 GROUP BY d.eu_punct_lucru, d.data_doc, d.tip_doc, d.nr_doc, d.partener, pa.cod_cci, pa.tara, l.data_incep, l.data_sf;

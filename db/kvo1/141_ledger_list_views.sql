-- Views of the period ledger lists and of the general ledger, over the
-- posting rows (doc_contare) and the stored balances (conta_sold). They read
-- the period from data_list; a period end sent as "the last moment of the
-- month minus one day" is the day before the month's last day, so the views
-- that list whole months (the general ledger) run to the end of the month
-- of their end date.

-- Every posting row seen from each of its two sides: the account, the
-- correspondent account and the amounts on the side's own debit or credit.
CREATE OR REPLACE VIEW view_contab_miscari AS
SELECT c.conts_db AS conts, c.conta_db AS conta, c.conts_cr AS conts_coresp, c.conta_cr AS conta_coresp,
       c.moneda_db AS moneda, c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie,
       c.valoare_db AS rulaj_db, 0.00::numeric(18, 2) AS rulaj_cr,
       c.valoare_lei AS rulaj_db_lei, 0.00::numeric(18, 2) AS rulaj_cr_lei,
       c.jurnal, c.com_int, c.loc, c.gr_chelt_ven_postc, c.activitate, c.partener, c.nr_obiect,
       c.eu_punct_lucru
  FROM doc_contare c
UNION ALL
SELECT c.conts_cr, c.conta_cr, c.conts_db, c.conta_db,
       c.moneda_cr, c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie,
       0.00, c.valoare_cr, 0.00, c.valoare_lei,
       c.jurnal, c.com_int, c.loc, c.gr_chelt_ven_postc, c.activitate, c.partener, c.nr_obiect,
       coalesce(c.eu_punct_lucru_coresp, c.eu_punct_lucru)
  FROM doc_contare c;

-- The balance of every analytic account at the end of pdata (debit minus
-- credit, in the account's currency and in lei): the opening balances of
-- the year and the year's postings up to that day. At the last day of a
-- year the stored opening balances of the next year are that balance.
CREATE OR REPLACE FUNCTION o_contab_sold_la(pdata date)
RETURNS TABLE (conts varchar(7), conta varchar(25), sold numeric(18, 2), sold_lei numeric(18, 2))
LANGUAGE sql STABLE AS $$
WITH p AS (SELECT date_trunc('year', pdata + 1)::date AS ys),
m AS (
    SELECT s.conts, s.conta, s.sold_db - s.sold_cr AS v, s.sold_db_lei - s.sold_cr_lei AS v_lei
      FROM conta_sold s, p WHERE s.data_sold = p.ys - 1
    UNION ALL
    SELECT c.conts_db, c.conta_db, c.valoare_db, c.valoare_lei
      FROM doc_contare c, p WHERE c.data_doc BETWEEN p.ys AND pdata
    UNION ALL
    SELECT c.conts_cr, c.conta_cr, -c.valoare_cr, -c.valoare_lei
      FROM doc_contare c, p WHERE c.data_doc BETWEEN p.ys AND pdata)
SELECT m.conts, m.conta, sum(m.v)::numeric(18, 2), sum(m.v_lei)::numeric(18, 2)
  FROM m GROUP BY m.conts, m.conta
$$;

-- The journal register of the period (data_incep .. data_sf): one row per
-- posting, the amount on both sides.
CREATE OR REPLACE VIEW view_contab_rulaj_per AS
SELECT c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie,
       c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.moneda_db AS moneda, c.valoare_db AS valoare,
       c.valoare_lei AS valoare_db_lei, c.valoare_lei AS valoare_cr_lei,
       c.jurnal, c.com_int, c.loc, c.partener, c.eu_punct_lucru, c.eu_punct_lucru_coresp,
       d.data_incep, d.data_sf
  FROM doc_contare c
  JOIN data_list d ON c.data_doc BETWEEN d.data_incep AND d.data_sf;

-- The analytic account sheets of the balance period (data_incep_bal ..
-- data_sf_bal): per account an opening row (sortare '1', data_sold the day
-- before the period) and the postings (sortare '2'), each with the
-- correspondent account; every row carries the account's final balance.
CREATE OR REPLACE VIEW view_contab_fisa_cont AS
WITH per AS (SELECT data_incep_bal, data_sf_bal FROM data_list LIMIT 1),
si AS (SELECT s.* FROM per CROSS JOIN LATERAL o_contab_sold_la(per.data_incep_bal - 1) s),
mv AS (SELECT m.* FROM view_contab_miscari m JOIN per ON m.data_doc BETWEEN per.data_incep_bal AND per.data_sf_bal),
acc AS (
    SELECT conts, conta FROM si WHERE sold <> 0 OR sold_lei <> 0
    UNION SELECT conts, conta FROM mv),
fin AS (
    SELECT acc.conts, acc.conta,
           coalesce(si.sold, 0) + coalesce(r.db, 0) - coalesce(r.cr, 0) AS net,
           coalesce(si.sold_lei, 0) + coalesce(r.db_lei, 0) - coalesce(r.cr_lei, 0) AS net_lei,
           coalesce(si.sold, 0) AS si, coalesce(si.sold_lei, 0) AS si_lei
      FROM acc
      LEFT JOIN si ON si.conts = acc.conts AND si.conta = acc.conta
      LEFT JOIN (SELECT conts, conta, sum(rulaj_db) db, sum(rulaj_cr) cr, sum(rulaj_db_lei) db_lei, sum(rulaj_cr_lei) cr_lei
                   FROM mv GROUP BY conts, conta) r ON r.conts = acc.conts AND r.conta = acc.conta),
rows AS (
    SELECT f.conts, f.conta, '1'::varchar(1) AS sortare, per.data_incep_bal - 1 AS data_sold,
           NULL::date AS data_doc, NULL::varchar(7) AS tip_doc, NULL::varchar(15) AS nr_doc, NULL::integer AS scv,
           'Sold initial'::varchar(250) AS explicatie, NULL::varchar(7) AS conts_coresp, NULL::varchar(25) AS conta_coresp,
           greatest(f.si, 0) AS sold_db, greatest(-f.si, 0) AS sold_cr,
           greatest(f.si_lei, 0) AS sold_db_lei, greatest(-f.si_lei, 0) AS sold_cr_lei,
           NULL::numeric AS valoare_db, NULL::numeric AS valoare_db_lei, NULL::numeric AS valoare_cr,
           NULL::numeric AS valoare_cr_lei,
           extract(year FROM per.data_incep_bal - 1)::integer AS an, extract(month FROM per.data_incep_bal - 1)::integer AS luna
      FROM fin f CROSS JOIN per
    UNION ALL
    SELECT m.conts, m.conta, '2', NULL, m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.explicatie, m.conts_coresp, m.conta_coresp,
           NULL, NULL, NULL, NULL,
           nullif(m.rulaj_db, 0), nullif(m.rulaj_db_lei, 0), nullif(m.rulaj_cr, 0), nullif(m.rulaj_cr_lei, 0),
           extract(year FROM m.data_doc)::integer, extract(month FROM m.data_doc)::integer
      FROM mv m)
SELECT r.conts, r.conta, (r.conts || ' ' || r.conta)::varchar(33) AS cont_analitic, a.den_conta,
       coalesce(a.moneda, 'Lei')::varchar(3) AS moneda, r.sortare, r.data_sold, r.an, r.luna,
       r.data_doc, r.tip_doc, r.nr_doc, r.scv, r.explicatie, r.conts_coresp, r.conta_coresp,
       r.sold_db::numeric(18, 2) AS sold_db, r.sold_cr::numeric(18, 2) AS sold_cr,
       r.sold_db_lei::numeric(18, 2) AS sold_db_lei, r.sold_cr_lei::numeric(18, 2) AS sold_cr_lei,
       r.valoare_db::numeric(18, 2) AS valoare_db, r.valoare_db_lei::numeric(18, 2) AS valoare_db_lei,
       r.valoare_cr::numeric(18, 2) AS valoare_cr, r.valoare_cr_lei::numeric(18, 2) AS valoare_cr_lei,
       greatest(f.net_lei, 0)::numeric(18, 2) AS sold_final_db_lei,
       greatest(-f.net_lei, 0)::numeric(18, 2) AS sold_final_cr_lei,
       greatest(f.net, 0)::numeric(18, 2) AS sold_final_db,
       greatest(-f.net, 0)::numeric(18, 2) AS sold_final_cr,
       per.data_incep_bal, per.data_sf_bal
  FROM rows r
 CROSS JOIN per
  JOIN fin f ON f.conts = r.conts AND f.conta = r.conta
  LEFT JOIN conta a ON a.conts = r.conts AND a.conta = r.conta;

-- The chess-board sheets: the balances on the day before the period
-- (data_incep) and the period's movements by correspondent account.
CREATE OR REPLACE VIEW view_conta_sold_per_incep AS
WITH per AS (SELECT data_incep, data_sf FROM data_list LIMIT 1)
SELECT s.conts, s.conta, (s.conts || ' ' || s.conta)::varchar(33) AS cont_analitic, a.den_conta,
       coalesce(a.moneda, 'Lei')::varchar(3) AS moneda,
       greatest(s.sold, 0)::numeric(18, 2) AS sold_db, greatest(-s.sold, 0)::numeric(18, 2) AS sold_cr,
       greatest(s.sold_lei, 0)::numeric(18, 2) AS sold_db_lei, greatest(-s.sold_lei, 0)::numeric(18, 2) AS sold_cr_lei,
       per.data_incep, per.data_sf
  FROM per CROSS JOIN LATERAL o_contab_sold_la(per.data_incep - 1) s
  LEFT JOIN conta a ON a.conts = s.conts AND a.conta = s.conta
 WHERE s.sold <> 0 OR s.sold_lei <> 0;

CREATE OR REPLACE VIEW view_conta_rulaj_per AS
SELECT m.conts, m.conta, (m.conts || ' ' || m.conta)::varchar(33) AS cont_analitic, m.moneda,
       m.conts_coresp, m.conta_coresp, m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.explicatie,
       m.rulaj_db, m.rulaj_cr, m.rulaj_db_lei, m.rulaj_cr_lei, m.jurnal, m.com_int, m.loc,
       d.data_incep, d.data_sf
  FROM view_contab_miscari m
  JOIN data_list d ON m.data_doc BETWEEN d.data_incep AND d.data_sf;

-- The same movements with the month of the journal register they belong to.
CREATE OR REPLACE VIEW view_contab_rulaj_reg_per AS
SELECT r.*, date_trunc('month', r.data_doc)::date AS data_reg_jurnal
  FROM view_conta_rulaj_per r;

-- Expenses (class 6, debit minus credit) and revenues (class 7, credit minus
-- debit) per analytic account: of the period (data_incep .. data_sf) and of
-- the comparison period (data_incep_bal .. data_sf_bal).
CREATE OR REPLACE FUNCTION o_contab_ch_ven(pdata_incep date, pdata_sf date)
RETURNS TABLE (chelt_ven varchar(10), conts varchar(7), conta varchar(25), den_conta varchar(100),
               valoare_lei numeric(18, 2))
LANGUAGE sql STABLE AS $$
SELECT CASE WHEN m.conts LIKE '6%' THEN 'Cheltuieli' ELSE 'Venituri' END::varchar(10), m.conts, m.conta, a.den_conta,
       sum(CASE WHEN m.conts LIKE '6%' THEN m.rulaj_db_lei - m.rulaj_cr_lei
                ELSE m.rulaj_cr_lei - m.rulaj_db_lei END)::numeric(18, 2)
  FROM view_contab_miscari m
  LEFT JOIN conta a ON a.conts = m.conts AND a.conta = m.conta
 WHERE (m.conts LIKE '6%' OR m.conts LIKE '7%') AND m.data_doc BETWEEN pdata_incep AND pdata_sf
 GROUP BY 1, m.conts, m.conta, a.den_conta
$$;

CREATE OR REPLACE VIEW view_ch_ven_per AS
SELECT c.* FROM data_list d CROSS JOIN LATERAL o_contab_ch_ven(d.data_incep, d.data_sf) c;

CREATE OR REPLACE VIEW view_ch_ven_per_ant AS
SELECT c.* FROM data_list d CROSS JOIN LATERAL o_contab_ch_ven(d.data_incep_bal, d.data_sf_bal) c;

-- The expense and revenue lines of the period with their order, place,
-- expense group and cost object (the post-calculation reads them).
CREATE OR REPLACE VIEW view_postc_rulaj_det AS
SELECT m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.explicatie,
       CASE WHEN m.conts LIKE '6%' THEN 'Cheltuieli' ELSE 'Venituri' END::varchar(10) AS chelt_ven,
       m.conts, m.conta,
       (CASE WHEN m.conts LIKE '6%' THEN m.rulaj_db_lei - m.rulaj_cr_lei
             ELSE m.rulaj_cr_lei - m.rulaj_db_lei END)::numeric(18, 2) AS valoare_lei,
       m.com_int, m.loc, m.gr_chelt_ven_postc, m.nr_obiect, m.activitate, m.partener,
       d.data_incep, d.data_sf
  FROM view_contab_miscari m
  JOIN data_list d ON m.data_doc BETWEEN d.data_incep AND d.data_sf
 WHERE m.conts LIKE '6%' OR m.conts LIKE '7%';

-- The general ledger from data_incep to the end of the month of data_sf:
-- per synthetic account, month and correspondent synthetic account, with the
-- account's balance on the day before data_incep.
CREATE OR REPLACE VIEW view_contab_carte_mare AS
WITH per AS (SELECT data_incep, o_contab_sf_luna(data_sf) AS data_sf FROM data_list LIMIT 1),
si AS (
    SELECT s.conts, sum(s.sold_lei) AS net
      FROM per CROSS JOIN LATERAL o_contab_sold_la(per.data_incep - 1) s GROUP BY s.conts),
mv AS (
    SELECT m.conts, m.conts_coresp, extract(year FROM m.data_doc)::integer AS an,
           extract(month FROM m.data_doc)::integer AS luna,
           sum(m.rulaj_db_lei) AS db, sum(m.rulaj_cr_lei) AS cr
      FROM view_contab_miscari m JOIN per ON m.data_doc BETWEEN per.data_incep AND per.data_sf
     GROUP BY 1, 2, 3, 4)
SELECT mv.conts, k.den_conts, mv.an, mv.luna, mv.conts_coresp,
       mv.db::numeric(18, 2) AS rulaj_db_lei, mv.cr::numeric(18, 2) AS rulaj_cr_lei,
       greatest(coalesce(si.net, 0), 0)::numeric(18, 2) AS sold_init_db_lei,
       greatest(-coalesce(si.net, 0), 0)::numeric(18, 2) AS sold_init_cr_lei,
       per.data_incep, per.data_sf
  FROM mv CROSS JOIN per
  LEFT JOIN si ON si.conts = mv.conts
  LEFT JOIN conts k ON k.conts = mv.conts;

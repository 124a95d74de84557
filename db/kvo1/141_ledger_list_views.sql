-- Views of the period ledger lists and of the general ledger, over the
-- posting rows (doc_contare) and the stored balances (conta_sold). They read
-- the period from data_list_curent; a period end sent as "the last moment of the
-- month minus one day" is the day before the month's last day, so the views
-- that list whole months (the general ledger) run to the end of the month
-- of their end date.

-- Every posting row seen from each of its two sides: the account, the
-- correspondent account and the amounts on the side's own debit or credit
-- (with the asset the row belongs to, nr_inv).
CREATE OR REPLACE VIEW view_contab_miscari AS
SELECT c.conts_db AS conts, c.conta_db AS conta, c.conts_cr AS conts_coresp, c.conta_cr AS conta_coresp,
       c.moneda_db AS moneda, c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie,
       c.valoare_db AS rulaj_db, 0.00::numeric(18, 2) AS rulaj_cr,
       c.valoare_lei AS rulaj_db_lei, 0.00::numeric(18, 2) AS rulaj_cr_lei,
       c.jurnal, c.com_int, c.loc, c.gr_chelt_ven_postc, c.activitate, c.partener, c.nr_obiect,
       c.eu_punct_lucru, c.nr_inv
  FROM doc_contare c
UNION ALL
SELECT c.conts_cr, c.conta_cr, c.conts_db, c.conta_db,
       c.moneda_cr, c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie,
       0.00, c.valoare_cr, 0.00, c.valoare_lei,
       c.jurnal, c.com_int, c.loc, c.gr_chelt_ven_postc, c.activitate, c.partener, c.nr_obiect,
       coalesce(c.eu_punct_lucru_coresp, c.eu_punct_lucru), c.nr_inv
  FROM doc_contare c;

-- The balance of every analytic account at the end of pdata (debit minus
-- credit, in the account's currency and in lei): the opening balances of
-- the year and the year's postings up to that day. At the last day of a
-- year the stored opening balances of the next year are that balance. The
-- postings are read once, summed by pair of accounts, then by side. It only
-- reads tables: parallel safe, so that a statement naming it (the general
-- ledger's) may still scan the postings with parallel workers.
CREATE OR REPLACE FUNCTION o_contab_sold_la(pdata date)
RETURNS TABLE (conts varchar(7), conta varchar(25), sold numeric(18, 2), sold_lei numeric(18, 2))
LANGUAGE sql STABLE PARALLEL SAFE AS $$
WITH p AS (SELECT date_trunc('year', pdata + 1)::date AS ys),
r AS (
    SELECT c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, sum(c.valoare_db) AS db, sum(c.valoare_cr) AS cr,
           sum(c.valoare_lei) AS lei
      FROM doc_contare c, p WHERE c.data_doc BETWEEN p.ys AND pdata GROUP BY 1, 2, 3, 4),
m AS (
    SELECT s.conts, s.conta, s.sold_db - s.sold_cr AS v, s.sold_db_lei - s.sold_cr_lei AS v_lei
      FROM conta_sold s, p WHERE s.data_sold = p.ys - 1
    UNION ALL
    SELECT r.conts_db, r.conta_db, r.db, r.lei FROM r
    UNION ALL
    SELECT r.conts_cr, r.conta_cr, -r.cr, -r.lei FROM r)
SELECT m.conts, m.conta, sum(m.v)::numeric(18, 2), sum(m.v_lei)::numeric(18, 2)
  FROM m GROUP BY m.conts, m.conta
$$;

-- The journal register of the period (data_incep .. data_sf): one row per
-- posting, the amount on both sides. The period is read once per statement:
-- its columns taken straight from data_list_curent would read the
-- transaction's period setting again for every row listed.
CREATE OR REPLACE VIEW view_contab_rulaj_per AS
WITH d AS MATERIALIZED (SELECT l.data_incep, l.data_sf FROM data_list_curent l)
SELECT c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie,
       c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.moneda_db AS moneda, c.valoare_db AS valoare,
       c.valoare_lei AS valoare_db_lei, c.valoare_lei AS valoare_cr_lei,
       c.jurnal, c.com_int, c.loc, c.partener, c.eu_punct_lucru, c.eu_punct_lucru_coresp,
       d.data_incep, d.data_sf
  FROM doc_contare c
  JOIN d ON c.data_doc BETWEEN d.data_incep AND d.data_sf;

-- The accounts of the analytic sheets of a period: every account with a
-- posting in the period or an opening balance, its name and currency, the
-- opening balance (net0, debit minus credit, the day before the period) and
-- the final balance on each side. The opening balance is the year's stored
-- one, the turnover of the year's whole months before the period
-- (conta_rulaj_luna) and the postings of the period's first month before
-- it; the period's whole months come from conta_rulaj_luna too, the days of
-- its months begun or left unfinished from their postings. A function, so
-- that each run is planned with the period's own dates.
CREATE OR REPLACE FUNCTION o_contab_fisa_cont_conturi(pdata_incep date, pdata_sf date)
RETURNS TABLE (conts varchar(7), conta varchar(25), cont_analitic varchar(33), den_conta varchar(100), moneda varchar(3),
               net0 numeric, net0_lei numeric, fdb_lei numeric(18, 2), fcr_lei numeric(18, 2), fdb numeric(18, 2),
               fcr numeric(18, 2))
LANGUAGE plpgsql STABLE
-- the sums stay in memory, hashed by account
SET work_mem = '64MB'
SET enable_mergejoin = off
-- a few hundred accounts: the sheets hash them and stream the postings
ROWS 200
AS $$
DECLARE
    -- the opening balance's year and the first month of the period
    van date := date_trunc('year', pdata_incep::timestamp)::date;
    vluna date := date_trunc('month', pdata_incep::timestamp)::date;
    -- the whole months of the period: vint .. the month before vsf
    vint date := CASE WHEN pdata_incep = vluna THEN vluna ELSE (vluna + interval '1 month')::date END;
    vsf date := date_trunc('month', (pdata_sf + 1)::timestamp)::date;
BEGIN
    -- planned with the period's own dates on every run
    RETURN QUERY EXECUTE $q$
    -- the postings of the days outside whole months: the first month's days
    -- before the period and those of the period's unfinished months, two
    -- ranges each bounded on both ends in the date index (as one condition
    -- with OR, the scan ran from the first month to the period's end)
    WITH zile AS (
        SELECT c.data_doc, c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.valoare_db, c.valoare_cr, c.valoare_lei
          FROM doc_contare c
         WHERE c.data_doc BETWEEN $4 AND least($5 - 1, greatest($1 - 1, $2))
        UNION ALL
        SELECT c.data_doc, c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.valoare_db, c.valoare_cr, c.valoare_lei
          FROM doc_contare c
         WHERE c.data_doc BETWEEN greatest($5, $6) AND $2),
    -- per account: v0 the opening part, v the period's, n its posting sides
    parti AS (
        SELECT o.conts, o.conta, o.sold_db - o.sold_cr AS v0, o.sold_db_lei - o.sold_cr_lei AS v0_lei,
               NULL::numeric AS v, NULL::numeric AS v_lei, 0::bigint AS n
          FROM conta_sold o WHERE o.data_sold = $3 - 1
        UNION ALL
        SELECT t.conts, t.conta,
               CASE WHEN t.luna < $4 THEN t.rulaj_db - t.rulaj_cr END,
               CASE WHEN t.luna < $4 THEN t.rulaj_db_lei - t.rulaj_cr_lei END,
               CASE WHEN t.luna >= $5 THEN t.rulaj_db - t.rulaj_cr END,
               CASE WHEN t.luna >= $5 THEN t.rulaj_db_lei - t.rulaj_cr_lei END,
               CASE WHEN t.luna >= $5 THEN t.nr_miscari ELSE 0 END
          FROM conta_rulaj_luna t
         WHERE (t.luna >= $3 AND t.luna < $4) OR (t.luna >= $5 AND t.luna < $6)
        UNION ALL
        SELECT z.conts_db, z.conta_db,
               CASE WHEN z.data_doc < $1 THEN z.valoare_db END, CASE WHEN z.data_doc < $1 THEN z.valoare_lei END,
               CASE WHEN z.data_doc >= $1 THEN z.valoare_db END, CASE WHEN z.data_doc >= $1 THEN z.valoare_lei END,
               CASE WHEN z.data_doc >= $1 THEN 1 ELSE 0 END
          FROM zile z
        UNION ALL
        SELECT z.conts_cr, z.conta_cr,
               CASE WHEN z.data_doc < $1 THEN -z.valoare_cr END, CASE WHEN z.data_doc < $1 THEN -z.valoare_lei END,
               CASE WHEN z.data_doc >= $1 THEN -z.valoare_cr END, CASE WHEN z.data_doc >= $1 THEN -z.valoare_lei END,
               CASE WHEN z.data_doc >= $1 THEN 1 ELSE 0 END
          FROM zile z),
    acc AS (
        SELECT p.conts, p.conta, sum(p.v0)::numeric(18, 2) AS sold, sum(p.v0_lei)::numeric(18, 2) AS sold_lei,
               sum(p.v) AS v, sum(p.v_lei) AS v_lei, sum(p.n) AS n
          FROM parti p GROUP BY p.conts, p.conta),
    -- the accounts with a posting in the period or an opening balance
    fin AS (
        SELECT acc.conts, acc.conta, coalesce(acc.sold, 0) AS net0, coalesce(acc.sold_lei, 0) AS net0_lei,
               coalesce(acc.sold, 0) + coalesce(acc.v, 0) AS net, coalesce(acc.sold_lei, 0) + coalesce(acc.v_lei, 0) AS net_lei
          FROM acc WHERE acc.n > 0 OR acc.sold <> 0 OR acc.sold_lei <> 0)
    SELECT f.conts, f.conta, (f.conts || ' ' || f.conta)::varchar(33), a.den_conta,
           coalesce(a.moneda, 'Lei')::varchar(3), f.net0, f.net0_lei,
           greatest(f.net_lei, 0)::numeric(18, 2), greatest(-f.net_lei, 0)::numeric(18, 2),
           greatest(f.net, 0)::numeric(18, 2), greatest(-f.net, 0)::numeric(18, 2)
      FROM fin f LEFT JOIN conta a ON a.conts = f.conts AND a.conta = f.conta$q$
    USING pdata_incep, pdata_sf, van, vluna, vint, vsf;
END
$$;

-- The analytic account sheets of a period: per account an opening row
-- (sortare '1', data_sold the day before the period) and the postings
-- (sortare '2'), each with the correspondent account; every row carries the
-- account's final balance. Plain SQL, so that it is expanded into the query
-- that reads it and its rows go straight to the reader instead of being
-- stored first: the period's postings are read once for their debit side and
-- once for their credit side, each read hashed straight to the few accounts
-- (o_contab_fisa_cont_conturi, worked out once per run); a single read
-- turned into two rows per posting costs more than the second read.
CREATE OR REPLACE FUNCTION o_contab_fisa_cont(pdata_incep date, pdata_sf date)
RETURNS TABLE (conts varchar(7), conta varchar(25), cont_analitic varchar(33), den_conta varchar(100), moneda varchar(3),
               sortare varchar(1), data_sold date, an integer, luna integer, data_doc date, tip_doc varchar(7),
               nr_doc varchar(15), scv integer, explicatie varchar(250), conts_coresp varchar(7),
               conta_coresp varchar(25), sold_db numeric(18, 2), sold_cr numeric(18, 2), sold_db_lei numeric(18, 2),
               sold_cr_lei numeric(18, 2), valoare_db numeric(18, 2), valoare_db_lei numeric(18, 2),
               valoare_cr numeric(18, 2), valoare_cr_lei numeric(18, 2), sold_final_db_lei numeric(18, 2),
               sold_final_cr_lei numeric(18, 2), sold_final_db numeric(18, 2), sold_final_cr numeric(18, 2))
LANGUAGE sql STABLE AS $$
    WITH k AS MATERIALIZED (SELECT * FROM o_contab_fisa_cont_conturi(pdata_incep, pdata_sf))
    SELECT k.conts, k.conta, k.cont_analitic, k.den_conta, k.moneda, '1'::varchar(1), pdata_incep - 1,
           date_part('year', pdata_incep - 1)::integer, date_part('month', pdata_incep - 1)::integer,
           NULL::date, NULL::varchar(7), NULL::varchar(15), NULL::integer, 'Sold initial'::varchar(250),
           NULL::varchar(7), NULL::varchar(25),
           greatest(k.net0, 0)::numeric(18, 2), greatest(-k.net0, 0)::numeric(18, 2),
           greatest(k.net0_lei, 0)::numeric(18, 2), greatest(-k.net0_lei, 0)::numeric(18, 2),
           NULL::numeric(18, 2), NULL::numeric(18, 2), NULL::numeric(18, 2), NULL::numeric(18, 2),
           k.fdb_lei, k.fcr_lei, k.fdb, k.fcr
      FROM k
    UNION ALL
    -- the postings of the period seen from their debit side
    SELECT k.conts, k.conta, k.cont_analitic, k.den_conta, k.moneda, '2', NULL,
           date_part('year', c.data_doc)::integer, date_part('month', c.data_doc)::integer,
           c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie, c.conts_cr, c.conta_cr,
           NULL, NULL, NULL, NULL, nullif(c.valoare_db, 0), nullif(c.valoare_lei, 0), NULL, NULL,
           k.fdb_lei, k.fcr_lei, k.fdb, k.fcr
      FROM doc_contare c
      JOIN k ON k.conts = c.conts_db AND k.conta = c.conta_db
     WHERE c.data_doc BETWEEN pdata_incep AND pdata_sf
    UNION ALL
    -- and from their credit side
    SELECT k.conts, k.conta, k.cont_analitic, k.den_conta, k.moneda, '2', NULL,
           date_part('year', c.data_doc)::integer, date_part('month', c.data_doc)::integer,
           c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie, c.conts_db, c.conta_db,
           NULL, NULL, NULL, NULL, NULL, NULL, nullif(c.valoare_cr, 0), nullif(c.valoare_lei, 0),
           k.fdb_lei, k.fcr_lei, k.fdb, k.fcr
      FROM doc_contare c
      JOIN k ON k.conts = c.conts_cr AND k.conta = c.conta_cr
     WHERE c.data_doc BETWEEN pdata_incep AND pdata_sf
$$;

-- The sheets of the balance period of data_list (data_incep_bal .. data_sf_bal).
-- The period is read once per statement: its columns taken straight from
-- data_list_curent would read the transaction's period setting again for
-- every row listed.
CREATE OR REPLACE VIEW view_contab_fisa_cont AS
WITH d AS MATERIALIZED (SELECT l.data_incep_bal, l.data_sf_bal FROM data_list_curent l)
SELECT f.*, d.data_incep_bal, d.data_sf_bal
  FROM d CROSS JOIN LATERAL o_contab_fisa_cont(d.data_incep_bal, d.data_sf_bal) f;

-- The chess-board sheets: the balances on the day before the period
-- (data_incep) and the period's movements by correspondent account.
CREATE OR REPLACE VIEW view_conta_sold_per_incep AS
WITH per AS (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1)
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
  JOIN data_list_curent d ON m.data_doc BETWEEN d.data_incep AND d.data_sf;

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
SELECT c.* FROM data_list_curent d CROSS JOIN LATERAL o_contab_ch_ven(d.data_incep, d.data_sf) c;

CREATE OR REPLACE VIEW view_ch_ven_per_ant AS
SELECT c.* FROM data_list_curent d CROSS JOIN LATERAL o_contab_ch_ven(d.data_incep_bal, d.data_sf_bal) c;

-- (the expense and revenue lines of the period, view_postc_rulaj_det, are
-- defined with the post-calculation in 180_postcalcul.sql)

-- The general ledger of a period: per synthetic account, month and
-- correspondent synthetic account, with the account's balance on the day
-- before the period. A posting's lei amount is the same on its two sides,
-- so the period's postings are read once, summed per pair of synthetic
-- accounts and day (a cheap hash on the stored columns: no per-posting
-- month arithmetic); each of those few sums then gives its debit side and
-- its credit side, summed by month (a pair booked both ways, or an account
-- against itself, meets in one row). A function, so that each run is
-- planned with the period's own dates (a scan of the date range it covers).
CREATE OR REPLACE FUNCTION o_contab_carte_mare(pdata_incep date, pdata_sf date)
RETURNS TABLE (conts varchar(7), den_conts varchar(100), an integer, luna integer, conts_coresp varchar(7),
               rulaj_db_lei numeric(18, 2), rulaj_cr_lei numeric(18, 2), sold_init_db_lei numeric(18, 2),
               sold_init_cr_lei numeric(18, 2))
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    WITH si AS (SELECT s.conts, sum(s.sold_lei) AS net FROM o_contab_sold_la(pdata_incep - 1) s GROUP BY s.conts),
    -- the postings by pair of synthetic accounts and day
    z AS (
        SELECT c.conts_db, c.conts_cr, c.data_doc, sum(c.valoare_lei) AS v
          FROM doc_contare c WHERE c.data_doc BETWEEN pdata_incep AND pdata_sf GROUP BY 1, 2, 3),
    -- each pair's debit side and credit side, by month
    mv AS (
        SELECT x.conts, x.coresp, date_trunc('month', x.data_doc::timestamp) AS m, sum(x.vdb) AS vdb, sum(x.vcr) AS vcr
          FROM (SELECT z.conts_db AS conts, z.conts_cr AS coresp, z.data_doc, z.v AS vdb, 0::numeric AS vcr FROM z
                UNION ALL
                SELECT z.conts_cr, z.conts_db, z.data_doc, 0::numeric, z.v FROM z) x
         GROUP BY 1, 2, 3)
    SELECT mv.conts, k.den_conts, extract(year FROM mv.m)::integer, extract(month FROM mv.m)::integer, mv.coresp,
           mv.vdb::numeric(18, 2), mv.vcr::numeric(18, 2),
           greatest(coalesce(si.net, 0), 0)::numeric(18, 2), greatest(-coalesce(si.net, 0), 0)::numeric(18, 2)
      FROM mv
      LEFT JOIN si ON si.conts = mv.conts
      LEFT JOIN conts k ON k.conts = mv.conts;
END
$$;

-- The general ledger from data_incep to the end of the month of data_sf.
CREATE OR REPLACE VIEW view_contab_carte_mare AS
SELECT c.*, d.data_incep, o_contab_sf_luna(d.data_sf) AS data_sf
  FROM data_list_curent d CROSS JOIN LATERAL o_contab_carte_mare(d.data_incep, o_contab_sf_luna(d.data_sf)) c;

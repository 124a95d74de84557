-- The trial balance, one definition for the company database and the
-- holding: loaded into every company database (db/kvo1/131_ledger_balances.sql)
-- and into the management database (db/kvo_mgm/130_holding.sql), where the
-- holding runs it with a member's schema of foreign tables first on the
-- search path. The bodies name the company tables (conta_sold, doc_contare,
-- conta, conts) without a schema for that reason; in the management
-- database they are created without checking the bodies and only the
-- holding calls them.
--
-- The last day of the month of pdata: where a period of whole months ends.
CREATE OR REPLACE FUNCTION o_contab_sf_luna(pdata date) RETURNS date
LANGUAGE sql IMMUTABLE AS $$
    SELECT (date_trunc('month', pdata) + interval '1 month - 1 day')::date
$$;

-- The columns of a balance row, each list written once: the functions below
-- and the holding's (db/kvo_mgm/130_holding.sql) return these row types. They
-- are tables only for their row shape (a table takes another's columns with
-- LIKE, a composite type cannot): they never hold a row. Their types carry no
-- length or scale, as a function's own column list never did: the amounts
-- come as the sums compute them, the texts as the tables hold them.
CREATE TABLE IF NOT EXISTS contab_bal_lei_rand (
    sold_db_init_lei       numeric,
    sold_cr_init_lei       numeric,
    total_rulaj_db_ant_lei numeric,
    total_rulaj_cr_ant_lei numeric,
    rulaj_db_lei           numeric,
    rulaj_cr_lei           numeric,
    total_rulaj_db_lei     numeric,
    total_rulaj_cr_lei     numeric,
    total_sume_db_lei      numeric,
    total_sume_cr_lei      numeric,
    sold_db_lei            numeric,
    sold_cr_lei            numeric,
    sold_db_lei_recalc     numeric,
    sold_cr_lei_recalc     numeric);

-- An analytic row: the account, its sums in the account's currency, then in lei.
CREATE TABLE IF NOT EXISTS contab_bal_a_rand (
    data_incep_bal date, data_sf_bal date, eu_punct_lucru varchar, conts varchar, conta varchar,
    den_conta varchar, moneda varchar,
    sold_db_init numeric, sold_cr_init numeric, total_rulaj_db_ant numeric,
    total_rulaj_cr_ant numeric, rulaj_db numeric, rulaj_cr numeric, total_rulaj_db numeric,
    total_rulaj_cr numeric, total_sume_db numeric, total_sume_cr numeric, sold_db numeric,
    sold_cr numeric, sold_db_recalc numeric, sold_cr_recalc numeric,
    LIKE contab_bal_lei_rand);

-- A synthetic row: the synthetic account and its sums in lei.
CREATE TABLE IF NOT EXISTS contab_bal_s_rand (
    data_incep_bal date, data_sf_bal date, eu_punct_lucru varchar, conts varchar, den_conts varchar,
    LIKE contab_bal_lei_rand);

-- Final balance of a netted amount (debit minus credit) as shown by the
-- account's kind: 'D' always on the debit side, 'C' always on the credit
-- side, otherwise on the side of its sign. Returns the debit side; the
-- credit side is the debit side minus the net amount.
CREATE OR REPLACE FUNCTION o_contab_sold_db_recalc(pnet numeric, pprez_sold_bal varchar) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pprez_sold_bal = 'D' THEN pnet
                WHEN pprez_sold_bal = 'C' THEN 0.00
                ELSE greatest(pnet, 0.00) END
$$;

-- The analytic balance from the month of pdata_incep to the month of
-- pdata_sf, per account (and per work point with ppe_punct_lucru); with
-- plei the turnovers in the accounts' currencies are left out (0): the
-- holding, which shows lei only, spares its members that work.
CREATE OR REPLACE FUNCTION o_contab_bal_a(pdata_incep date, pdata_sf date, ppe_punct_lucru boolean DEFAULT false,
                                          plei boolean DEFAULT false)
RETURNS SETOF contab_bal_a_rand
LANGUAGE sql STABLE AS $$
WITH p AS (
    SELECT date_trunc('month', pdata_incep::timestamp)::date AS d0,
           o_contab_sf_luna(pdata_sf) AS d1,
           date_trunc('year', pdata_incep::timestamp)::date AS ys),
-- the opening rows and each side of the turnovers grouped on their own. The
-- period is of whole months: without work points the turnovers are the
-- accounts' monthly totals (conta_rulaj_luna, kept by the postings' own
-- triggers), so the balance reads a few rows per account and month however
-- many postings the months hold; by work point, which the monthly totals do
-- not keep, each side of the year's postings is grouped in one scan. An
-- account with a posting side in the months has a row on both sides there
-- (0 on a side it has none of, as the plain sums' empty side is). The dates
-- come from p as values computed once (not a join), so that a member's
-- server groups its own rows for the holding.
init AS (
    SELECT s.conts, s.conta, CASE WHEN ppe_punct_lucru THEN s.eu_punct_lucru END AS pl,
           sum(s.sold_db) AS db, sum(s.sold_cr) AS cr, sum(s.sold_db_lei) AS db_lei, sum(s.sold_cr_lei) AS cr_lei
      FROM conta_sold s
     WHERE s.data_sold = (SELECT ys FROM p) - 1
     GROUP BY 1, 2, 3),
luni AS (
    SELECT t.conts, t.conta, NULL::varchar(50) AS pl,
           round(sum(t.rulaj_db) FILTER (WHERE NOT plei AND t.luna < (SELECT d0 FROM p)), 2) AS ant_db,
           round(sum(t.rulaj_db) FILTER (WHERE NOT plei AND t.luna >= (SELECT d0 FROM p)), 2) AS cur_db,
           round(sum(t.rulaj_db_lei) FILTER (WHERE t.luna < (SELECT d0 FROM p)), 2) AS ant_db_lei,
           round(sum(t.rulaj_db_lei) FILTER (WHERE t.luna >= (SELECT d0 FROM p)), 2) AS cur_db_lei,
           round(sum(t.rulaj_cr) FILTER (WHERE NOT plei AND t.luna < (SELECT d0 FROM p)), 2) AS ant_cr,
           round(sum(t.rulaj_cr) FILTER (WHERE NOT plei AND t.luna >= (SELECT d0 FROM p)), 2) AS cur_cr,
           round(sum(t.rulaj_cr_lei) FILTER (WHERE t.luna < (SELECT d0 FROM p)), 2) AS ant_cr_lei,
           round(sum(t.rulaj_cr_lei) FILTER (WHERE t.luna >= (SELECT d0 FROM p)), 2) AS cur_cr_lei
      FROM conta_rulaj_luna t
     WHERE NOT ppe_punct_lucru AND t.luna BETWEEN (SELECT ys FROM p) AND (SELECT d1 FROM p)
     GROUP BY t.conts, t.conta
    HAVING sum(t.nr_miscari) > 0),
rdb AS (
    SELECT c.conts_db AS conts, c.conta_db AS conta, CASE WHEN ppe_punct_lucru THEN c.eu_punct_lucru END AS pl,
           sum(c.valoare_db) FILTER (WHERE NOT plei AND c.data_doc < (SELECT d0 FROM p)) AS ant,
           sum(c.valoare_db) FILTER (WHERE NOT plei AND c.data_doc >= (SELECT d0 FROM p)) AS cur,
           sum(c.valoare_lei) FILTER (WHERE c.data_doc < (SELECT d0 FROM p)) AS ant_lei,
           sum(c.valoare_lei) FILTER (WHERE c.data_doc >= (SELECT d0 FROM p)) AS cur_lei
      FROM doc_contare c
     WHERE ppe_punct_lucru AND c.data_doc BETWEEN (SELECT ys FROM p) AND (SELECT d1 FROM p)
     GROUP BY 1, 2, 3
    UNION ALL
    SELECT l.conts, l.conta, l.pl, l.ant_db, l.cur_db, l.ant_db_lei, l.cur_db_lei FROM luni l),
rcr AS (
    SELECT c.conts_cr AS conts, c.conta_cr AS conta,
           CASE WHEN ppe_punct_lucru THEN coalesce(c.eu_punct_lucru_coresp, c.eu_punct_lucru) END AS pl,
           sum(c.valoare_cr) FILTER (WHERE NOT plei AND c.data_doc < (SELECT d0 FROM p)) AS ant,
           sum(c.valoare_cr) FILTER (WHERE NOT plei AND c.data_doc >= (SELECT d0 FROM p)) AS cur,
           sum(c.valoare_lei) FILTER (WHERE c.data_doc < (SELECT d0 FROM p)) AS ant_lei,
           sum(c.valoare_lei) FILTER (WHERE c.data_doc >= (SELECT d0 FROM p)) AS cur_lei
      FROM doc_contare c
     WHERE ppe_punct_lucru AND c.data_doc BETWEEN (SELECT ys FROM p) AND (SELECT d1 FROM p)
     GROUP BY 1, 2, 3
    UNION ALL
    SELECT l.conts, l.conta, l.pl, l.ant_cr, l.cur_cr, l.ant_cr_lei, l.cur_cr_lei FROM luni l),
k AS (SELECT conts, conta, pl FROM init UNION SELECT conts, conta, pl FROM rdb UNION SELECT conts, conta, pl FROM rcr),
s AS (
    SELECT k.conts, k.conta, k.pl,
           coalesce(i.db, 0.00) AS si_db, coalesce(i.cr, 0.00) AS si_cr,
           coalesce(d.ant, 0.00) AS ra_db, coalesce(c.ant, 0.00) AS ra_cr,
           coalesce(d.cur, 0.00) AS r_db, coalesce(c.cur, 0.00) AS r_cr,
           coalesce(i.db_lei, 0.00) AS si_db_lei, coalesce(i.cr_lei, 0.00) AS si_cr_lei,
           coalesce(d.ant_lei, 0.00) AS ra_db_lei, coalesce(c.ant_lei, 0.00) AS ra_cr_lei,
           coalesce(d.cur_lei, 0.00) AS r_db_lei, coalesce(c.cur_lei, 0.00) AS r_cr_lei
      FROM k
      LEFT JOIN init i ON i.conts = k.conts AND i.conta = k.conta AND i.pl IS NOT DISTINCT FROM k.pl
      LEFT JOIN rdb d ON d.conts = k.conts AND d.conta = k.conta AND d.pl IS NOT DISTINCT FROM k.pl
      LEFT JOIN rcr c ON c.conts = k.conts AND c.conta = k.conta AND c.pl IS NOT DISTINCT FROM k.pl),
t AS (
    SELECT s.*, s.ra_db + s.r_db AS tr_db, s.ra_cr + s.r_cr AS tr_cr,
           s.ra_db_lei + s.r_db_lei AS tr_db_lei, s.ra_cr_lei + s.r_cr_lei AS tr_cr_lei,
           (s.si_db + s.ra_db + s.r_db) - (s.si_cr + s.ra_cr + s.r_cr) AS net,
           (s.si_db_lei + s.ra_db_lei + s.r_db_lei) - (s.si_cr_lei + s.ra_cr_lei + s.r_cr_lei) AS net_lei
      FROM s)
SELECT p.d0, p.d1, t.pl::varchar(50), t.conts, t.conta, a.den_conta, coalesce(a.moneda, 'Lei')::varchar(3),
       t.si_db, t.si_cr, t.ra_db, t.ra_cr, t.r_db, t.r_cr, t.tr_db, t.tr_cr,
       t.si_db + t.tr_db, t.si_cr + t.tr_cr,
       greatest(t.net, 0.00), greatest(-t.net, 0.00),
       o_contab_sold_db_recalc(t.net, k.prez_sold_bal), o_contab_sold_db_recalc(t.net, k.prez_sold_bal) - t.net,
       t.si_db_lei, t.si_cr_lei, t.ra_db_lei, t.ra_cr_lei, t.r_db_lei, t.r_cr_lei, t.tr_db_lei, t.tr_cr_lei,
       t.si_db_lei + t.tr_db_lei, t.si_cr_lei + t.tr_cr_lei,
       greatest(t.net_lei, 0.00), greatest(-t.net_lei, 0.00),
       o_contab_sold_db_recalc(t.net_lei, k.prez_sold_bal), o_contab_sold_db_recalc(t.net_lei, k.prez_sold_bal) - t.net_lei
  FROM t
 CROSS JOIN p
  LEFT JOIN conta a ON a.conts = t.conts AND a.conta = t.conta
  LEFT JOIN conts k ON k.conts = t.conts
$$;

-- Synthetic balance: the sums of the account's analytic rows (the final
-- balances too, each side summed, so a synthetic equals its analytics), in
-- lei only (the analytic rows spare their currency turnovers).
CREATE OR REPLACE FUNCTION o_contab_bal_s(pdata_incep date, pdata_sf date, ppe_punct_lucru boolean DEFAULT false)
RETURNS SETOF contab_bal_s_rand
LANGUAGE sql STABLE AS $$
SELECT a.data_incep_bal, a.data_sf_bal, a.eu_punct_lucru, a.conts, k.den_conts,
       sum(a.sold_db_init_lei), sum(a.sold_cr_init_lei), sum(a.total_rulaj_db_ant_lei), sum(a.total_rulaj_cr_ant_lei),
       sum(a.rulaj_db_lei), sum(a.rulaj_cr_lei), sum(a.total_rulaj_db_lei), sum(a.total_rulaj_cr_lei),
       sum(a.total_sume_db_lei), sum(a.total_sume_cr_lei), sum(a.sold_db_lei), sum(a.sold_cr_lei),
       sum(a.sold_db_lei_recalc), sum(a.sold_cr_lei_recalc)
  FROM o_contab_bal_a(pdata_incep, pdata_sf, ppe_punct_lucru, true) a
  LEFT JOIN conts k ON k.conts = a.conts
 GROUP BY a.data_incep_bal, a.data_sf_bal, a.eu_punct_lucru, a.conts, k.den_conts
$$;


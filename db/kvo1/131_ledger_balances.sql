-- Trial balances of the company.
--
-- The balance of a period: opening balances of its year (conta_sold dated
-- the last day of the previous year), the turnovers of the year before the
-- period ("rulaje precedente"), the turnovers of the period, their totals,
-- the total sums and the final balances. The period runs from the first day
-- of the month of its start to the last day of the month of its end: the
-- report screens send a month's end as the last moment of the month minus
-- one day (the day before the last day), and the month's last day still
-- counts.
--
-- o_contab_bal_a computes it set-based: the opening rows by their date and
-- the year's turnovers by account from the accounts' monthly totals
-- (conta_rulaj_luna), or, by work point, from the postings of the year
-- grouped once per side (debit accounts, credit accounts). The views below read
-- the period from data_list_curent (as a one-row subquery, so that the planner
-- knows it is one row and the function is expanded into the view's query);
-- the management database's holding functions run the same query over each
-- member's tables.

\ir ../shared/contab_bal.sql

-- The balances of the period in data_list (data_incep_bal .. data_sf).
CREATE OR REPLACE VIEW view_contab_bal_balanta_a_listare AS
SELECT b.data_incep_bal, b.data_sf_bal, b.conts, b.conta, b.den_conta, b.moneda,
       b.sold_db_init, b.sold_cr_init, b.total_rulaj_db_ant, b.total_rulaj_cr_ant, b.rulaj_db, b.rulaj_cr,
       b.total_rulaj_db, b.total_rulaj_cr, b.total_sume_db, b.total_sume_cr, b.sold_db, b.sold_cr,
       b.sold_db_recalc, b.sold_cr_recalc,
       b.sold_db_init_lei, b.sold_cr_init_lei, b.total_rulaj_db_ant_lei, b.total_rulaj_cr_ant_lei,
       b.rulaj_db_lei, b.rulaj_cr_lei, b.total_rulaj_db_lei, b.total_rulaj_cr_lei,
       b.total_sume_db_lei, b.total_sume_cr_lei, b.sold_db_lei, b.sold_cr_lei,
       b.sold_db_lei_recalc, b.sold_cr_lei_recalc
  FROM (SELECT data_incep_bal, data_sf FROM data_list_curent LIMIT 1) d
 CROSS JOIN LATERAL o_contab_bal_a(d.data_incep_bal, d.data_sf) b;

-- The balance in lei (accounts of every currency).
CREATE OR REPLACE VIEW view_contab_bal_balanta_a_prez_sold AS
SELECT b.data_incep_bal, b.data_sf_bal, b.conts, b.conta, b.den_conta, b.moneda,
       b.sold_db_init_lei, b.sold_cr_init_lei, b.total_rulaj_db_ant_lei, b.total_rulaj_cr_ant_lei,
       b.rulaj_db_lei, b.rulaj_cr_lei, b.total_rulaj_db_lei, b.total_rulaj_cr_lei,
       b.total_sume_db_lei, b.total_sume_cr_lei, b.sold_db_lei, b.sold_cr_lei,
       b.sold_db_lei_recalc, b.sold_cr_lei_recalc
  FROM (SELECT data_incep_bal, data_sf FROM data_list_curent LIMIT 1) d
 CROSS JOIN LATERAL o_contab_bal_a(d.data_incep_bal, d.data_sf) b;

CREATE OR REPLACE VIEW view_contab_bal_balanta_a_listare_com_int AS
SELECT b.data_incep_bal, b.data_sf_bal, b.eu_punct_lucru, b.conts, b.conta, b.den_conta, b.moneda,
       b.sold_db_init, b.sold_cr_init, b.total_rulaj_db_ant, b.total_rulaj_cr_ant, b.rulaj_db, b.rulaj_cr,
       b.total_rulaj_db, b.total_rulaj_cr, b.total_sume_db, b.total_sume_cr, b.sold_db, b.sold_cr,
       b.sold_db_recalc, b.sold_cr_recalc,
       b.sold_db_init_lei, b.sold_cr_init_lei, b.total_rulaj_db_ant_lei, b.total_rulaj_cr_ant_lei,
       b.rulaj_db_lei, b.rulaj_cr_lei, b.total_rulaj_db_lei, b.total_rulaj_cr_lei,
       b.total_sume_db_lei, b.total_sume_cr_lei, b.sold_db_lei, b.sold_cr_lei,
       b.sold_db_lei_recalc, b.sold_cr_lei_recalc
  FROM (SELECT data_incep_bal, data_sf FROM data_list_curent LIMIT 1) d
 CROSS JOIN LATERAL o_contab_bal_a(d.data_incep_bal, d.data_sf, true) b;

CREATE OR REPLACE VIEW view_contab_bal_balanta_s AS
SELECT b.data_incep_bal, b.data_sf_bal, b.conts, b.den_conts,
       b.sold_db_init_lei, b.sold_cr_init_lei, b.total_rulaj_db_ant_lei, b.total_rulaj_cr_ant_lei,
       b.rulaj_db_lei, b.rulaj_cr_lei, b.total_rulaj_db_lei, b.total_rulaj_cr_lei,
       b.total_sume_db_lei, b.total_sume_cr_lei, b.sold_db_lei, b.sold_cr_lei,
       b.sold_db_lei_recalc, b.sold_cr_lei_recalc
  FROM (SELECT data_incep_bal, data_sf FROM data_list_curent LIMIT 1) d
 CROSS JOIN LATERAL o_contab_bal_s(d.data_incep_bal, d.data_sf) b;

CREATE OR REPLACE VIEW view_contab_bal_balanta_s_com_int AS
SELECT b.data_incep_bal, b.data_sf_bal, b.eu_punct_lucru, b.conts, b.den_conts,
       b.sold_db_init_lei, b.sold_cr_init_lei, b.total_rulaj_db_ant_lei, b.total_rulaj_cr_ant_lei,
       b.rulaj_db_lei, b.rulaj_cr_lei, b.total_rulaj_db_lei, b.total_rulaj_cr_lei,
       b.total_sume_db_lei, b.total_sume_cr_lei, b.sold_db_lei, b.sold_cr_lei,
       b.sold_db_lei_recalc, b.sold_cr_lei_recalc
  FROM (SELECT data_incep_bal, data_sf FROM data_list_curent LIMIT 1) d
 CROSS JOIN LATERAL o_contab_bal_s(d.data_incep_bal, d.data_sf, true) b;

-- The accounting's period lists, general ledger, special accounts and
-- exchange differences: the tables they read besides the ledger, and the
-- special-account views.

-- The supplier's commission on a sold line (tickets, travel packages).
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS comision_furnizor numeric(18, 2);
-- The cost object of a posting row (post-calculation).
ALTER TABLE doc_contare ADD COLUMN IF NOT EXISTS nr_obiect varchar(50);

-- The journal register as registered month by month: each posting with the
-- register date (the first day of the month it was registered in).
CREATE TABLE IF NOT EXISTS reg_jurnal (
    id_reg_jurnal         bigserial PRIMARY KEY,
    data_reg_jurnal       date           NOT NULL,
    data_doc              date           NOT NULL,
    tip_doc               varchar(7)     NOT NULL,
    nr_doc                varchar(15)    NOT NULL,
    scv                   integer        NOT NULL DEFAULT 0,
    conts_db              varchar(7),
    conta_db              varchar(25),
    conts_cr              varchar(7),
    conta_cr              varchar(25),
    moneda                varchar(3)     NOT NULL DEFAULT 'Lei',
    valoare               numeric(18, 2) NOT NULL DEFAULT 0,
    valoare_lei           numeric(18, 2) NOT NULL DEFAULT 0,
    explicatie            text,
    com_int               varchar(25),
    eu_punct_lucru        varchar(50),
    eu_punct_lucru_coresp varchar(50)
);
CREATE INDEX IF NOT EXISTS reg_jurnal_data_idx ON reg_jurnal (data_reg_jurnal);

-- What a synthetic account is used for in the tourism settlements
-- ('Cheltuieli in Avans', 'Venituri in Avans', ...).
CREATE TABLE IF NOT EXISTS cont_fix (
    conts                 varchar(7)  PRIMARY KEY,
    functionalitate_conts varchar(50) NOT NULL
);

-- Postings on the special (off-balance) accounts: one side each, in the
-- account's currency at the posting's rate.
CREATE TABLE IF NOT EXISTS conta_spec (
    data_doc   date           NOT NULL,
    tip_doc    varchar(7)     NOT NULL,
    nr_doc     varchar(15)    NOT NULL,
    scv        integer        NOT NULL,
    conts      varchar(7)     NOT NULL,
    conta      varchar(25)    NOT NULL,
    partener   varchar(100),
    moneda     varchar(3)     NOT NULL DEFAULT 'Lei',
    curs       numeric(18, 6) NOT NULL DEFAULT 1,
    val_db     numeric(18, 2),
    val_cr     numeric(18, 2),
    explicatie text,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv)
);

-- The special accounts over a period (both ends included): per account,
-- currency and partner, the balance before the period (debit minus credit)
-- and the period's debits and credits, in the currency and in lei.
CREATE OR REPLACE FUNCTION o_conta_spec_rulaj(pdata_incep date, pdata_sf date)
RETURNS TABLE (conts varchar(7), conta varchar(25), moneda varchar(3), partener varchar(100),
               sold_init numeric, sold_init_lei numeric, rulaj_db numeric, rulaj_cr numeric,
               rulaj_db_lei numeric, rulaj_cr_lei numeric)
LANGUAGE sql STABLE AS $$
SELECT c.conts, c.conta, c.moneda, c.partener,
       sum(CASE WHEN c.data_doc < pdata_incep THEN coalesce(c.val_db, 0) - coalesce(c.val_cr, 0) ELSE 0 END),
       sum(CASE WHEN c.data_doc < pdata_incep THEN (coalesce(c.val_db, 0) - coalesce(c.val_cr, 0)) * c.curs ELSE 0 END),
       sum(CASE WHEN c.data_doc >= pdata_incep THEN coalesce(c.val_db, 0) ELSE 0 END),
       sum(CASE WHEN c.data_doc >= pdata_incep THEN coalesce(c.val_cr, 0) ELSE 0 END),
       sum(CASE WHEN c.data_doc >= pdata_incep THEN coalesce(c.val_db, 0) * c.curs ELSE 0 END),
       sum(CASE WHEN c.data_doc >= pdata_incep THEN coalesce(c.val_cr, 0) * c.curs ELSE 0 END)
  FROM conta_spec c
 WHERE c.data_doc <= pdata_sf
 GROUP BY c.conts, c.conta, c.moneda, c.partener
$$;

-- The balances of the special accounts over the period of data_list: the
-- balance before the period, the period's debits and credits in lei and the
-- final balance, each shown on the side it lies on; per account, per
-- currency and account, per account and partner (sortare: the partner, for
-- the order within the account).
CREATE OR REPLACE VIEW view_contab_balanta_spec AS
WITH s AS (
    SELECT r.conts, r.conta, sum(r.sold_init_lei) AS si, sum(r.rulaj_db_lei) AS rd, sum(r.rulaj_cr_lei) AS rc,
           min(d.data_incep) AS data_incep, min(d.data_sf) AS data_sf
      FROM data_list_curent d CROSS JOIN LATERAL o_conta_spec_rulaj(d.data_incep, d.data_sf) r
     GROUP BY r.conts, r.conta)
SELECT s.conts, s.conta, a.den_conta,
       greatest(s.si, 0)::numeric(18, 2) AS sold_init_db_lei, greatest(-s.si, 0)::numeric(18, 2) AS sold_init_cr_lei,
       s.rd::numeric(18, 2) AS rulaj_db_lei, s.rc::numeric(18, 2) AS rulaj_cr_lei,
       (greatest(s.si, 0) + s.rd)::numeric(18, 2) AS total_sume_db_lei,
       (greatest(-s.si, 0) + s.rc)::numeric(18, 2) AS total_sume_cr_lei,
       greatest(s.si + s.rd - s.rc, 0)::numeric(18, 2) AS sold_final_db_lei,
       greatest(-(s.si + s.rd - s.rc), 0)::numeric(18, 2) AS sold_final_cr_lei,
       s.data_incep, s.data_sf
  FROM s LEFT JOIN conta a ON a.conts = s.conts AND a.conta = s.conta;

CREATE OR REPLACE VIEW view_contab_balanta_moneda_spec AS
WITH s AS (
    SELECT r.conts, r.conta, r.moneda, sum(r.sold_init) AS si, sum(r.sold_init_lei) AS si_lei,
           sum(r.rulaj_db) AS rd, sum(r.rulaj_cr) AS rc, sum(r.rulaj_db_lei) AS rd_lei, sum(r.rulaj_cr_lei) AS rc_lei,
           min(d.data_incep) AS data_incep, min(d.data_sf) AS data_sf
      FROM data_list_curent d CROSS JOIN LATERAL o_conta_spec_rulaj(d.data_incep, d.data_sf) r
     GROUP BY r.conts, r.conta, r.moneda)
SELECT s.moneda, s.conts, s.conta, a.den_conta,
       s.si::numeric(18, 2) AS sold_init, s.si_lei::numeric(18, 2) AS sold_init_lei,
       s.rd::numeric(18, 2) AS rulaj_db, s.rc::numeric(18, 2) AS rulaj_cr,
       s.rd_lei::numeric(18, 2) AS rulaj_db_lei, s.rc_lei::numeric(18, 2) AS rulaj_cr_lei,
       (s.si + s.rd - s.rc)::numeric(18, 2) AS sold_final,
       (s.si_lei + s.rd_lei - s.rc_lei)::numeric(18, 2) AS sold_final_lei,
       s.data_incep, s.data_sf
  FROM s LEFT JOIN conta a ON a.conts = s.conts AND a.conta = s.conta;

CREATE OR REPLACE VIEW view_balanta_partener_conta_spec AS
WITH s AS (
    SELECT r.conts, r.conta, r.partener, sum(r.sold_init_lei) AS si, sum(r.rulaj_db_lei) AS rd,
           sum(r.rulaj_cr_lei) AS rc, min(d.data_incep) AS data_incep, min(d.data_sf) AS data_sf
      FROM data_list_curent d CROSS JOIN LATERAL o_conta_spec_rulaj(d.data_incep, d.data_sf) r
     GROUP BY r.conts, r.conta, r.partener)
SELECT s.conts, s.conta, a.den_conta, s.partener, coalesce(s.partener, '')::varchar(100) AS sortare,
       greatest(s.si, 0)::numeric(18, 2) AS sold_init_db_lei, greatest(-s.si, 0)::numeric(18, 2) AS sold_init_cr_lei,
       s.rd::numeric(18, 2) AS rulaj_db_lei, s.rc::numeric(18, 2) AS rulaj_cr_lei,
       greatest(s.si + s.rd - s.rc, 0)::numeric(18, 2) AS sold_final_db_lei,
       greatest(-(s.si + s.rd - s.rc), 0)::numeric(18, 2) AS sold_final_cr_lei,
       s.data_incep, s.data_sf
  FROM s LEFT JOIN conta a ON a.conts = s.conts AND a.conta = s.conta;

-- The account sheet of the special accounts: an opening row per account
-- (sortare '1', dated the day before the period) and the period's postings
-- in date order (sortare '2' + date and document), with the running balance
-- in lei.
CREATE OR REPLACE VIEW view_conta_spec_fisa_cont AS
WITH per AS (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1),
rows AS (
    SELECT c.conts, c.conta, '1'::varchar(60) AS sortare, per.data_incep - 1 AS data_doc,
           NULL::varchar(7) AS tip_doc, NULL::varchar(15) AS nr_doc, 'Sold initial'::text AS explicatie,
           NULL::varchar(100) AS partener,
           sum((coalesce(c.val_db, 0) - coalesce(c.val_cr, 0)) * c.curs) AS val_db_lei, 0::numeric AS val_cr_lei
      FROM conta_spec c JOIN per ON c.data_doc < per.data_incep
     GROUP BY c.conts, c.conta, per.data_incep
    UNION ALL
    SELECT c.conts, c.conta,
           ('2' || to_char(c.data_doc, 'YYYYMMDD') || rpad(c.tip_doc, 7) || rpad(c.nr_doc, 15) || lpad(c.scv::text, 6, '0'))::varchar(60),
           c.data_doc, c.tip_doc, c.nr_doc, c.explicatie, c.partener,
           coalesce(c.val_db, 0) * c.curs, coalesce(c.val_cr, 0) * c.curs
      FROM conta_spec c JOIN per ON c.data_doc BETWEEN per.data_incep AND per.data_sf)
SELECT r.conts, r.conta, a.den_conta, a.moneda, r.sortare, r.data_doc, r.tip_doc, r.nr_doc, r.explicatie, r.partener,
       cast(r.val_db_lei AS numeric(18, 2)) AS val_db_lei, cast(r.val_cr_lei AS numeric(18, 2)) AS val_cr_lei,
       cast(sum(r.val_db_lei - r.val_cr_lei) OVER (PARTITION BY r.conts, r.conta ORDER BY r.sortare) AS numeric(18, 2))
           AS sold_lei,
       per.data_incep, per.data_sf
  FROM rows r CROSS JOIN per
  LEFT JOIN conta a ON a.conts = r.conts AND a.conta = r.conta;

-- Holding consolidation: the group's companies (firme_grup) and, per member
-- company, a schema named after its database that holds foreign tables of
-- that company database (postgres_fdw). The consolidated reports of the
-- accounting (trial balances here; the journal register and the VAT journals
-- add theirs) read the members through these schemas, one row per company
-- and account, computed from their arguments only: no member's data_list is
-- read or written.
--
-- Connecting a member (o_holding_conectare_firme) creates its foreign server
-- from the address and port configured in firme_grup, a user mapping for the
-- database owner without a password (the server reaches the member as that
-- role over a path its authentication trusts, or with a password file of the
-- server: never a password in a statement; creating such a mapping takes a
-- superuser, so db/load.sh runs it as the cluster's superuser), the schema
-- and its foreign tables. Run it again after adding a member.

ALTER TABLE firme_grup ADD COLUMN IF NOT EXISTS host_bd varchar(255);
ALTER TABLE firme_grup ADD COLUMN IF NOT EXISTS port_bd varchar(10);
ALTER TABLE firme_grup ADD COLUMN IF NOT EXISTS ordine integer NOT NULL DEFAULT 0;

-- The company tables a member's schema imports (others add theirs here).
CREATE TABLE holding_tabele (
    tabela varchar(63) PRIMARY KEY
);
INSERT INTO holding_tabele (tabela) VALUES
    ('eu'), ('conts'), ('conta'), ('conta_lang'), ('conta_sold'), ('doc'), ('doc_contare');

-- Creates or renews the foreign server, user mapping, schema and foreign
-- tables of every active member; phost / pport (when given) are first
-- stored as the members' address. Returns the number of members connected.
CREATE OR REPLACE FUNCTION o_holding_conectare_firme(phost text DEFAULT NULL, pport text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    srv text;
    proprietar text := (SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database());
    tabele text := (SELECT string_agg(quote_ident(tabela), ', ' ORDER BY tabela) FROM holding_tabele);
    n integer := 0;
BEGIN
    EXECUTE format('GRANT USAGE ON FOREIGN DATA WRAPPER postgres_fdw TO %I', proprietar);
    IF phost IS NOT NULL THEN
        UPDATE firme_grup SET host_bd = phost, port_bd = coalesce(pport, port_bd);
    END IF;
    FOR f IN SELECT * FROM firme_grup WHERE NOT discontinued ORDER BY ordine, firma LOOP
        IF f.host_bd IS NULL OR f.port_bd IS NULL THEN
            RAISE EXCEPTION 'Compania % nu are adresa si portul bazei de date configurate.', f.firma;
        END IF;
        srv := 'srv_' || f.schema_bd;
        EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', f.schema_bd);
        EXECUTE format('DROP SERVER IF EXISTS %I CASCADE', srv);
        EXECUTE format('CREATE SERVER %I FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host %L, port %L, dbname %L, keep_connections %L)',
                       srv, f.host_bd, f.port_bd, f.schema_bd, 'off');
        EXECUTE format('CREATE USER MAPPING FOR %I SERVER %I OPTIONS (user %L, password_required %L)',
                       proprietar, srv, proprietar, 'false');
        EXECUTE format('ALTER SERVER %I OWNER TO %I', srv, proprietar);
        -- The schema and its tables belong to the database owner, who reads
        -- them through its own mapping.
        EXECUTE format('SET LOCAL ROLE %I', proprietar);
        EXECUTE format('CREATE SCHEMA %I', f.schema_bd);
        EXECUTE format('IMPORT FOREIGN SCHEMA public LIMIT TO (%s) FROM SERVER %I INTO %I', tabele, srv, f.schema_bd);
        RESET ROLE;
        n := n + 1;
    END LOOP;
    RETURN n;
END
$$;

-- The analytic balance in lei of one member for the months from the month
-- of pdata_incep to the month of pdata_sf (its last day included, whatever
-- moment of the month pdata_sf is): the same computation as the company
-- database's o_contab_bal_a, over the member's foreign tables; each posting
-- side is grouped on the member's server.
CREATE OR REPLACE FUNCTION o_holding_bal_a_firma(pschema text, pdata_incep date, pdata_sf date)
RETURNS TABLE (
    data_incep_bal         date,
    data_sf_bal            date,
    conts                  varchar(7),
    conta                  varchar(25),
    den_conta              varchar(100),
    den_conts              varchar(100),
    moneda                 varchar(3),
    sold_db_init_lei       numeric(18, 2),
    sold_cr_init_lei       numeric(18, 2),
    total_rulaj_db_ant_lei numeric(18, 2),
    total_rulaj_cr_ant_lei numeric(18, 2),
    rulaj_db_lei           numeric(18, 2),
    rulaj_cr_lei           numeric(18, 2),
    total_rulaj_db_lei     numeric(18, 2),
    total_rulaj_cr_lei     numeric(18, 2),
    total_sume_db_lei      numeric(18, 2),
    total_sume_cr_lei      numeric(18, 2),
    sold_db_lei            numeric(18, 2),
    sold_cr_lei            numeric(18, 2),
    sold_db_lei_recalc     numeric(18, 2),
    sold_cr_lei_recalc     numeric(18, 2))
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d0 date := date_trunc('month', pdata_incep)::date;
    d1 date := (date_trunc('month', pdata_sf) + interval '1 month - 1 day')::date;
    ys date := date_trunc('year', pdata_incep)::date;
BEGIN
    RETURN QUERY EXECUTE format($q$
WITH init AS (
    SELECT s.conts, s.conta, sum(s.sold_db_lei) AS db, sum(s.sold_cr_lei) AS cr
      FROM %1$I.conta_sold s WHERE s.data_sold = $3 - 1 GROUP BY 1, 2),
rdb AS (
    SELECT c.conts_db AS conts, c.conta_db AS conta,
           sum(c.valoare_lei) FILTER (WHERE c.data_doc < $1) AS ant, sum(c.valoare_lei) FILTER (WHERE c.data_doc >= $1) AS cur
      FROM %1$I.doc_contare c WHERE c.data_doc BETWEEN $3 AND $2 GROUP BY 1, 2),
rcr AS (
    SELECT c.conts_cr AS conts, c.conta_cr AS conta,
           sum(c.valoare_lei) FILTER (WHERE c.data_doc < $1) AS ant, sum(c.valoare_lei) FILTER (WHERE c.data_doc >= $1) AS cur
      FROM %1$I.doc_contare c WHERE c.data_doc BETWEEN $3 AND $2 GROUP BY 1, 2),
k AS (SELECT conts, conta FROM init UNION SELECT conts, conta FROM rdb UNION SELECT conts, conta FROM rcr),
t AS (
    SELECT k.conts, k.conta,
           coalesce(i.db, 0.00) AS si_db, coalesce(i.cr, 0.00) AS si_cr,
           coalesce(d.ant, 0.00) AS ra_db, coalesce(c.ant, 0.00) AS ra_cr,
           coalesce(d.cur, 0.00) AS r_db, coalesce(c.cur, 0.00) AS r_cr
      FROM k
      LEFT JOIN init i ON i.conts = k.conts AND i.conta = k.conta
      LEFT JOIN rdb d ON d.conts = k.conts AND d.conta = k.conta
      LEFT JOIN rcr c ON c.conts = k.conts AND c.conta = k.conta),
u AS (SELECT t.*, (t.si_db + t.ra_db + t.r_db) - (t.si_cr + t.ra_cr + t.r_cr) AS net FROM t)
SELECT $1, $2, u.conts, u.conta, a.den_conta, s.den_conts, coalesce(a.moneda, 'Lei')::varchar(3),
       u.si_db, u.si_cr, u.ra_db, u.ra_cr, u.r_db, u.r_cr,
       u.ra_db + u.r_db, u.ra_cr + u.r_cr,
       u.si_db + u.ra_db + u.r_db, u.si_cr + u.ra_cr + u.r_cr,
       greatest(u.net, 0.00), greatest(-u.net, 0.00),
       CASE WHEN s.prez_sold_bal = 'D' THEN u.net WHEN s.prez_sold_bal = 'C' THEN 0.00 ELSE greatest(u.net, 0.00) END,
       CASE WHEN s.prez_sold_bal = 'D' THEN 0.00 WHEN s.prez_sold_bal = 'C' THEN -u.net ELSE greatest(-u.net, 0.00) END
  FROM u
  LEFT JOIN %1$I.conta a ON a.conts = u.conts AND a.conta = u.conta
  LEFT JOIN %1$I.conts s ON s.conts = u.conts
$q$, pschema) USING d0, d1, ys;
END
$$;

-- Analytic balance of the group: one row per member company and account.
-- gl_schema is the calling company's database; the group is every active
-- member of firme_grup. data_sf may be the last moment of the month or
-- that moment minus one day: either way the whole month counts.
CREATE OR REPLACE FUNCTION o_holding_view_contab_bal_balanta_a_prez_sold(gl_schema text, data_incep timestamptz,
                                                                         data_sf timestamptz)
RETURNS TABLE (
    firma                  varchar(100),
    cod_cci                varchar(20),
    data_incep_bal         date,
    data_sf_bal            date,
    conts                  varchar(7),
    conta                  varchar(25),
    den_conta              varchar(100),
    moneda                 varchar(3),
    sold_db_init_lei       numeric(18, 2),
    sold_cr_init_lei       numeric(18, 2),
    total_rulaj_db_ant_lei numeric(18, 2),
    total_rulaj_cr_ant_lei numeric(18, 2),
    rulaj_db_lei           numeric(18, 2),
    rulaj_cr_lei           numeric(18, 2),
    total_rulaj_db_lei     numeric(18, 2),
    total_rulaj_cr_lei     numeric(18, 2),
    total_sume_db_lei      numeric(18, 2),
    total_sume_cr_lei      numeric(18, 2),
    sold_db_lei            numeric(18, 2),
    sold_cr_lei            numeric(18, 2),
    sold_db_lei_recalc     numeric(18, 2),
    sold_cr_lei_recalc     numeric(18, 2),
    den_conts              varchar(100))
LANGUAGE plpgsql STABLE AS $$
DECLARE
    f record;
BEGIN
    IF data_incep IS NULL OR data_sf IS NULL THEN
        RAISE EXCEPTION 'Perioada balantei holding nu este completa.';
    END IF;
    FOR f IN SELECT g.firma, g.cod_cci, g.schema_bd FROM firme_grup g WHERE NOT g.discontinued
              ORDER BY g.ordine, g.firma LOOP
        RETURN QUERY
        SELECT f.firma, f.cod_cci, b.data_incep_bal, b.data_sf_bal, b.conts, b.conta, b.den_conta, b.moneda,
               b.sold_db_init_lei, b.sold_cr_init_lei, b.total_rulaj_db_ant_lei, b.total_rulaj_cr_ant_lei,
               b.rulaj_db_lei, b.rulaj_cr_lei, b.total_rulaj_db_lei, b.total_rulaj_cr_lei,
               b.total_sume_db_lei, b.total_sume_cr_lei, b.sold_db_lei, b.sold_cr_lei,
               b.sold_db_lei_recalc, b.sold_cr_lei_recalc, b.den_conts
          FROM o_holding_bal_a_firma(f.schema_bd, data_incep::date, data_sf::date) b;
    END LOOP;
END
$$;

-- Synthetic balance of the group: one row per member company and synthetic
-- account, the sums of its analytic rows.
CREATE OR REPLACE FUNCTION o_holding_view_contab_bal_balanta_s(gl_schema text, data_incep timestamptz,
                                                               data_sf timestamptz)
RETURNS TABLE (
    firma                  varchar(100),
    cod_cci                varchar(20),
    data_incep_bal         date,
    data_sf_bal            date,
    conts                  varchar(7),
    den_conts              varchar(100),
    sold_db_init_lei       numeric(18, 2),
    sold_cr_init_lei       numeric(18, 2),
    total_rulaj_db_ant_lei numeric(18, 2),
    total_rulaj_cr_ant_lei numeric(18, 2),
    rulaj_db_lei           numeric(18, 2),
    rulaj_cr_lei           numeric(18, 2),
    total_rulaj_db_lei     numeric(18, 2),
    total_rulaj_cr_lei     numeric(18, 2),
    total_sume_db_lei      numeric(18, 2),
    total_sume_cr_lei      numeric(18, 2),
    sold_db_lei            numeric(18, 2),
    sold_cr_lei            numeric(18, 2),
    sold_db_lei_recalc     numeric(18, 2),
    sold_cr_lei_recalc     numeric(18, 2))
LANGUAGE sql STABLE AS $$
SELECT a.firma, a.cod_cci, a.data_incep_bal, a.data_sf_bal, a.conts, max(a.den_conts)::varchar(100),
       sum(a.sold_db_init_lei), sum(a.sold_cr_init_lei), sum(a.total_rulaj_db_ant_lei), sum(a.total_rulaj_cr_ant_lei),
       sum(a.rulaj_db_lei), sum(a.rulaj_cr_lei), sum(a.total_rulaj_db_lei), sum(a.total_rulaj_cr_lei),
       sum(a.total_sume_db_lei), sum(a.total_sume_cr_lei), sum(a.sold_db_lei), sum(a.sold_cr_lei),
       sum(a.sold_db_lei_recalc), sum(a.sold_cr_lei_recalc)
  FROM o_holding_view_contab_bal_balanta_a_prez_sold(gl_schema, data_incep, data_sf) a
 GROUP BY a.firma, a.cod_cci, a.data_incep_bal, a.data_sf_bal, a.conts
$$;

-- The second company of the demo group.
INSERT INTO firme_grup (firma, schema_bd, cod_cci, ordine) VALUES
    ('KVO Servicii SRL', 'kvo2', 'RO87654321', 2)
ON CONFLICT DO NOTHING;
UPDATE firme_grup SET ordine = 1 WHERE schema_bd = 'kvo1';

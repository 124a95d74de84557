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
        -- The holding reads whole results (grouped on the member's server):
        -- the member plans its cursors for all their rows, not for the first.
        EXECUTE format('CREATE SERVER %I FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host %L, port %L, dbname %L, '
                       'keep_connections %L, options %L)',
                       srv, f.host_bd, f.port_bd, f.schema_bd, 'off', '-c cursor_tuple_fraction=1');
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

-- The groups: a management database may keep several groups of companies
-- (firme_grup.grup); a consolidated report covers the group of the company
-- that runs it (gl_schema: the running company's database name).
ALTER TABLE firme_grup ADD COLUMN IF NOT EXISTS grup varchar(100);
UPDATE firme_grup SET grup = 'Grup KVO' WHERE grup IS NULL;

-- The active members of the group of the company gl_schema, in the group's
-- order; a company that belongs to no group gets a message.
CREATE OR REPLACE FUNCTION o_holding_firme(gl_schema text)
RETURNS TABLE (firma varchar(100), cod_cci varchar(20), schema_bd varchar(63))
LANGUAGE plpgsql STABLE AS $$
DECLARE
    vgrup varchar(100);
BEGIN
    SELECT g.grup INTO vgrup FROM firme_grup g WHERE g.schema_bd = gl_schema ORDER BY g.discontinued LIMIT 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Baza de date "%" nu face parte din niciun grup de firme (firme_grup).', coalesce(gl_schema, '');
    END IF;
    RETURN QUERY
    SELECT g.firma, g.cod_cci, g.schema_bd FROM firme_grup g
     WHERE NOT g.discontinued AND g.grup IS NOT DISTINCT FROM vgrup
     ORDER BY g.ordine, g.firma;
END
$$;

-- The company's trial balance (o_contab_bal_a): the same definition the
-- company databases run, called below with a member's schema first on the
-- search path.
SET check_function_bodies = off;
\ir ../shared/contab_bal.sql
RESET check_function_bodies;

-- Analytic balance of the group: one row per member company and account,
-- each member's rows computed by the company's own definition over its
-- tables. gl_schema is the calling company's database: its group is
-- consolidated. data_sf may be the last moment of the month or that moment
-- minus one day: either way the whole month counts.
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
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    cale text := current_setting('search_path');
BEGIN
    IF data_incep IS NULL OR data_sf IS NULL THEN
        RAISE EXCEPTION 'Perioada balantei holding nu este completa.';
    END IF;
    FOR f IN SELECT * FROM o_holding_firme(gl_schema) LOOP
        PERFORM set_config('search_path', format('%I, public', f.schema_bd), true);
        RETURN QUERY EXECUTE
        'SELECT $1, $2, b.data_incep_bal, b.data_sf_bal, b.conts, b.conta, b.den_conta, b.moneda,
                b.sold_db_init_lei, b.sold_cr_init_lei, b.total_rulaj_db_ant_lei, b.total_rulaj_cr_ant_lei,
                b.rulaj_db_lei, b.rulaj_cr_lei, b.total_rulaj_db_lei, b.total_rulaj_cr_lei,
                b.total_sume_db_lei, b.total_sume_cr_lei, b.sold_db_lei, b.sold_cr_lei,
                b.sold_db_lei_recalc, b.sold_cr_lei_recalc, k.den_conts
           FROM o_contab_bal_a($3, $4, false, true) b LEFT JOIN conts k ON k.conts = b.conts'
        USING f.firma, f.cod_cci, data_incep::date, data_sf::date;
        PERFORM set_config('search_path', cale, true);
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
LANGUAGE sql VOLATILE AS $$
SELECT a.firma, a.cod_cci, a.data_incep_bal, a.data_sf_bal, a.conts, max(a.den_conts)::varchar(100),
       sum(a.sold_db_init_lei), sum(a.sold_cr_init_lei), sum(a.total_rulaj_db_ant_lei), sum(a.total_rulaj_cr_ant_lei),
       sum(a.rulaj_db_lei), sum(a.rulaj_cr_lei), sum(a.total_rulaj_db_lei), sum(a.total_rulaj_cr_lei),
       sum(a.total_sume_db_lei), sum(a.total_sume_cr_lei), sum(a.sold_db_lei), sum(a.sold_cr_lei),
       sum(a.sold_db_lei_recalc), sum(a.sold_cr_lei_recalc)
  FROM o_holding_view_contab_bal_balanta_a_prez_sold(gl_schema, data_incep, data_sf) a
 GROUP BY a.firma, a.cod_cci, a.data_incep_bal, a.data_sf_bal, a.conts
$$;

-- The second company of the demo group.
INSERT INTO firme_grup (firma, schema_bd, cod_cci, ordine, grup) VALUES
    ('KVO Servicii SRL', 'kvo2', 'RO87654321', 2, 'Grup KVO')
ON CONFLICT DO NOTHING;
UPDATE firme_grup SET ordine = 1 WHERE schema_bd = 'kvo1';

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
    ('eu'), ('conts'), ('conta'), ('conta_lang'), ('conta_sold'), ('doc'), ('doc_contare'), ('conta_rulaj_luna');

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

-- Runs `pselect` once for every active member of the group of gl_schema (the
-- calling company's database), in the group's order, with the member's
-- schema of foreign tables first on the search path: the company's own
-- definitions (o_contab_bal_a ...) read its tables, and %1$I in `pselect`
-- names that schema. The member's rows are the function's: $1 the member's
-- name, $2 its fiscal code, $3 the first day of the month of data_incep, $4
-- the last day of the month of data_sf (the screens send the month's end as
-- its last moment, or that minus one day: the whole month counts). `prand`,
-- a null of the rows' type, names the type. Every consolidated report of the
-- group runs through here; `perioada` names it in the message for a missing
-- period ("Perioada <perioada> holding nu este completa."). No member's
-- data_list is read or written.
CREATE OR REPLACE FUNCTION o_holding_pe_firme(gl_schema text, data_incep timestamptz, data_sf timestamptz,
                                              perioada text, pselect text, prand anyelement)
RETURNS SETOF anyelement
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    cale text := current_setting('search_path');
    d0 date;
    d1 date;
BEGIN
    IF data_incep IS NULL OR data_sf IS NULL THEN
        RAISE EXCEPTION 'Perioada % holding nu este completa.', perioada;
    END IF;
    d0 := date_trunc('month', data_incep::date)::date;
    d1 := (date_trunc('month', data_sf::date) + interval '1 month - 1 day')::date;
    FOR f IN SELECT * FROM o_holding_firme(gl_schema) LOOP
        PERFORM set_config('search_path', format('%I, public', f.schema_bd), true);
        RETURN QUERY EXECUTE format(pselect, f.schema_bd) USING f.firma, f.cod_cci, d0, d1;
        PERFORM set_config('search_path', cale, true);
    END LOOP;
END
$$;

-- The group's balance rows: a member company's own rows with the company
-- first (row shapes only, see contab_bal_lei_rand).
CREATE TABLE holding_bal_a_rand (
    firma varchar, cod_cci varchar, data_incep_bal date, data_sf_bal date, conts varchar,
    conta varchar, den_conta varchar, moneda varchar, LIKE contab_bal_lei_rand, den_conts varchar);
CREATE TABLE holding_bal_s_rand (
    firma varchar, cod_cci varchar, data_incep_bal date, data_sf_bal date, conts varchar,
    den_conts varchar, LIKE contab_bal_lei_rand);

-- Analytic balance of the group: one row per member company and account,
-- each member's rows computed by the company's own definition over its
-- tables. gl_schema is the calling company's database: its group is
-- consolidated.
CREATE OR REPLACE FUNCTION o_holding_view_contab_bal_balanta_a_prez_sold(gl_schema text, data_incep timestamptz,
                                                                         data_sf timestamptz)
RETURNS SETOF holding_bal_a_rand
LANGUAGE sql AS $$
SELECT * FROM o_holding_pe_firme(gl_schema, data_incep, data_sf, 'balantei', '
    SELECT $1, $2, b.data_incep_bal, b.data_sf_bal, b.conts, b.conta, b.den_conta, b.moneda,
           b.sold_db_init_lei, b.sold_cr_init_lei, b.total_rulaj_db_ant_lei, b.total_rulaj_cr_ant_lei,
           b.rulaj_db_lei, b.rulaj_cr_lei, b.total_rulaj_db_lei, b.total_rulaj_cr_lei,
           b.total_sume_db_lei, b.total_sume_cr_lei, b.sold_db_lei, b.sold_cr_lei,
           b.sold_db_lei_recalc, b.sold_cr_lei_recalc, k.den_conts
      FROM o_contab_bal_a($3, $4, false, true) b LEFT JOIN conts k ON k.conts = b.conts',
    NULL::holding_bal_a_rand)
$$;

-- Synthetic balance of the group: one row per member company and synthetic
-- account, the company's own synthetic balance (the sums of its analytic rows).
CREATE OR REPLACE FUNCTION o_holding_view_contab_bal_balanta_s(gl_schema text, data_incep timestamptz,
                                                               data_sf timestamptz)
RETURNS SETOF holding_bal_s_rand
LANGUAGE sql AS $$
SELECT * FROM o_holding_pe_firme(gl_schema, data_incep, data_sf, 'balantei', '
    SELECT $1, $2, s.data_incep_bal, s.data_sf_bal, s.conts, s.den_conts,
           s.sold_db_init_lei, s.sold_cr_init_lei, s.total_rulaj_db_ant_lei, s.total_rulaj_cr_ant_lei,
           s.rulaj_db_lei, s.rulaj_cr_lei, s.total_rulaj_db_lei, s.total_rulaj_cr_lei,
           s.total_sume_db_lei, s.total_sume_cr_lei, s.sold_db_lei, s.sold_cr_lei,
           s.sold_db_lei_recalc, s.sold_cr_lei_recalc
      FROM o_contab_bal_s($3, $4) s',
    NULL::holding_bal_s_rand)
$$;

-- The second company of the demo group.
INSERT INTO firme_grup (firma, schema_bd, cod_cci, ordine, grup) VALUES
    ('KVO Servicii SRL', 'kvo2', 'RO87654321', 2, 'Grup KVO')
ON CONFLICT DO NOTHING;
UPDATE firme_grup SET ordine = 1 WHERE schema_bd = 'kvo1';

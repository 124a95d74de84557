-- Currencies and exchange rates, the own company's bank accounts, turnover
-- thresholds and work-point periods, internal orders with their groups,
-- transport modes and booking to-do lists, and the server functions these
-- screens call (rates of a day, IBAN check, orders from a flight schedule).

-- ---------------------------------------------------------------- currencies

CREATE TABLE moneda (
    moneda             varchar(3) PRIMARY KEY,
    den_moneda         varchar(30),
    lim_sup_reg_inc_pl double precision,
    discontinued       boolean NOT NULL DEFAULT false
);

-- Rates of a day and a currency: one row per day and currency.
CREATE TABLE curs (
    data_curs     date       NOT NULL,
    moneda        varchar(3) NOT NULL,
    curs_bnr      double precision,
    curs_vinzare  double precision,
    curs_vama     double precision,
    curs_contabil double precision,
    CONSTRAINT curs_pkey PRIMARY KEY (data_curs, moneda)
);

-- The rates the central bank published, as received by the rate feed.
CREATE TABLE curs_bnr_publicat (
    data_curs date       NOT NULL,
    moneda    varchar(3) NOT NULL,
    curs_bnr  double precision NOT NULL,
    PRIMARY KEY (data_curs, moneda)
);

-- Every published rate: day, currency, rate (in this order).
CREATE OR REPLACE FUNCTION o_curs_bnr()
RETURNS TABLE (data_curs date, moneda varchar(3), curs_bnr double precision)
LANGUAGE sql STABLE AS $$
    SELECT p.data_curs, p.moneda, p.curs_bnr FROM curs_bnr_publicat p ORDER BY p.data_curs, p.moneda
$$;

-- ---------------------------------------------------------------- own company

CREATE TABLE tip_punct_lucru (
    tip_punct_lucru varchar(15) PRIMARY KEY,
    discontinued    boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_cont_banca (
    tip_cont_banca varchar(10) PRIMARY KEY,
    discontinued   boolean NOT NULL DEFAULT false
);

-- Periods recorded per work point, with who entered them.
CREATE TABLE eu_punct_lucru_perioade_covid (
    id_perioada      serial PRIMARY KEY,
    eu_punct_lucru   varchar(50) NOT NULL,
    data_incep_covid date,
    data_sf_covid    date,
    emitent          varchar(100)
);
CREATE INDEX eu_punct_lucru_perioade_covid_pl_idx ON eu_punct_lucru_perioade_covid (eu_punct_lucru);

-- Own bank accounts; (banca, cont_banca) identifies an account and is never
-- null, so "(banca, cont_banca) not in (...)" always decides.
CREATE TABLE eu_banca (
    banca                       varchar(100) NOT NULL,
    cont_banca                  varchar(28)  NOT NULL,
    moneda                      varchar(3),
    eu_punct_lucru              varchar(50),
    conts                       varchar(7),
    conta                       varchar(25),
    jurnal                      varchar(10),
    da_nu_implicit              boolean NOT NULL DEFAULT false,
    da_nu_implicit_pos          boolean NOT NULL DEFAULT false,
    nr_zile_medie_an_default    integer DEFAULT 365,
    zile_decalaj_dobinda_finala integer DEFAULT 0,
    tip_cont_banca              varchar(10),
    partener_dividende          varchar(100),
    discontinued                boolean NOT NULL DEFAULT false,
    PRIMARY KEY (banca, cont_banca)
);

-- Accounts hidden from an operator.
CREATE TABLE emitent_eu_banca_interzis (
    emitent    varchar(100) NOT NULL,
    banca      varchar(100) NOT NULL,
    cont_banca varchar(28)  NOT NULL,
    PRIMARY KEY (emitent, banca, cont_banca)
);

-- Turnover thresholds, from the day they apply.
CREATE TABLE eu_cifra_afaceri (
    data_schimbare_plafon date PRIMARY KEY,
    da_nu_tva_la_incasare boolean NOT NULL DEFAULT false,
    cifra_afaceri         bigint
);

-- Audit of actions on sensitive tables (the courier clients write it too).
CREATE TABLE IF NOT EXISTS actiuni_baza_date (
    id             bigserial PRIMARY KEY,
    data_actiune   timestamp NOT NULL DEFAULT now(),
    actiune        varchar(50),
    emitent        varchar(100),
    eu_punct_lucru varchar(50),
    obs            varchar(50)
);

-- True for a well-formed IBAN: a known country with its length, and the
-- check digits (ISO 13616, mod 97 = 1). Blanks are ignored.
CREATE OR REPLACE FUNCTION o_verif_iban(piban text)
RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s       text := upper(regexp_replace(coalesce(piban, ''), '\s', '', 'g'));
    wanted  integer;
    moved   text;
    rest    integer := 0;
    ch      text;
    digits  text;
    i       integer;
    j       integer;
BEGIN
    IF s !~ '^[A-Z]{2}[0-9]{2}[A-Z0-9]+$' THEN
        RETURN false;
    END IF;
    SELECT l.len INTO wanted FROM (VALUES
        ('AD', 24), ('AT', 20), ('BE', 16), ('BG', 22), ('CH', 21), ('CY', 28), ('CZ', 24), ('DE', 22),
        ('DK', 18), ('EE', 20), ('ES', 24), ('FI', 18), ('FR', 27), ('GB', 22), ('GR', 27), ('HR', 21),
        ('HU', 28), ('IE', 22), ('IS', 26), ('IT', 27), ('LI', 21), ('LT', 20), ('LU', 20), ('LV', 21),
        ('MC', 27), ('MD', 24), ('MT', 31), ('NL', 18), ('NO', 15), ('PL', 28), ('PT', 25), ('RO', 24),
        ('RS', 22), ('SE', 24), ('SI', 19), ('SK', 24), ('SM', 27), ('TR', 26), ('UA', 29)
    ) AS l (tara, len) WHERE l.tara = left(s, 2);
    IF wanted IS NULL OR length(s) <> wanted THEN
        RETURN false;
    END IF;
    moved := substr(s, 5) || left(s, 4);
    FOR i IN 1 .. length(moved) LOOP
        ch := substr(moved, i, 1);
        IF ch BETWEEN 'A' AND 'Z' THEN
            digits := (ascii(ch) - 55)::text;
        ELSE
            digits := ch;
        END IF;
        FOR j IN 1 .. length(digits) LOOP
            rest := (rest * 10 + substr(digits, j, 1)::integer) % 97;
        END LOOP;
    END LOOP;
    RETURN rest = 1;
END;
$$;

-- ---------------------------------------------------------------- internal orders

CREATE TABLE gr_com_int (
    gr_com_int   text PRIMARY KEY,
    discontinued boolean NOT NULL DEFAULT false
);

CREATE TABLE to_do_list_mod_transport (
    to_do_list_mod_transport varchar(30) PRIMARY KEY,
    discontinued             boolean NOT NULL DEFAULT false
);

CREATE TABLE com_int (
    com_int                         varchar(25) PRIMARY KEY,
    den_comanda                     varchar(250),
    data_incep                      date,
    data_sf                         date,
    com_int_sup                     varchar(25),
    gr_com_int                      text,
    tip_com_int                     text,
    data_confirmare_decont          timestamp,
    partener                        varchar(100),
    da_nu_voucher                   boolean NOT NULL DEFAULT false,
    conts_gest                      varchar(7),
    conta_gest                      varchar(25),
    tara_destinatie                 text,
    oras_destinatie                 text,
    to_do_list_mod_transport        varchar(30),
    aeroport_destinatie             varchar(10),
    ora_plecare                     varchar(5),
    ora_sosire                      varchar(5),
    zi_din_saptamana                varchar(10),
    loc                             varchar(25),
    tip_centru_cost                 varchar(10),
    da_nu_regie                     boolean NOT NULL DEFAULT false,
    moneda                          varchar(3),
    eu_punct_lucru                  varchar(50),
    tara_plecare                    text,
    oras_plecare                    text,
    aeroport_plecare                varchar(10),
    nume_hotel                      text,
    val_comanda                     double precision,
    coef_pret                       double precision,
    proc_regie_controlat            numeric(18,5),
    fire_order                      integer,
    nr_ore_manopera                 double precision,
    stare_aproviz                   varchar(15),
    obs_aproviz                     varchar(1000),
    data_export                     timestamp,
    data_import                     timestamp,
    cant_lans                       double precision,
    da_nu_in_postcalcul             boolean NOT NULL DEFAULT false,
    id_auto                         varchar(25),
    km_bord                         integer,
    da_nu_returnare_piese_inlocuite boolean NOT NULL DEFAULT false,
    data_sf_estimata                date,
    data_sf_initiala                date,
    data_emitere                    date,
    emitent_com_int                 varchar(100),
    discontinued                    boolean NOT NULL DEFAULT false
);
CREATE INDEX com_int_lower_com_int_idx ON com_int (lower(com_int) text_pattern_ops);
CREATE INDEX com_int_data_sf_idx ON com_int (data_sf);

CREATE TABLE to_do_list_tip_op_rezervare (
    scv                        integer,
    operatie                   varchar(100) PRIMARY KEY,
    da_nu_operatie_principala  boolean NOT NULL DEFAULT false,
    nr_zile_fata_de_referinta  integer,
    da_nu_referinta_data_incep boolean NOT NULL DEFAULT true,
    to_do_list_mod_transport   varchar(30)
);

CREATE TABLE to_do_list_ag_turism_rezervare (
    com_int               varchar(25)  NOT NULL,
    operatie              varchar(100) NOT NULL,
    data_limita_rezolvare date         NOT NULL,
    data_rezolvare        timestamp,
    agent_rezolvat        varchar(100),
    obs                   text,
    PRIMARY KEY (com_int, operatie)
);

-- Internal orders from the flight schedule loaded into acurse_avion (the
-- caller's own work table: the name is resolved in the caller's session, so
-- a temporary table of that name comes first). One order per flight and day;
-- an order that exists already is left as it is.
CREATE OR REPLACE FUNCTION o_velmaro_import_curse_avion(pemitent text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    INSERT INTO com_int (com_int, den_comanda, data_incep, data_sf, tip_com_int, ora_plecare, ora_sosire,
                         zi_din_saptamana, eu_punct_lucru, emitent_com_int, obs_aproviz, data_emitere)
    SELECT DISTINCT ON (k.cheie)
           k.cheie,
           left(coalesce(a.ruta, ''), 250),
           k.zi, k.zi, 'CURSA',
           left(a.plecare, 5), left(a.sosire, 5),
           left(to_char(k.zi, 'FMDay'), 10),
           (SELECT e.eu_punct_lucru FROM emitent e WHERE e.emitent = pemitent),
           pemitent,
           left(coalesce(a.avion, ''), 1000),
           current_date
      FROM acurse_avion a
     CROSS JOIN LATERAL (
           SELECT CASE WHEN a.zi ~ '^\d{4}-\d{2}-\d{2}$' THEN a.zi::date END AS zi,
                  left(coalesce(a.nrcursa, '') || ' ' || coalesce(a.zi, ''), 25) AS cheie
           ) k
     WHERE coalesce(a.nrcursa, '') <> ''
    ON CONFLICT (com_int) DO NOTHING;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END;
$$;

-- Company database: core tables read by start-up, the data module and the
-- shared screen services (operators, company row, modules, report period,
-- configuration, languages and caption translations, login log, document
-- numbering, saved grid layouts).

-- Languages of the operators.
CREATE TABLE lang (
    lang                    varchar(15) PRIMARY KEY,
    da_nu_traducere_articol boolean     NOT NULL DEFAULT false
);

-- Caption translations: the designed caption (den) and its text in a language.
-- The translator looks rows up by lang and lower(trim(den)).
CREATE TABLE den_frm_lang (
    lang     varchar(15)  NOT NULL,
    den      varchar(200) NOT NULL,
    den_lang varchar(200),
    PRIMARY KEY (lang, den)
);

-- The own company (one row).
CREATE TABLE eu (
    eu                         varchar(100) PRIMARY KEY,
    cod_cci                    varchar(20),
    atribut_fiscal             varchar(3),
    reg_comert_jud             varchar(5),
    reg_comert_nr              varchar(7),
    reg_comert_data            date,
    adresa                     varchar(100),
    localit                    varchar(30),
    judet                      varchar(15),
    tara                       varchar(3),
    cod_postal                 varchar(6),
    telefon                    varchar(50),
    email_adr                  varchar(100),
    capital_social             numeric(18,2),
    banca                      varchar(100),
    cont_banca                 varchar(28),
    tip_contabilitate          varchar(50),
    data_incep_activitate      date,
    da_nu_platitor_tva         boolean NOT NULL DEFAULT true,
    da_nu_tva_la_incasare      boolean NOT NULL DEFAULT false,
    da_nu_balanta_pe_obiective boolean NOT NULL DEFAULT false,
    jas_ip                     varchar(100),   -- report service, internal address (host:port)
    jas_ip_ext                 varchar(100)    -- report service, external address (host:port)
);

-- Work points of the company.
CREATE TABLE eu_punct_lucru (
    eu_punct_lucru                  varchar(50) PRIMARY KEY,
    localit                         varchar(30),
    da_nu_pret_pe_punct_lucru       boolean NOT NULL DEFAULT false,
    cod_fiscal_punct_lucru          varchar(15),
    gln_pl                          varchar(13),
    adresa_punct_lucru              varchar(50),
    nr_strada                       varchar(10),
    strada                          varchar(50),
    cod_postal                      varchar(6),
    bloc                            varchar(10),
    scara                           varchar(5),
    etaj                            varchar(3),
    apartament                      varchar(5),
    sector                          varchar(1),
    tip_punct_lucru                 varchar(15),
    banca_pl                        varchar(100),
    cont_banca_pl                   varchar(28),
    conts_decontari                 varchar(7),
    conta_decontari                 varchar(25),
    eu_punct_lucru_procesare        varchar(50),
    ora_modificare_pret_punct_lucru interval,
    discontinued                    boolean NOT NULL DEFAULT false
);

-- Operators, agents, drivers and other issuers of documents.
-- lang is deliberately not a foreign key: an operator may name a language
-- that has no row in lang (then no caption is translated).
CREATE TABLE emitent (
    emitent                 varchar(100) PRIMARY KEY,
    eu_punct_lucru          varchar(50),
    da_nu_adaugare_partener boolean NOT NULL DEFAULT false,
    da_nu_schimbare_pl      boolean NOT NULL DEFAULT false,
    lang                    varchar(15),
    lang2                   varchar(15),
    rol_win                 text,
    este_emitent            boolean NOT NULL DEFAULT false,
    este_operator           boolean NOT NULL DEFAULT false,
    este_comisionar         boolean NOT NULL DEFAULT false,
    este_sofer              boolean NOT NULL DEFAULT false,
    proc_comisionar         numeric(9,4),
    banca_eu_default        varchar(100),
    cont_banca_eu_default   varchar(28),
    casa                    varchar(25),
    moneda                  varchar(3),
    magazie_sursa_default   varchar(5),
    magazie_dest_default    varchar(5),
    com_int                 varchar(25),
    loc                     varchar(50),
    ci_nume                 varchar(100),
    ci_serie                varchar(3),
    ci_nr                   varchar(25),
    ci_data_elib            date,
    ci_elib                 varchar(25),
    cnp                     varchar(13),
    functie                 varchar(50),
    email_adr               varchar(100),
    da_nu_generare_op       boolean NOT NULL DEFAULT false,
    discontinued            boolean NOT NULL DEFAULT false
);

-- Modules of the suite and their dates. data_co is the first day of the open
-- accounting month; data_sold_initial the date of the opening balance.
CREATE TABLE aplicatie (
    aplicatie            varchar(50) PRIMARY KEY,
    data_blocare         date,
    operator_blocare     varchar(100),
    data_actiune_blocare timestamp,
    data_sold_initial    date,
    data_co              date,
    operator_co          varchar(100),
    data_actiune_co      timestamp,
    discontinued         boolean NOT NULL DEFAULT false,
    nume_exe             varchar(50)
);

-- Report period row, read by the report views. Exactly one row and no key:
-- the program updates it in place. The unique index on a constant keeps a
-- second row out.
CREATE TABLE data_list (
    data_incep       date,
    data_sf          date,
    data_incep_f     date,
    data_sf_f        date,
    data_incep_bal   date,
    data_sf_bal      date,
    moneda_raportare varchar(3),
    curs_raportare   double precision
);
CREATE UNIQUE INDEX data_list_un_singur_rand ON data_list ((true));

-- The report period as the current transaction sees it: the one place every
-- view and function of this database reads the period from. The program's
-- period guard sets the columns of its report in the transaction's setting
-- kvo.data_list (set_config(..., true): a JSON object, one key per column it
-- sets; a JSON null is a null); each column takes that value, else the
-- shared row's. So two operators' reports with different periods read side
-- by side, each its own dates, currency and rate, while the suite's other
-- readers (and a transaction that set nothing) read the shared row. One row,
-- like the table.
CREATE OR REPLACE VIEW data_list_curent AS
SELECT CASE WHEN t.v ? 'data_incep' THEN (t.v ->> 'data_incep')::date ELSE l.data_incep END AS data_incep,
       CASE WHEN t.v ? 'data_sf' THEN (t.v ->> 'data_sf')::date ELSE l.data_sf END AS data_sf,
       CASE WHEN t.v ? 'data_incep_f' THEN (t.v ->> 'data_incep_f')::date ELSE l.data_incep_f END AS data_incep_f,
       CASE WHEN t.v ? 'data_sf_f' THEN (t.v ->> 'data_sf_f')::date ELSE l.data_sf_f END AS data_sf_f,
       CASE WHEN t.v ? 'data_incep_bal' THEN (t.v ->> 'data_incep_bal')::date
            ELSE l.data_incep_bal END AS data_incep_bal,
       CASE WHEN t.v ? 'data_sf_bal' THEN (t.v ->> 'data_sf_bal')::date ELSE l.data_sf_bal END AS data_sf_bal,
       CAST(CASE WHEN t.v ? 'moneda_raportare' THEN t.v ->> 'moneda_raportare'
                 ELSE l.moneda_raportare END AS varchar(3)) AS moneda_raportare,
       CASE WHEN t.v ? 'curs_raportare' THEN (t.v ->> 'curs_raportare')::double precision
            ELSE l.curs_raportare END AS curs_raportare
  FROM public.data_list l
 CROSS JOIN (SELECT nullif(current_setting('kvo.data_list', true), '')::jsonb AS v) t;

-- Configuration (one row): where the shared general database lives, and flags.
CREATE TABLE config_kvo (
    ip_kvo_gen          varchar(100),
    port_kvo_gen        varchar(10),
    versiune_kvo        varchar(30),
    da_nu_ssl           boolean NOT NULL DEFAULT false,
    da_nu_super_login   boolean NOT NULL DEFAULT false,
    mail_server         varchar(100),
    mail_port           varchar(10),
    mail_utilizator     varchar(100),
    mail_subiect        text,
    mail_text           text,
    cod_bare_de_la      bigint,
    cod_bare_pana_la    bigint,
    da_nu_cod_bare_auto boolean NOT NULL DEFAULT false
);
CREATE UNIQUE INDEX config_kvo_un_singur_rand ON config_kvo ((true));

-- Login log. Rows of this table and the calls of o_super_login_log_apl take
-- their id from one sequence, so the order of the two is visible.
CREATE SEQUENCE super_login_log_seq;

CREATE TABLE super_login_log_apl (
    id                     bigint PRIMARY KEY DEFAULT nextval('super_login_log_seq'),
    data_timp              timestamp NOT NULL DEFAULT now(),
    utiliz                 varchar(100),
    aplic                  varchar(50),
    actiune                varchar(50),
    utiliz_editat          varchar(100),
    descriere_actiune      text,
    inf_aditionale_actiune text
);

CREATE TABLE super_login_log_apl_apel (
    id        bigint PRIMARY KEY DEFAULT nextval('super_login_log_seq'),
    data_timp timestamp NOT NULL DEFAULT now(),
    utiliz    varchar(100),
    aplic     varchar(50),
    actiune   varchar(50)
);

-- Records a login ("in") or logout ("out") of an operator in an application.
-- Returns the id of the recorded call. A plain SQL function: it runs at
-- every start-up in a fresh session, where a procedural one would first
-- have to load its language and compile.
CREATE FUNCTION o_super_login_log_apl(putiliz text, paplic text, pactiune text)
RETURNS bigint
LANGUAGE sql AS $$
    INSERT INTO super_login_log_apl_apel (utiliz, aplic, actiune)
    VALUES (putiliz, paplic, pactiune)
    RETURNING id;
$$;

-- Document numbering: an optional series per document type, and the last
-- number given per document type and year.
CREATE TABLE serie_doc (
    tip_doc varchar(7) PRIMARY KEY,
    ser_doc varchar(5) NOT NULL DEFAULT ''
);

CREATE TABLE contor_nr_doc (
    tip_doc      varchar(7) NOT NULL,
    an           integer    NOT NULL,
    ultim_nr_doc bigint     NOT NULL,
    PRIMARY KEY (tip_doc, an)
);

-- Next document number for a type in the year of pdata_doc (today when
-- null): vnr_doc is the number, vser_doc the type's series, vser_nr_doc both
-- together. The counter is taken and persisted in one statement, so two
-- sessions never get the same number. The operator and warehouse are
-- accepted for the calling convention and do not change the numbering.
CREATE FUNCTION o_gen_calc_nr_doc(ptip_doc text, pemitent text, pmagazie text, pdata_doc timestamptz,
                                  OUT vser_nr_doc varchar, OUT vser_doc varchar, OUT vnr_doc bigint)
LANGUAGE plpgsql AS $$
DECLARE
    van integer;
BEGIN
    IF coalesce(trim(ptip_doc), '') = '' THEN
        RAISE EXCEPTION 'Tipul documentului nu este completat.';
    END IF;
    van := extract(year FROM coalesce(pdata_doc, now()))::integer;

    INSERT INTO contor_nr_doc AS c (tip_doc, an, ultim_nr_doc)
    VALUES (ptip_doc, van, 1)
    ON CONFLICT (tip_doc, an) DO UPDATE SET ultim_nr_doc = c.ultim_nr_doc + 1
    RETURNING c.ultim_nr_doc INTO vnr_doc;

    SELECT s.ser_doc INTO vser_doc FROM serie_doc s WHERE s.tip_doc = ptip_doc;
    vser_doc := coalesce(vser_doc, '');
    vser_nr_doc := vser_doc || vnr_doc::text;
END;
$$;

-- Saved grid layouts, per grid name; emitent is the operator who owns the row.
CREATE TABLE grid_style (
    grid_name         varchar(30)  NOT NULL,
    style_name        varchar(50)  NOT NULL,
    data_creare       date         NOT NULL DEFAULT current_date,
    emitent           varchar(100) NOT NULL,
    grid_style_string text,
    discontinued      boolean      NOT NULL DEFAULT false,
    grid_style_bytea  bytea,
    grid_style_lo     oid,
    PRIMARY KEY (grid_name, style_name)
);

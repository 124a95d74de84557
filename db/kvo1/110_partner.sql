-- Partner register: the card's further columns, the partner's one-to-many
-- tables, the fiscal-code checks and the VAT-on-collection history.

-- Columns of the card that the first partner table did not carry.
ALTER TABLE partener
    ADD COLUMN IF NOT EXISTS tip_benef_taxe                  text,
    ADD COLUMN IF NOT EXISTS da_nu_nec_aprov_st              boolean NOT NULL DEFAULT false,
    ADD COLUMN IF NOT EXISTS limita_creditare_la_client      double precision,
    ADD COLUMN IF NOT EXISTS limita_creditare_de_la_furnizor double precision,
    ADD COLUMN IF NOT EXISTS val_asig_neplata                double precision,
    ADD COLUMN IF NOT EXISTS nr_zile_intirz_admise           integer,
    ADD COLUMN IF NOT EXISTS cod_incasare_non_cash           text,
    ADD COLUMN IF NOT EXISTS data_email_confirmare_sold_cl   date,
    ADD COLUMN IF NOT EXISTS data_email_confirmare_sold_furn date,
    ADD COLUMN IF NOT EXISTS data_email_instiintare_plata    date,
    ADD COLUMN IF NOT EXISTS data_nastere_autor              date,
    ADD COLUMN IF NOT EXISTS data_moarte_autor               date,
    ADD COLUMN IF NOT EXISTS data_export                     timestamp,
    ADD COLUMN IF NOT EXISTS data_import                     timestamp,
    ADD COLUMN IF NOT EXISTS partener_corect                 text,
    ADD COLUMN IF NOT EXISTS da_nu_keyacc                    boolean NOT NULL DEFAULT false,
    ADD COLUMN IF NOT EXISTS gr_art_contare_client_default   varchar(30),
    ADD COLUMN IF NOT EXISTS gr_art_contare_furnizor_default varchar(30);

-- The register's search runs lower(column) like a pattern.
CREATE INDEX IF NOT EXISTS partener_lower_partener_idx ON partener (lower(partener) text_pattern_ops);
CREATE INDEX IF NOT EXISTS partener_lower_cod_cci_idx ON partener (lower(cod_cci) text_pattern_ops);

-- Work points of the partners.
CREATE TABLE IF NOT EXISTS partener_punct_lucru (
    partener                        varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    partener_punct_lucru            varchar(50)  NOT NULL,
    localit_punct_lucru             varchar(30),
    strada_pl                       varchar(50),
    nr_strada_pl                    varchar(10),
    bloc_pl                         varchar(10),
    scara_pl                        varchar(5),
    etaj_pl                         varchar(5),
    apt_pl                          varchar(5),
    sector_pl                       varchar(1),
    adresa_punct_lucru              varchar(100),
    cod_postal_adresa_pl            varchar(6),
    cod_fiscal_partener_punct_lucru varchar(15),
    gln_pl                          varchar(13),
    telefon_pl                      varchar(50),
    email_adr_pl                    varchar(50),
    magazie_pl                      varchar(5),
    comisionar                      varchar(100),
    adr_pl_localitate               text,
    adr_pl_judet                    text,
    adr_pl_cod_iso_tara             text,
    adr_pl_cod_iso_judet            text,
    adr_pl_strada                   text,
    adr_pl_nr_strada                text,
    adr_pl_adresa                   text,
    orar_receptie_marfa             text,
    gr_partener_pl                  text,
    discontinued                    boolean NOT NULL DEFAULT false,
    data_export                     timestamp,
    data_import                     timestamp,
    PRIMARY KEY (partener, partener_punct_lucru)
);

-- Contact persons; scv numbers the partner's contacts.
CREATE TABLE IF NOT EXISTS partener_contact (
    partener             varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    scv                  integer      NOT NULL,
    persoana_contact     varchar(100),
    functie              varchar(20),
    telefon              varchar(50),
    email_adr            varchar(50),
    partener_punct_lucru varchar(50),
    data_ins             timestamp DEFAULT now(),
    discontinued         boolean NOT NULL DEFAULT false,
    PRIMARY KEY (partener, scv)
);

-- Bank accounts of the partners.
CREATE TABLE IF NOT EXISTS partener_banca (
    partener       varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    banca          varchar(100) NOT NULL,
    cont_banca     varchar(34)  NOT NULL,  -- an IBAN has at most 34 characters
    moneda         varchar(3),
    da_nu_implicit boolean NOT NULL DEFAULT false,
    discontinued   boolean NOT NULL DEFAULT false,
    data_export    timestamp,
    data_import    timestamp,
    PRIMARY KEY (partener, banca, cont_banca)
);

-- The own company's bank account that a partner knows.
CREATE TABLE IF NOT EXISTS partener_eu_banca (
    partener   varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    banca      varchar(100) NOT NULL,
    cont_banca varchar(28)  NOT NULL,
    PRIMARY KEY (partener, banca, cont_banca)
);

-- Posting accounts of a partner per currency.
CREATE TABLE IF NOT EXISTS part_mon_conta (
    partener     varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    moneda       varchar(3)   NOT NULL,
    conts_client varchar(7),
    conta_client varchar(25),
    conts_furn   varchar(7),
    conta_furn   varchar(25),
    conts_avzf   varchar(7),
    conta_avzf   varchar(25),
    PRIMARY KEY (partener, moneda)
);

-- Insolvency notes.
CREATE TABLE IF NOT EXISTS clienti_nesolvabili (
    id       bigserial PRIMARY KEY,
    partener varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    obs      varchar(100),
    emitent  varchar(100),
    data_ins date
);

-- Turnover and VAT-on-collection history of a partner.
CREATE TABLE IF NOT EXISTS partener_cifra_afaceri (
    partener              varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    data_schimbare_plafon date         NOT NULL,
    da_nu_tva_la_incasare boolean      NOT NULL DEFAULT false,
    cifra_afaceri         bigint,
    PRIMARY KEY (partener, data_schimbare_plafon)
);

-- FTP accounts of a partner (the password is kept as plain text).
CREATE TABLE IF NOT EXISTS partener_ftp_user (
    partener  varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE,
    user_name text         NOT NULL,
    user_pass text,
    PRIMARY KEY (partener, user_name)
);

CREATE TABLE IF NOT EXISTS politica_pret (
    politica_pret     varchar(10) PRIMARY KEY,
    politica_pret_den varchar(200),
    discontinued      boolean NOT NULL DEFAULT false
);

CREATE TABLE IF NOT EXISTS comis_volum_vinz_client (
    comis_volum_vinz_client varchar(25) PRIMARY KEY,
    proc_comis              double precision,
    discontinued            boolean NOT NULL DEFAULT false
);

CREATE TABLE IF NOT EXISTS comis_nr_zile_int (
    nr_zile_int  integer PRIMARY KEY,
    proc_comis   double precision,
    discontinued boolean NOT NULL DEFAULT false
);

-- The tax authority's register of VAT on collection as loaded into the
-- company database: one period per fiscal code (digits only), open while
-- data_sfarsit is null.
CREATE TABLE IF NOT EXISTS registru_tva_incasare (
    cui           bigint NOT NULL,
    data_inceput  date   NOT NULL,
    data_sfarsit  date,
    PRIMARY KEY (cui, data_inceput)
);

-- A fiscal code split into its fiscal attribute (the leading letters, "RO")
-- and the code itself. Blanks are dropped and letters upper-cased.
CREATE OR REPLACE FUNCTION o_cui_atribut_fiscal(pcuiatributfiscal text,
                                                OUT patributfiscal text, OUT pcui text)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s text := upper(regexp_replace(coalesce(pcuiatributfiscal, ''), '\s', '', 'g'));
BEGIN
    patributfiscal := coalesce(substring(s FROM '^[A-Z]+'), '');
    pcui := substr(s, length(patributfiscal) + 1);
END;
$$;

-- True for a Romanian company fiscal code: 2 to 10 digits, with or without
-- the fiscal attribute in front, whose last digit is the check digit
-- (weights 7,5,3,2,1,7,5,3,2 aligned right, sum * 10 mod 11, 10 giving 0).
CREATE OR REPLACE FUNCTION o_gen_is_valid_cui(p_cui text)
RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    c      text := (o_cui_atribut_fiscal(p_cui)).pcui;
    body   text;
    cheie  constant text := '753217532';
    suma   integer := 0;
    ctrl   integer;
    i      integer;
BEGIN
    IF c !~ '^[0-9]{2,10}$' THEN
        RETURN false;
    END IF;
    body := lpad(left(c, length(c) - 1), 9, '0');
    FOR i IN 1 .. 9 LOOP
        suma := suma + substr(body, i, 1)::integer * substr(cheie, i, 1)::integer;
    END LOOP;
    ctrl := (suma * 10) % 11;
    IF ctrl = 10 THEN
        ctrl := 0;
    END IF;
    RETURN ctrl = right(c, 1)::integer;
END;
$$;

-- True for a Romanian personal numeric code (CNP): 13 digits, a sex digit
-- 1-9, a real month and day, and the check digit (weights 279146358279,
-- sum mod 11, 10 giving 1).
CREATE OR REPLACE FUNCTION s_este_cnp(p_cui text)
RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    c      text := regexp_replace(coalesce(p_cui, ''), '\s', '', 'g');
    cheie  constant text := '279146358279';
    suma   integer := 0;
    ctrl   integer;
    luna   integer;
    zi     integer;
    i      integer;
BEGIN
    IF c !~ '^[1-9][0-9]{12}$' THEN
        RETURN false;
    END IF;
    luna := substr(c, 4, 2)::integer;
    zi := substr(c, 6, 2)::integer;
    IF luna NOT BETWEEN 1 AND 12 OR zi NOT BETWEEN 1 AND 31 THEN
        RETURN false;
    END IF;
    FOR i IN 1 .. 12 LOOP
        suma := suma + substr(c, i, 1)::integer * substr(cheie, i, 1)::integer;
    END LOOP;
    ctrl := suma % 11;
    IF ctrl = 10 THEN
        ctrl := 1;
    END IF;
    RETURN ctrl = substr(c, 13, 1)::integer;
END;
$$;

-- Brings the VAT-on-collection history of the partners with this fiscal
-- code (with or without its attribute) up to the register: when a
-- partner's last history row (none: not applied) differs from the
-- register's state today, a row dated today is written (or today's row
-- corrected). Returns the number of partners whose history changed.
CREATE OR REPLACE FUNCTION o_partener_aplic_tva_la_incas_mf_kvo(pcodcci text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    vcui    text := (o_cui_atribut_fiscal(pcodcci)).pcui;
    vstare  boolean;
    vr      record;
    vn      integer := 0;
BEGIN
    IF vcui !~ '^[0-9]{1,18}$' THEN
        RETURN 0;
    END IF;
    SELECT EXISTS (SELECT 1 FROM registru_tva_incasare r
                    WHERE r.cui = vcui::bigint AND r.data_inceput <= current_date
                      AND (r.data_sfarsit IS NULL OR r.data_sfarsit >= current_date))
      INTO vstare;
    FOR vr IN
        SELECT p.partener,
               coalesce((SELECT c.da_nu_tva_la_incasare FROM partener_cifra_afaceri c
                          WHERE c.partener = p.partener
                          ORDER BY c.data_schimbare_plafon DESC LIMIT 1), false) AS ultima
          FROM partener p
         WHERE p.cod_cci IN (vcui, 'RO' || vcui)
    LOOP
        CONTINUE WHEN vr.ultima = vstare;
        INSERT INTO partener_cifra_afaceri (partener, data_schimbare_plafon, da_nu_tva_la_incasare)
        VALUES (vr.partener, current_date, vstare)
        ON CONFLICT (partener, data_schimbare_plafon)
        DO UPDATE SET da_nu_tva_la_incasare = EXCLUDED.da_nu_tva_la_incasare;
        vn := vn + 1;
    END LOOP;
    RETURN vn;
END;
$$;

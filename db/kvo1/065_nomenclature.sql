-- Reference tables kept through the nomenclature screens: geography,
-- banks, journals, warehouse types, expense groups, accounts, activities,
-- cost places, work places, financing sources with the budget documents,
-- dealer types, VAT treatments, article posting groups, tax beneficiaries,
-- delivery and transfer types, cost-tracked objects and their classes.
--
-- A row is retired by setting `discontinued`; a new row left to the default
-- is active. Keys are texts typed by the operator (nothing is generated).

-- ---------------------------------------------------------------- geography

CREATE TABLE zona (
    zona         varchar(15) PRIMARY KEY,
    discontinued boolean NOT NULL DEFAULT false
);

CREATE TABLE judet (
    judet             varchar(15) PRIMARY KEY,
    zona              varchar(15),
    cod_judet         varchar(2),
    cod_postal_judet  varchar(3),
    cod_numeric_judet varchar(2),
    reges_cod_judet   text,
    discontinued      boolean NOT NULL DEFAULT false
);

CREATE TABLE localit (
    localit      varchar(30) PRIMARY KEY,
    judet        varchar(15),
    discontinued boolean NOT NULL DEFAULT false
);

-- Streets of a locality (a street name repeats across localities).
CREATE TABLE strada (
    localit varchar(30) NOT NULL,
    strada  varchar(50) NOT NULL,
    PRIMARY KEY (localit, strada)
);

-- The postal register of localities (name, county as written there, postal
-- code, ISO country code), read through the view below.
CREATE TABLE localitate_postala (
    id                    serial PRIMARY KEY,
    localitate            text NOT NULL,
    judet                 text,
    cod_postal_localitate text,
    cod_iso_tara          text
);
CREATE INDEX localitate_postala_localitate_idx ON localitate_postala (localitate);

CREATE VIEW localitate_judet_tara AS
SELECT localitate, judet, cod_postal_localitate, cod_iso_tara
  FROM localitate_postala;

CREATE TABLE tara (
    tara         varchar(3) PRIMARY KEY,
    da_nu_ue     boolean NOT NULL DEFAULT false,
    den_tara     varchar(50),
    tara_2       varchar(2),
    cod_tara     integer,
    discontinued boolean NOT NULL DEFAULT false
);

-- ---------------------------------------------------------------- banks and journals

CREATE TABLE banca_centrala (
    banca_centrala       varchar(100) PRIMARY KEY,
    conta_banca_centrala varchar(5),
    format_export_op     varchar(10)
);

CREATE TABLE banca (
    banca            varchar(100) PRIMARY KEY,
    da_nu_trezorerie boolean NOT NULL DEFAULT false,
    banca_centrala   varchar(100),
    localit          varchar(30),
    swift            text,
    cod_bic          varchar(11),
    cod_bnr          varchar(10),
    discontinued     boolean NOT NULL DEFAULT false
);

CREATE TABLE jurnal (
    jurnal       varchar(10) PRIMARY KEY,
    den_jurnal   varchar(50),
    discontinued boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_mag (
    tip_mag      varchar(15) PRIMARY KEY,
    discontinued boolean NOT NULL DEFAULT false
);

-- ---------------------------------------------------------------- groups and accounts

-- Partner groups: names of any length.
ALTER TABLE gr_partener ALTER COLUMN gr_partener TYPE text;
ALTER TABLE gr_partener ALTER COLUMN gr_partener_sup TYPE text;

CREATE TABLE gr_chelt_ven_postc (
    gr_chelt_ven_postc         varchar(25) PRIMARY KEY,
    gr_chelt_ven_postc_sup     varchar(25),
    da_nu_chelt_postc          boolean NOT NULL DEFAULT false,
    activitate                 varchar(50),
    proc_deductibilitate       double precision,
    detalii_gr_chelt_ven_postc varchar(100),
    ordonare                   integer,
    discontinued               boolean NOT NULL DEFAULT false
);

-- Analytic accounts, keyed by the synthetic and the analytic account.
CREATE TABLE conta (
    conts                varchar(7)  NOT NULL,
    conta                varchar(25) NOT NULL,
    moneda               varchar(3),
    den_conta            varchar(100),
    gr_chelt_ven_postc   varchar(25),
    proc_deductibilitate double precision,
    discontinued         boolean NOT NULL DEFAULT false,
    conts_profit         varchar(7),
    conta_profit         varchar(25),
    PRIMARY KEY (conts, conta)
);

CREATE TABLE activitate (
    activitate            varchar(50) PRIMARY KEY,
    discontinued          boolean NOT NULL DEFAULT false,
    activitate_superioara varchar(50)
);

-- Cost places: names up to 25 characters, like the parent cost place.
ALTER TABLE loc ALTER COLUMN loc TYPE varchar(25);
ALTER TABLE loc ALTER COLUMN loc_sup TYPE varchar(25);

CREATE TABLE locm (
    cod_locm       varchar(10) PRIMARY KEY,
    den_locm       varchar(80),
    eu_punct_lucru varchar(50),
    da_nu_nota_co  boolean NOT NULL DEFAULT false,
    discontinued   boolean NOT NULL DEFAULT false
);

-- ---------------------------------------------------------------- financing and budgets

CREATE TABLE sursa_finantare (
    sursa_finantare     text PRIMARY KEY,
    den_sursa_finantare text,
    banca               varchar(100),
    cont_banca          varchar(28),
    da_nu_chelt         boolean NOT NULL DEFAULT false,
    discontinued        boolean NOT NULL DEFAULT false
);

-- Document headers (document key: date, type, number).
CREATE TABLE doc (
    data_doc date        NOT NULL,
    tip_doc  varchar(7)  NOT NULL,
    nr_doc   varchar(15) NOT NULL,
    PRIMARY KEY (data_doc, tip_doc, nr_doc)
);

-- Budget documents: the (financing source, budget chapter) pairs of a document.
CREATE TABLE doc_bvc (
    data_doc        date        NOT NULL,
    tip_doc         varchar(7)  NOT NULL,
    nr_doc          varchar(15) NOT NULL,
    sursa_finantare text        NOT NULL,
    capitol_bugetar text        NOT NULL,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, sursa_finantare, capitol_bugetar),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc (data_doc, tip_doc, nr_doc)
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX doc_bvc_tip_doc_idx ON doc_bvc (tip_doc, data_doc);

-- ---------------------------------------------------------------- commercial types

CREATE TABLE tip_dealer (
    tip_dealer        varchar(15) PRIMARY KEY,
    proc_dealer       double precision,
    tip_politica_pret varchar(10),
    discontinued      boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_tratare_tva (
    tip_tratare_tva     varchar(10) PRIMARY KEY,
    den_tip_tratare_tva varchar(50),
    da_nu_jurnal_cump   boolean NOT NULL DEFAULT false,
    da_nu_jurnal_vanz   boolean NOT NULL DEFAULT false,
    da_nu_tva_mare      boolean NOT NULL DEFAULT false,
    da_nu_tva_mic       boolean NOT NULL DEFAULT false,
    da_nu_tva_zero      boolean NOT NULL DEFAULT false,
    discontinued        boolean NOT NULL DEFAULT false
);

CREATE TABLE gr_art_contare (
    gr_art_contare varchar(30) PRIMARY KEY,
    conts_cump     varchar(7),
    conta_cump     varchar(25),
    conts_chelt    varchar(7),
    conta_chelt    varchar(25),
    conts_vanz     varchar(7),
    conta_vanz     varchar(25),
    da_nu_stocabil boolean NOT NULL DEFAULT false,
    da_nu_produs   boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_benef_taxe (
    tip_benef_taxe text PRIMARY KEY,
    discontinued   boolean NOT NULL DEFAULT false
);

CREATE TABLE mod_livrare_marfa (
    mod_livrare_marfa varchar(25) PRIMARY KEY,
    discontinued      boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_transfer_marfa (
    tip_transfer_marfa varchar(25) PRIMARY KEY,
    discontinued       boolean NOT NULL DEFAULT false
);

-- ---------------------------------------------------------------- cost-tracked objects

-- Classes of cost-tracked objects; the last change is stamped with the
-- operator and the time. (The description column is spelled "chekt".)
CREATE TABLE tip_obiect_urm_chelt (
    tip_obiect_urm_chelt      text PRIMARY KEY,
    den_tip_obiect_urm_chekt  text,
    tarif                     double precision,
    moneda                    varchar(3),
    emitent_ultima_modif      text,
    data_ultima_modif         timestamp,
    discontinued              boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_obiect_urm_chelt_grupa (
    tip_obiect_urm_chelt_grupa text PRIMARY KEY,
    discontinued               boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_obiect_urm_chelt_subgrupa (
    tip_obiect_urm_chelt_subgrupa text PRIMARY KEY,
    discontinued                  boolean NOT NULL DEFAULT false
);

CREATE TABLE obiect_urm_chelt (
    nr_obiect                     text PRIMARY KEY,
    tip_obiect_urm_chelt          text,
    tarif                         double precision,
    tip_obiect_urm_chelt_grupa    text,
    tip_obiect_urm_chelt_subgrupa text,
    magazie                       varchar(5),
    loc                           varchar(25),
    com_int                       varchar(25),
    gr_chelt_ven_postc            varchar(25),
    nr_inv                        numeric(19,0),
    den_obiect                    text,
    partener                      varchar(100),
    emitent                       varchar(100),
    coordonata_left               integer,
    coordonata_top                integer,
    discontinued                  boolean NOT NULL DEFAULT false
);

-- Master data read by the selection dialogs and the report builders:
-- partner groups, partners, partner conversion, article groups, articles,
-- warehouses and cost places.

CREATE TABLE gr_partener (
    gr_partener     varchar(50) PRIMARY KEY,
    gr_partener_den varchar(50),
    gr_partener_sup varchar(50),
    discontinued    boolean NOT NULL DEFAULT false
);

-- Business partners, keyed by their name.
CREATE TABLE partener (
    partener                        varchar(100) PRIMARY KEY,
    data_ins                        date         NOT NULL DEFAULT current_date,
    discontinued                    boolean      NOT NULL DEFAULT false,
    partener_obs                    text,
    cod_cci                         varchar(20),
    atribut_fiscal                  varchar(3),
    reg_comert_jud                  varchar(5),
    reg_comert_nr                   varchar(7),
    reg_comert_data                 date,
    reg_comert_nr_ord               varchar(30),
    nr_autorizatie_alcool           varchar(30),
    da_nu_furnizor                  boolean NOT NULL DEFAULT false,
    da_nu_client                    boolean NOT NULL DEFAULT false,
    da_nu_destinatar                boolean NOT NULL DEFAULT false,
    da_nu_persoana_juridica         boolean NOT NULL DEFAULT true,
    da_nu_producator                boolean NOT NULL DEFAULT false,
    da_nu_deb_cred                  boolean NOT NULL DEFAULT false,
    da_nu_benef_taxe                boolean NOT NULL DEFAULT false,
    da_nu_asigurator                boolean NOT NULL DEFAULT false,
    da_nu_intermed_fin              boolean NOT NULL DEFAULT false,
    da_nu_platitor_tva              boolean NOT NULL DEFAULT false,
    da_nu_holding                   boolean NOT NULL DEFAULT false,
    da_nu_indexare_inflatie         boolean NOT NULL DEFAULT false,
    da_nu_afiliat_fiscal            boolean NOT NULL DEFAULT false,
    da_nu_bugetar                   boolean NOT NULL DEFAULT false,
    adr_localitate                  text,
    adr_judet                       text,
    adr_cod_iso_judet               text,
    adr_cod_iso_tara                text,
    adr_strada                      text,
    adr_nr_strada                   text,
    adr_adresa                      text,
    telefon                         varchar(50),
    email_adr                       varchar(100),
    web_adr                         varchar(50),
    cod_postal_adresa               varchar(6),
    ftp_adr                         varchar(50),
    tara                            varchar(3),
    localit                         varchar(30),
    adresa                          varchar(100),
    adresa_corespondenta            varchar(100),
    strada                          varchar(50),
    nr_strada                       varchar(10),
    bloc                            varchar(10),
    scara                           varchar(5),
    etaj                            varchar(5),
    apt                             varchar(5),
    sector                          varchar(1),
    delegat_nume_default            varchar(50),
    delegat_ci_serie_default        varchar(3),
    delegat_ci_nr_default           varchar(25),
    delegat_ci_elib_default         varchar(25),
    transport_mijloc_default        varchar(25),
    transport_nr_default            varchar(25),
    comisionar_default              varchar(100),
    tip_dealer                      varchar(15),
    nr_zile_scadenta_default        integer,
    comis_volum_vinz_client         varchar(25),
    politica_pret                   varchar(10),
    proc_penaliz_intirziere_default double precision,
    moneda_default                  varchar(3),
    gr_partener                     varchar(50),
    cod_eu_la_partener              varchar(20),
    cod_partener                    varchar(20),
    tip_transfer_marfa              varchar(25),
    mod_livrare_marfa_default       varchar(25),
    gln                             varchar(13),
    procent_nr_zile_expirare_maxim  double precision,
    judet_ro                        varchar(15),
    cine_ins                        varchar(100),
    partener_id_ext                 bigint,
    partener_id                     bigint
);
CREATE INDEX partener_gr_partener_idx ON partener (gr_partener);
CREATE INDEX partener_cod_cci_idx ON partener (cod_cci);

-- Old partner names and the partner (group) they were merged into.
CREATE TABLE partener_conversie (
    partener_vechi varchar(100) PRIMARY KEY,
    partener_nou   varchar(100) NOT NULL
);

CREATE TABLE grupa_articol (
    grupa_articol     varchar(50) PRIMARY KEY,
    grupa_articol_sup varchar(50),
    discontinued      boolean NOT NULL DEFAULT false
);

CREATE TABLE articol (
    articol       varchar(100) PRIMARY KEY,
    cod_art       varchar(50),
    grupa_articol varchar(50),
    um            varchar(10),
    discontinued  boolean NOT NULL DEFAULT false
);
CREATE INDEX articol_grupa_articol_idx ON articol (grupa_articol);

-- Warehouses.
CREATE TABLE magazie (
    magazie                 varchar(5) PRIMARY KEY,
    den_magazie             varchar(50),
    eu_punct_lucru          varchar(50),
    gestionar               varchar(100),
    localit                 varchar(30),
    adresa                  varchar(50),
    tip_mag                 varchar(15),
    jurnal                  varchar(10),
    data_blocare            date,
    aq                      boolean NOT NULL DEFAULT false,
    operator_blocare        varchar(100),
    data_actiune            timestamp,
    da_nu_pos               boolean NOT NULL DEFAULT false,
    da_nu_modif_pret_pos    boolean NOT NULL DEFAULT false,
    da_nu_cod_bare          boolean NOT NULL DEFAULT false,
    magazie_sup             varchar(5),
    data_licitatie          date,
    da_nu_magazie_rezervare boolean NOT NULL DEFAULT false,
    discontinued            boolean NOT NULL DEFAULT false
);

-- Cost places.
CREATE TABLE loc (
    loc            varchar(50) PRIMARY KEY,
    eu_punct_lucru varchar(50),
    loc_sup        varchar(50),
    loc_detalii    varchar(50),
    com_int        varchar(25),
    conts_gest     varchar(7),
    conta_gest     varchar(25),
    discontinued   boolean NOT NULL DEFAULT false
);

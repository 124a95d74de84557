-- Report catalogues: the classic catalogue of list reports per application
-- and the printed-form variants.

-- A report code is unique within its application; the same code may appear
-- under several applications (the debtor and creditor codes, for example).
CREATE TABLE raport (
    raport               varchar(30)   NOT NULL,
    den_raport           varchar(200)  NOT NULL,
    aplicatie            varchar(50)   NOT NULL,
    clasa                varchar(50),
    grupa                varchar(50),
    sub_grupa            varchar(50),
    parametrii           varchar(100),
    tabele               varchar(100),
    firma                varchar(100),
    discontinued         boolean       NOT NULL DEFAULT false,
    standard_select      varchar(3000),
    renom_select         varchar(3000),
    r_java_service       text,
    da_nu_r_java_service boolean       NOT NULL DEFAULT false,
    PRIMARY KEY (raport, aplicatie)
);
CREATE INDEX raport_aplicatie_idx ON raport (aplicatie, den_raport);

-- Printed-form variants of a family (tipizat), for documents in lei or in
-- a foreign currency.
CREATE TABLE raport_tipizate (
    raport               varchar(30)  PRIMARY KEY,
    den_raport           varchar(200) NOT NULL,
    tipizat              varchar(50)  NOT NULL,
    da_nu_valuta         boolean      NOT NULL DEFAULT false,
    cod_tipizat          varchar(30),
    producator_tipizat   varchar(100),
    lot_producator       varchar(50),
    destinatie_raport    varchar(100),
    baza_legala          varchar(200),
    data_ins             date         NOT NULL DEFAULT current_date,
    da_nu_email          boolean      NOT NULL DEFAULT false,
    discontinued         boolean      NOT NULL DEFAULT false,
    r_java_service       text,
    da_nu_r_java_service boolean      NOT NULL DEFAULT false
);
CREATE INDEX raport_tipizate_tipizat_idx ON raport_tipizate (tipizat);

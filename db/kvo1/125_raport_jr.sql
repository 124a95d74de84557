-- The catalogue of the new report launcher: one row per report of an
-- application. The launcher decides everything by the report code
-- r_java_service (the name of the report on the report service); rows with
-- a code it does not know are listed and do nothing.
CREATE TABLE IF NOT EXISTS raport_jr (
    raport         varchar(50)  NOT NULL,
    den_raport     varchar(200) NOT NULL,
    aplicatie      varchar(50)  NOT NULL,
    clasa          varchar(50),
    r_java_service text         NOT NULL,
    discontinued   boolean      NOT NULL DEFAULT false,
    PRIMARY KEY (raport, aplicatie)
);
CREATE INDEX IF NOT EXISTS raport_jr_aplicatie_idx ON raport_jr (aplicatie, den_raport);

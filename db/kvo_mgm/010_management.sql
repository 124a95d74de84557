-- Management database: data about the companies of the group, used by the
-- consolidated reports.

-- The group's companies; schema_bd names the company database.
CREATE TABLE firme_grup (
    firma        varchar(100) PRIMARY KEY,
    schema_bd    varchar(63)  NOT NULL,
    cod_cci      varchar(20),
    discontinued boolean      NOT NULL DEFAULT false
);

INSERT INTO firme_grup (firma, schema_bd, cod_cci) VALUES
    ('KVO Demo SRL', 'kvo1', 'RO12345678');

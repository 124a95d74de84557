-- Chart of accounts as the account selectors of the report screens read it:
-- the synthetic accounts (conts) and the analytic accounts under them
-- (conta, defined with the nomenclatures in 065_nomenclature.sql).
CREATE TABLE IF NOT EXISTS conts (
    conts                 varchar(7)   PRIMARY KEY,
    den_conts             varchar(100),
    tip_conts             varchar(12),
    prez_sold_bal         varchar(2),
    clasa_conts           varchar(10),
    da_nu_disponibilitati boolean      NOT NULL DEFAULT false,
    discontinued          boolean      NOT NULL DEFAULT false
);

-- (the analytic accounts, conta, are defined in 065_nomenclature.sql)

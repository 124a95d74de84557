-- Chart of accounts as the account selectors of the report screens read it:
-- the synthetic accounts (conts) and the analytic accounts under them
-- (conta). The nomenclature files own these tables; the statements below
-- create them only when those files have not, with the same columns.
CREATE TABLE IF NOT EXISTS conts (
    conts                 varchar(7)   PRIMARY KEY,
    den_conts             varchar(100),
    tip_conts             varchar(12),
    prez_sold_bal         varchar(2),
    clasa_conts           varchar(10),
    da_nu_disponibilitati boolean      NOT NULL DEFAULT false,
    discontinued          boolean      NOT NULL DEFAULT false
);

CREATE TABLE IF NOT EXISTS conta (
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

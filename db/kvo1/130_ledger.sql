-- The general ledger: the posting rows of the documents (doc_contare), the
-- account balances at a date (conta_sold: the opening balances of the year,
-- and month-end balances where a month was closed), and the account names
-- in other languages (conta_lang). Every report of the accounting reads the
-- ledger from these tables; columns are only ever added.

-- ---------------------------------------------------------------- documents
-- Posting accounts and cost dimensions of a document header, as the posting
-- editor shows them, and the print / cancel marks of issued invoices.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_contare boolean NOT NULL DEFAULT false;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS gr_chelt_ven_postc varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_doc_tva varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_doc_tva varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_direct_coresp varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_direct_coresp varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_direct boolean NOT NULL DEFAULT false;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_gar_tva varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_gar_tva varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_avans varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_avans varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS activitate varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS tip_tratare_tva varchar(10);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS nr_nir_client varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_emis_calculator boolean NOT NULL DEFAULT false;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_emitere timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_listare timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_anulare timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_validat_contabil boolean NOT NULL DEFAULT false;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_contare timestamp;
-- The span a settlement statement ("Decont") covers, or a service period.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_incep date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_sf date;
-- The base document a settlement or a payment refers to (an advance given
-- for expenses and the statement that settles it share it).
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_doc_baza date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS nr_doc_baza varchar(15);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS casa varchar(50);
CREATE INDEX IF NOT EXISTS doc_tip_data_idx ON doc (tip_doc, data_doc);

-- Lines: their posting accounts and cost dimensions.
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts_venit varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta_venit varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS com_int varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS loc varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS gr_chelt_ven_postc varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS da_nu_repartizabil_marfa boolean NOT NULL DEFAULT false;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS tip_tratare_tva varchar(10);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS activitate varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS lot varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS detaliu_articol varchar(250);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS data_confirmare date;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS data_sf date;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS da_nu_avans boolean NOT NULL DEFAULT false;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS cod_rezervare_furn varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS val_furn_previz numeric(18, 2);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS furnizor varchar(100);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS data_expirare date;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS locatie_magazie varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS val_mon numeric(18, 2);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS canal_vanzare varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS tara_vanzare varchar(3);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS nr_obiect varchar(50);

-- Partners that are debtors or creditors of the company (employees paid
-- advances, settlement statements) carry da_nu_deb_cred (table partener).

-- ---------------------------------------------------------------- postings
-- One posting row: debit account = credit account for valoare_lei, with the
-- amount in each side's currency (valoare_db in moneda_db, valoare_cr in
-- moneda_cr; for a lei account the lei amount). deb_cred is the debtor or
-- creditor (a partner with da_nu_deb_cred) the row concerns; eu_punct_lucru
-- the work point of the debit side, eu_punct_lucru_coresp of the credit side
-- (null: the same as the debit side). A row without a journal is a posting
-- error the posting review shows.
CREATE TABLE doc_contare (
    data_doc              date           NOT NULL,
    tip_doc               varchar(7)     NOT NULL,
    nr_doc                varchar(15)    NOT NULL,
    scv                   integer        NOT NULL,
    explicatie            varchar(250),
    valoare_lei           numeric(18, 2) NOT NULL DEFAULT 0,
    conts_db              varchar(7)     NOT NULL,
    conta_db              varchar(25)    NOT NULL DEFAULT '',
    moneda_db             varchar(3)     NOT NULL DEFAULT 'Lei',
    valoare_db            numeric(18, 2) NOT NULL DEFAULT 0,
    conts_cr              varchar(7)     NOT NULL,
    conta_cr              varchar(25)    NOT NULL DEFAULT '',
    moneda_cr             varchar(3)     NOT NULL DEFAULT 'Lei',
    valoare_cr            numeric(18, 2) NOT NULL DEFAULT 0,
    jurnal                varchar(25),
    aplicatie             varchar(50),
    curs_db               numeric(18, 6) NOT NULL DEFAULT 1,
    curs_cr               numeric(18, 6) NOT NULL DEFAULT 1,
    proc_tva              numeric(9, 4),
    com_int               varchar(25),
    loc                   varchar(50),
    activitate            varchar(50),
    gr_chelt_ven_postc    varchar(25),
    partener              varchar(100),
    deb_cred              varchar(100),
    eu_punct_lucru        varchar(50),
    eu_punct_lucru_coresp varchar(50),
    nr_inv                numeric(19, 0),   -- the asset a cost line belongs to
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc (data_doc, tip_doc, nr_doc)
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX doc_contare_data_idx ON doc_contare (data_doc);
CREATE INDEX doc_contare_db_idx ON doc_contare (conts_db, conta_db, data_doc);
CREATE INDEX doc_contare_cr_idx ON doc_contare (conts_cr, conta_cr, data_doc);
CREATE INDEX doc_contare_nr_inv_idx ON doc_contare (nr_inv) WHERE nr_inv IS NOT NULL;
CREATE INDEX doc_contare_deb_cred_idx ON doc_contare (deb_cred) WHERE deb_cred IS NOT NULL;

-- The turnover of every analytic account by month: per side of the postings
-- dated in the month, the amounts in the account's currency and in lei and
-- the number of posting sides. Reports that need an account's turnover of
-- whole months (the opening balance of a period: the year's months before
-- it) read it here instead of summing every posting again. Statement
-- triggers on doc_contare keep it exact for every write (an update takes out
-- the old rows and adds the new ones): read it, never write it.
CREATE TABLE conta_rulaj_luna (
    luna         date        NOT NULL,   -- the first day of the month
    conts        varchar(7)  NOT NULL,
    conta        varchar(25) NOT NULL,
    rulaj_db     numeric     NOT NULL DEFAULT 0,
    rulaj_cr     numeric     NOT NULL DEFAULT 0,
    rulaj_db_lei numeric     NOT NULL DEFAULT 0,
    rulaj_cr_lei numeric     NOT NULL DEFAULT 0,
    nr_miscari   bigint      NOT NULL DEFAULT 0,
    PRIMARY KEY (luna, conts, conta)
);

-- Adds to conta_rulaj_luna the rows a statement on doc_contare inserted and
-- takes out those it deleted (an update does both), one grouped statement
-- per statement, in key order (two writers of the same months wait for each
-- other instead of locking each other out).
CREATE FUNCTION o_conta_rulaj_luna() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vrand text;
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        DELETE FROM conta_rulaj_luna;
        RETURN NULL;
    END IF;
    vrand := CASE TG_OP
        WHEN 'INSERT' THEN 'SELECT r.*, 1 AS semn FROM rand_nou r'
        WHEN 'DELETE' THEN 'SELECT r.*, -1 AS semn FROM rand_vechi r'
        ELSE 'SELECT r.*, 1 AS semn FROM rand_nou r UNION ALL SELECT r.*, -1 FROM rand_vechi r' END;
    EXECUTE format($f$
        INSERT INTO conta_rulaj_luna AS t (luna, conts, conta, rulaj_db, rulaj_cr, rulaj_db_lei, rulaj_cr_lei, nr_miscari)
        SELECT x.luna, x.conts, x.conta, sum(x.db), sum(x.cr), sum(x.db_lei), sum(x.cr_lei), sum(x.n)
          FROM (SELECT date_trunc('month', r.data_doc::timestamp)::date AS luna, r.conts_db AS conts, r.conta_db AS conta,
                       r.semn * r.valoare_db AS db, 0 AS cr, r.semn * r.valoare_lei AS db_lei, 0 AS cr_lei, r.semn AS n
                  FROM (%1$s) r
                UNION ALL
                SELECT date_trunc('month', r.data_doc::timestamp)::date, r.conts_cr, r.conta_cr,
                       0, r.semn * r.valoare_cr, 0, r.semn * r.valoare_lei, r.semn
                  FROM (%1$s) r) x
         GROUP BY x.luna, x.conts, x.conta
         ORDER BY x.luna, x.conts, x.conta
        ON CONFLICT (luna, conts, conta) DO UPDATE
           SET rulaj_db     = t.rulaj_db + excluded.rulaj_db,
               rulaj_cr     = t.rulaj_cr + excluded.rulaj_cr,
               rulaj_db_lei = t.rulaj_db_lei + excluded.rulaj_db_lei,
               rulaj_cr_lei = t.rulaj_cr_lei + excluded.rulaj_cr_lei,
               nr_miscari   = t.nr_miscari + excluded.nr_miscari$f$, vrand);
    RETURN NULL;
END;
$$;

CREATE TRIGGER conta_rulaj_luna_ins AFTER INSERT ON doc_contare
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_conta_rulaj_luna();
CREATE TRIGGER conta_rulaj_luna_upd AFTER UPDATE ON doc_contare
    REFERENCING OLD TABLE AS rand_vechi NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_conta_rulaj_luna();
CREATE TRIGGER conta_rulaj_luna_del AFTER DELETE ON doc_contare
    REFERENCING OLD TABLE AS rand_vechi FOR EACH STATEMENT EXECUTE FUNCTION o_conta_rulaj_luna();
CREATE TRIGGER conta_rulaj_luna_trunc AFTER TRUNCATE ON doc_contare
    FOR EACH STATEMENT EXECUTE FUNCTION o_conta_rulaj_luna();

-- ---------------------------------------------------------------- balances
-- Account balances at the end of data_sold: the opening balances of a year
-- are dated the last day of the previous year (aplicatie.data_sold_initial
-- for the first year); a closed month may store its end balances on its
-- last day. sold_* are in the account's currency, sold_*_lei in lei; the
-- *_recalc columns hold the balance shown by the account's kind (an asset
-- account always on the debit side, a liability always on the credit side,
-- a two-sided account on the side of its sign), the others the netted
-- balance on the side of its sign. eu_punct_lucru: the work point (null: the
-- company as a whole).
CREATE TABLE conta_sold (
    data_sold          date           NOT NULL,
    conts              varchar(7)     NOT NULL,
    conta              varchar(25)    NOT NULL DEFAULT '',
    moneda             varchar(3)     NOT NULL DEFAULT 'Lei',
    eu_punct_lucru     varchar(50),
    sold_db            numeric(18, 2) NOT NULL DEFAULT 0,
    sold_cr            numeric(18, 2) NOT NULL DEFAULT 0,
    sold_db_lei        numeric(18, 2) NOT NULL DEFAULT 0,
    sold_cr_lei        numeric(18, 2) NOT NULL DEFAULT 0,
    sold_db_recalc     numeric(18, 2) NOT NULL DEFAULT 0,
    sold_cr_recalc     numeric(18, 2) NOT NULL DEFAULT 0,
    sold_db_lei_recalc numeric(18, 2) NOT NULL DEFAULT 0,
    sold_cr_lei_recalc numeric(18, 2) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX conta_sold_un ON conta_sold (data_sold, conts, conta, coalesce(eu_punct_lucru, ''));

-- ---------------------------------------------------------------- languages
-- Account names in other languages (lang: the language's name as the
-- language list holds it, e.g. 'engleza'); the row with conta = '.' names
-- the synthetic account.
CREATE TABLE conta_lang (
    conts          varchar(7)   NOT NULL,
    conta          varchar(25)  NOT NULL,
    lang           varchar(50)  NOT NULL,
    den_conta_lang varchar(100),
    PRIMARY KEY (conts, conta, lang)
);

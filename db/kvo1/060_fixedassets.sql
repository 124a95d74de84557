-- Fixed assets: the asset code tables, the asset register `tavur` with its
-- detail and vehicle tables, the depreciation calendar and rows, value
-- additions, transfer-note lines, and the asset copy function.
-- Amounts are numeric (exact to the cent); inventory numbers numeric(19,0).

-- ------------------------------------------------------------ code tables

-- Classification codes with their normal lives (months).
CREATE TABLE cod_clas (
    cod_clas       varchar(40)  PRIMARY KEY,
    dn_in_luni     integer      NOT NULL,
    dn_min_in_luni integer      NOT NULL,
    dn_max_in_luni integer      NOT NULL,
    den_cod_clas   varchar(200),
    discontinued   boolean      NOT NULL DEFAULT false
);

-- Asset groups with their default accounts.
CREATE TABLE gr_tav (
    gr_tav       varchar(2)  PRIMARY KEY,
    den_gr_tav   varchar(80),
    conts_db_amo varchar(7),
    conta_db_amo varchar(25),
    conts_cr_amo varchar(7),
    conta_cr_amo varchar(25),
    conts_db_tav varchar(7),
    conta_db_tav varchar(25),
    discontinued boolean     NOT NULL DEFAULT false
);

-- Asset states; assets in a state with da_nu_amortiz are depreciated.
CREATE TABLE stare_tav (
    stare_tav     varchar(15) PRIMARY KEY,
    da_nu_amortiz boolean     NOT NULL DEFAULT true,
    discontinued  boolean     NOT NULL DEFAULT false
);

-- Depreciation methods. The monthly run knows 'Liniara' (straight line) and
-- 'Accelerata' (half of the value in the first 12 months, then straight line).
CREATE TABLE tip_amo (
    tip_amo      varchar(10) PRIMARY KEY,
    discontinued boolean     NOT NULL DEFAULT false
);

-- Catalogue codes.
CREATE TABLE catalog (
    cod_catalog  varchar(40)  PRIMARY KEY,
    den_tavur    varchar(140),
    discontinued boolean      NOT NULL DEFAULT false
);

-- Persons in charge of assets.
CREATE TABLE respons_tav (
    respons_tav  varchar(100) PRIMARY KEY,
    marca        varchar(5),
    discontinued boolean      NOT NULL DEFAULT false
);

-- Asset sources.
CREATE TABLE sursa_tav (
    sursa_tav    varchar(20) PRIMARY KEY,
    discontinued boolean     NOT NULL DEFAULT false
);

-- Repair types.
CREATE TABLE tip_reparatie (
    tip_reparatie     varchar(3)  PRIMARY KEY,
    den_tip_reparatie varchar(25),
    discontinued      boolean     NOT NULL DEFAULT false
);

-- Asset types and their parent type (a tip_tavur value).
CREATE TABLE tip_tavur (
    tip_tavur     varchar(100) PRIMARY KEY,
    tip_tavur_sup varchar(100) REFERENCES tip_tavur (tip_tavur) ON UPDATE CASCADE
);

-- Exit types.
CREATE TABLE tip_ies_tav (
    tip_ies_tav  varchar(30) PRIMARY KEY,
    discontinued boolean     NOT NULL DEFAULT false
);

-- Producers are partners flagged with partener.da_nu_producator.

-- ------------------------------------------------------------ the asset

-- The asset record. An asset with data_doc_ies set has exited.
-- Each page keeps more than half its room free, and no index covers the
-- place fields (cod_locm, respons_tav, com_int, loc_chelt_postcalc,
-- eu_punct_lucru): a transfer that moves every asset of a page writes their
-- new versions in that page, heap-only, without touching an index
-- (docs/transfers.md).
CREATE TABLE tavur (
    nr_inv                            numeric(19,0) PRIMARY KEY,
    den_tav                           varchar(140)  NOT NULL,
    cod_clas                          varchar(40)   NOT NULL REFERENCES cod_clas (cod_clas) ON UPDATE CASCADE,
    gr_tav                            varchar(2)    NOT NULL REFERENCES gr_tav (gr_tav) ON UPDATE CASCADE,
    tip_tavur                         varchar(100)  REFERENCES tip_tavur (tip_tavur) ON UPDATE CASCADE,
    data_punere_funct                 date          NOT NULL,
    dn_in_luni                        integer       NOT NULL,
    dn_fiscala_in_luni                integer,
    tip_amo                           varchar(10)   REFERENCES tip_amo (tip_amo) ON UPDATE CASCADE,
    tip_amo_fiscala                   varchar(10)   REFERENCES tip_amo (tip_amo) ON UPDATE CASCADE,
    data_sf_amortizare                date          NOT NULL,
    data_sf_amortizare_fiscala        date,
    val_initiala                      numeric(18,2),
    moneda                            varchar(3),
    val_initiala_mon                  numeric(18,2),
    val_amortizare_lunara_deductibila numeric(18,2),
    data_doc_intr                     date,
    tip_doc_intr                      varchar(7),
    nr_doc_intr                       varchar(15),
    data_pvr                          date,
    nr_doc_pvr                        varchar(15),
    emitent_pvr                       varchar(100),
    stare_tav                         varchar(15)   NOT NULL REFERENCES stare_tav (stare_tav) ON UPDATE CASCADE,
    sursa_tav                         varchar(20)   NOT NULL REFERENCES sursa_tav (sursa_tav) ON UPDATE CASCADE,
    tara                              varchar(3)    NOT NULL,
    producator                        varchar(100),
    da_nu_investitie                  boolean       NOT NULL DEFAULT false,
    cod_locm                          varchar(10),
    respons_tav                       varchar(100),  -- a person of respons_tav (100_fixedassets_transfers.sql)
    activitate                        varchar(50),
    cod_catalog                       varchar(40)   REFERENCES catalog (cod_catalog) ON UPDATE CASCADE,
    cod_bare                          varchar(20),
    data_ob_inv                       date,
    loc_chelt_postcalc                varchar(25),
    gr_chelt_ven_postc                varchar(25),
    com_int                           varchar(25),
    eu_punct_lucru                    varchar(50),
    sursa_finantare                   varchar(20),
    capitol_bugetar                   varchar(20),
    conts_db_tav                      varchar(7),
    conta_db_tav                      varchar(25),
    conts_db_amo                      varchar(7),
    conta_db_amo                      varchar(25),
    conts_cr_amo                      varchar(7),
    conta_cr_amo                      varchar(25),
    tip_ies_tav                       varchar(30)   REFERENCES tip_ies_tav (tip_ies_tav) ON UPDATE CASCADE,
    data_doc_ies                      date,
    tip_doc_ies                       varchar(7),
    nr_doc_ies                        varchar(15),
    obs                               varchar(200),
    operator                          varchar(100),
    cod_actbaza                       varchar(10),
    id_auto                           varchar(25),
    data_crono                        timestamp     DEFAULT now()
) WITH (fillfactor = 45);
CREATE INDEX tavur_gr_tav_idx ON tavur (gr_tav);
CREATE INDEX tavur_data_doc_ies_idx ON tavur (data_doc_ies);

-- ------------------------------------------------------------ details
-- Every detail table is keyed on the asset's nr_inv first, so the card's
-- master-detail reads go through an index on nr_inv.

-- The depreciation calendar: one row per computed month (its first day);
-- the oldest row is the initialisation, the newest the last computed month.
CREATE TABLE data_amo (
    data_amo      date         PRIMARY KEY CHECK (data_amo = date_trunc('month', data_amo)::date),
    data_timp_crt timestamp    NOT NULL DEFAULT now(),
    emitent       varchar(100) NOT NULL,
    reevaluare    varchar(50)
);

-- Depreciation of an asset in a month (data_incep = the month's first day):
-- accounting, fiscal and always-straight-line amounts, with the accounts.
-- nr_inv is an asset of tavur: kept so by statement triggers in
-- 061_fixedassets_depreciation.sql (a row needs its asset; an asset with
-- rows is not deleted; a renumbered asset takes its rows along), one set
-- query per statement instead of a foreign key's check per row.
CREATE TABLE tav_amo (
    nr_inv              numeric(19,0) NOT NULL,
    data_incep          date          NOT NULL,
    val_amortiz         numeric(18,2),
    val_amortiz_fiscala numeric(18,2),
    tip_amo             varchar(10),
    val_amortiz_liniara numeric(18,2),
    conts_db            varchar(7),
    conta_db            varchar(25),
    conts_cr            varchar(7),
    conta_cr            varchar(25),
    PRIMARY KEY (nr_inv, data_incep)
);
CREATE INDEX tav_amo_data_incep_idx ON tav_amo (data_incep);

-- Value additions. Those with da_nu_calcul_amortizare enter the depreciation
-- base from the month after data_adaug; revalued ones (da_nu_reevaluare) get
-- their share of each month's depreciation in valad_reev_amo.
CREATE TABLE valad (
    nr_inv                  numeric(19,0) NOT NULL REFERENCES tavur (nr_inv) ON UPDATE CASCADE ON DELETE CASCADE,
    data_adaug              date          NOT NULL,
    val_adaug               numeric(18,2),
    val_adaug_mon           numeric(18,2),
    da_nu_calcul_amortizare boolean       NOT NULL DEFAULT true,
    obs                     varchar(100),
    da_nu_reevaluare        boolean       NOT NULL DEFAULT false,
    PRIMARY KEY (nr_inv, data_adaug)
);

-- The share of a revalued addition in an asset's monthly depreciation
-- (part of the tav_amo amount of the same month).
CREATE TABLE valad_reev_amo (
    nr_inv              numeric(19,0) NOT NULL,
    data_adaug          date          NOT NULL,
    data_incep          date          NOT NULL,
    val_amortiz         numeric(18,2),
    val_amortiz_fiscala numeric(18,2),
    PRIMARY KEY (nr_inv, data_adaug, data_incep),
    FOREIGN KEY (nr_inv, data_adaug) REFERENCES valad (nr_inv, data_adaug) ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX valad_reev_amo_data_incep_idx ON valad_reev_amo (data_incep);

-- Repairs: planned and done.
CREATE TABLE tavreparatie (
    nr_inv              numeric(19,0) NOT NULL REFERENCES tavur (nr_inv) ON UPDATE CASCADE ON DELETE CASCADE,
    data_prog_reparatie date          NOT NULL,
    tip_reparatie       varchar(3)    NOT NULL REFERENCES tip_reparatie (tip_reparatie) ON UPDATE CASCADE,
    data_reparatie      date,
    val_reparatie       numeric(18,2),
    val_prog_reparatie  numeric(18,2),
    PRIMARY KEY (nr_inv, data_prog_reparatie, tip_reparatie)
);

-- Spread of the asset's depreciation over cost places, expense groups and
-- internal orders for post-calculation, applying from data_aplicare.
CREATE TABLE tav_postc (
    nr_inv               numeric(19,0) NOT NULL REFERENCES tavur (nr_inv) ON UPDATE CASCADE ON DELETE CASCADE,
    data_aplicare        date          NOT NULL,
    scv                  integer,
    proc_cota_amortizare numeric(9,4),
    loc                  varchar(25)   NOT NULL,
    gr_chelt_ven_postc   varchar(25)   NOT NULL,
    com_int              varchar(25)   NOT NULL,
    activitate           varchar(50),
    PRIMARY KEY (nr_inv, data_aplicare, loc, gr_chelt_ven_postc, com_int)
);

-- Components of an asset.
CREATE TABLE tavdet (
    nr_inv            numeric(19,0) NOT NULL REFERENCES tavur (nr_inv) ON UPDATE CASCADE ON DELETE CASCADE,
    nr_crt            integer       NOT NULL,
    component         varchar(200),
    serie_component   varchar(50),
    valoare_component numeric(18,2),
    data_component    date,
    PRIMARY KEY (nr_inv, nr_crt)
);

-- Vehicle data of an asset.
CREATE TABLE tavauto (
    nr_inv          numeric(19,0) PRIMARY KEY REFERENCES tavur (nr_inv) ON UPDATE CASCADE ON DELETE CASCADE,
    marca           varchar(20),
    model           varchar(20),
    tip_motor       varchar(20),
    tip_caroserie   varchar(20),
    nr_auto         varchar(20)   NOT NULL,
    serie_caroserie varchar(40),
    serie_motor     varchar(40)
);

-- Vehicle papers (insurance, inspection ...) and their expiry.
CREATE TABLE tavauto_doc_pl (
    nr_inv          numeric(19,0) NOT NULL REFERENCES tavur (nr_inv) ON UPDATE CASCADE ON DELETE CASCADE,
    data_doc        date          NOT NULL,
    nr_doc          varchar(15)   NOT NULL,
    tip_doc_pl_auto varchar(10)   NOT NULL,
    data_expirare   date          NOT NULL,
    data_incep      date          NOT NULL,
    val_n           numeric(18,2),
    obs             varchar(100),
    PRIMARY KEY (nr_inv, tip_doc_pl_auto, data_doc, nr_doc)
);
CREATE INDEX tavauto_doc_pl_data_expirare_idx ON tavauto_doc_pl (data_expirare);

-- Transfer-note lines (header: the document row data_doc, tip_doc 'BT_Tav',
-- nr_doc): where an asset moves from and to. The header and nr_inv, an
-- asset of tavur, are kept by statement triggers in
-- 100_fixedassets_transfers.sql (a line needs its header and its asset; a
-- deleted header takes its lines along, an asset with lines is not deleted;
-- a renumbered header or asset takes its lines along), one set query per
-- statement instead of two foreign keys' checks per line.
CREATE TABLE doc_bt_tav (
    data_doc                 date          NOT NULL,
    tip_doc                  varchar(7)    NOT NULL DEFAULT 'BT_Tav',
    nr_doc                   varchar(15)   NOT NULL,
    nr_inv                   numeric(19,0) NOT NULL,
    cod_locm_sursa           varchar(10),
    cod_locm_dest            varchar(10),
    respons_tav_sursa        varchar(100),
    respons_tav_dest         varchar(100),
    com_int_sursa            varchar(25),
    com_int_dest             varchar(25),
    loc_chelt_postcalc_sursa varchar(25),
    loc_chelt_postcalc_dest  varchar(25),
    eu_punct_lucru_sursa     varchar(50),
    eu_punct_lucru_dest      varchar(50),
    PRIMARY KEY (data_doc, tip_doc, nr_doc, nr_inv)
);
CREATE INDEX doc_bt_tav_nr_inv_idx ON doc_bt_tav (nr_inv);

-- ------------------------------------------------------------ copy

-- Copies asset pnr_inv_sursa to the new number pnr_inv (the asset row only,
-- no details), with emitent_pvr and operator as given. Raises when the new
-- number is empty or taken, or when the source does not exist.
CREATE FUNCTION o_gen_copiere_tavur(pnr_inv numeric, pemitent text, poperator text, pnr_inv_sursa numeric)
RETURNS numeric
LANGUAGE plpgsql AS $$
BEGIN
    IF pnr_inv IS NULL THEN
        RAISE EXCEPTION 'Completati numarul de inventar pentru copie!';
    END IF;
    IF pnr_inv <> trunc(pnr_inv) OR pnr_inv < 0 THEN
        RAISE EXCEPTION 'Numarul de inventar % nu este valid!', pnr_inv;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM tavur WHERE nr_inv = pnr_inv_sursa) THEN
        RAISE EXCEPTION 'Mijlocul fix sursa cu numarul de inventar % nu exista!', coalesce(pnr_inv_sursa::text, '(necompletat)');
    END IF;
    IF EXISTS (SELECT 1 FROM tavur WHERE nr_inv = pnr_inv) THEN
        RAISE EXCEPTION 'Numarul de inventar % exista deja!', pnr_inv;
    END IF;

    INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, tip_tavur, data_punere_funct, dn_in_luni,
                       dn_fiscala_in_luni, tip_amo, tip_amo_fiscala, data_sf_amortizare,
                       data_sf_amortizare_fiscala, val_initiala, moneda, val_initiala_mon,
                       val_amortizare_lunara_deductibila, data_doc_intr, tip_doc_intr, nr_doc_intr,
                       data_pvr, nr_doc_pvr, emitent_pvr, stare_tav, sursa_tav, tara, producator,
                       da_nu_investitie, cod_locm, respons_tav, activitate, cod_catalog, cod_bare,
                       data_ob_inv, loc_chelt_postcalc, gr_chelt_ven_postc, com_int, eu_punct_lucru,
                       sursa_finantare, capitol_bugetar, conts_db_tav, conta_db_tav, conts_db_amo,
                       conta_db_amo, conts_cr_amo, conta_cr_amo, tip_ies_tav, data_doc_ies, tip_doc_ies,
                       nr_doc_ies, obs, operator, cod_actbaza, id_auto, data_crono)
    SELECT pnr_inv, den_tav, cod_clas, gr_tav, tip_tavur, data_punere_funct, dn_in_luni,
           dn_fiscala_in_luni, tip_amo, tip_amo_fiscala, data_sf_amortizare,
           data_sf_amortizare_fiscala, val_initiala, moneda, val_initiala_mon,
           val_amortizare_lunara_deductibila, data_doc_intr, tip_doc_intr, nr_doc_intr,
           data_pvr, nr_doc_pvr, pemitent, stare_tav, sursa_tav, tara, producator,
           da_nu_investitie, cod_locm, respons_tav, activitate, cod_catalog, cod_bare,
           data_ob_inv, loc_chelt_postcalc, gr_chelt_ven_postc, com_int, eu_punct_lucru,
           sursa_finantare, capitol_bugetar, conts_db_tav, conta_db_tav, conts_db_amo,
           conta_db_amo, conts_cr_amo, conta_cr_amo, tip_ies_tav, data_doc_ies, tip_doc_ies,
           nr_doc_ies, obs, poperator, cod_actbaza, id_auto, now()
      FROM tavur
     WHERE nr_inv = pnr_inv_sursa;
    RETURN pnr_inv;
END;
$$;

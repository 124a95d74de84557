-- Posting review: the posting lines of a period with their errors
-- (view_contab_det), the default accounts of documents, the customer
-- adjustments of the postings, bank deposits, and the small tables the
-- balance printouts read (signatures, budget chapters, sales channels).

-- ---------------------------------------------------------------- settings
-- The company for which the trial balances check the postings of the
-- applications before printing (its fiscal code; null: no company).
ALTER TABLE config_kvo ADD COLUMN IF NOT EXISTS cod_cci_verificare_contare varchar(20);

-- Default posting account of a document type (used for documents saved
-- without one).
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS conts_doc_implicit varchar(7);
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS conta_doc_implicit varchar(25);

-- Synthetic accounts kept per debtor or creditor (advances to settle,
-- sundry debtors and creditors): their posting lines name the partner in
-- doc_contare.deb_cred.
ALTER TABLE conts ADD COLUMN IF NOT EXISTS da_nu_deb_cred boolean NOT NULL DEFAULT false;

-- Budget chapter of an analytic account (public institutions).
CREATE TABLE IF NOT EXISTS capitol_bugetar (
    capitol_bugetar     varchar(20) PRIMARY KEY,
    den_capitol_bugetar varchar(200),
    discontinued        boolean NOT NULL DEFAULT false
);
ALTER TABLE conta ADD COLUMN IF NOT EXISTS capitol_bugetar varchar(20);

-- Sales channels of invoice lines.
CREATE TABLE IF NOT EXISTS canal_vanzare (
    canal_vanzare    varchar(50) PRIMARY KEY,
    gr_canal_vanzare varchar(50),
    discontinued     boolean NOT NULL DEFAULT false
);

-- Who signs a printed form, by function ("Intocmit Balanta Contabila",
-- "Director Economic").
CREATE TABLE IF NOT EXISTS functie_tipizat (
    functie      varchar(100) PRIMARY KEY,
    nume_prenume varchar(100)
);

-- The signature block of a report (by the report's class or name).
CREATE TABLE IF NOT EXISTS raport_semnatura (
    den_raport     varchar(100) PRIMARY KEY,
    nume_coloana1  varchar(100),
    nume_prenume1  varchar(100),
    nume_coloana2  varchar(100),
    nume_prenume2  varchar(100),
    nume_coloana3  varchar(100),
    nume_prenume3  varchar(100)
);

-- ---------------------------------------------------------------- bank deposits
CREATE TABLE IF NOT EXISTS depozit_bancar_fond (
    fond         varchar(50) PRIMARY KEY,
    den_fond     varchar(100),
    discontinued boolean NOT NULL DEFAULT false
);

CREATE TABLE IF NOT EXISTS depozit_bancar (
    depozit          varchar(50)    PRIMARY KEY,
    fond             varchar(50),
    banca            varchar(100),
    moneda           varchar(3)     NOT NULL DEFAULT 'Lei',
    suma             numeric(18, 2) NOT NULL DEFAULT 0,
    proc_dobanda     numeric(9, 4)  NOT NULL DEFAULT 0,
    data_constituire date           NOT NULL,
    data_scadenta    date,
    data_inchidere   date
);

-- Interest of each deposit per month, in its currency and in lei at the
-- month's last BNR rate (0 when the rate is missing).
CREATE TABLE IF NOT EXISTS depozit_bancar_ist_dob (
    depozit     varchar(50)    NOT NULL REFERENCES depozit_bancar (depozit) ON UPDATE CASCADE ON DELETE CASCADE,
    luna        date           NOT NULL,
    zile        integer        NOT NULL,
    dobanda     numeric(18, 2) NOT NULL,
    valoare_lei numeric(18, 2) NOT NULL,
    PRIMARY KEY (depozit, luna)
);

-- Recomputes the interest history of every deposit, month by month from its
-- start to its closing (or maturity, or the period end of data_list).
CREATE OR REPLACE FUNCTION o_gen_genereaza_depozite_ist_dob() RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    DELETE FROM depozit_bancar_ist_dob;
    INSERT INTO depozit_bancar_ist_dob (depozit, luna, zile, dobanda, valoare_lei)
    SELECT d.depozit, m.luna::date, z.zile,
           round(d.suma * d.proc_dobanda / 100 * z.zile / 365, 2),
           round(round(d.suma * d.proc_dobanda / 100 * z.zile / 365, 2)
                 * CASE WHEN d.moneda IN ('Lei', 'RON') THEN 1
                        ELSE coalesce((SELECT c.curs_bnr::numeric FROM curs c WHERE c.moneda = d.moneda
                                          AND c.data_curs = (m.luna + interval '1 month - 1 day')::date), 0) END, 2)
      FROM depozit_bancar d
     CROSS JOIN LATERAL (SELECT coalesce(d.data_inchidere, d.data_scadenta,
                                         (SELECT data_sf FROM data_list_curent LIMIT 1)) AS sf) e
     CROSS JOIN LATERAL generate_series(date_trunc('month', d.data_constituire), date_trunc('month', e.sf),
                                        interval '1 month') AS m(luna)
     CROSS JOIN LATERAL (SELECT least(e.sf, (m.luna + interval '1 month - 1 day')::date)
                                - greatest(d.data_constituire, m.luna::date) + 1 AS zile) z
     WHERE e.sf IS NOT NULL AND z.zile > 0;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- ---------------------------------------------------------------- posting lines
-- The end of a period as the reports send it: a month asked up to the
-- last moment of the month minus one day (the day before its last day)
-- covers the whole month; any other day ends the period.
CREATE OR REPLACE FUNCTION o_contab_sf_perioada(pdata_sf date) RETURNS date
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pdata_sf = o_contab_sf_luna(pdata_sf) - 1 THEN pdata_sf + 1 ELSE pdata_sf END
$$;

-- One row per posting line of the period in data_list (data_incep ..
-- data_sf): debit account (conts, conta), credit account (conts_coresp,
-- conta_coresp), amounts, journal and three checks, null when the line is
-- clean: eroare1 the debit account is missing or retired, eroare2 the same
-- for the credit account, eroare3 a zero amount or a currency other than
-- the account's. Every posting line has its document (doc_contare's key
-- references doc): the document is a left join, so that a reader that needs
-- none of its columns (the count of lines in error) does not read the
-- documents at all.
CREATE OR REPLACE VIEW view_contab_det AS
SELECT dc.conts_db AS conts, dc.conta_db AS conta, dc.conts_cr AS conts_coresp, dc.conta_cr AS conta_coresp,
       dc.valoare_lei, coalesce(dc.explicatie, d.reprezentind)::varchar(250) AS reprezentind,
       dc.data_doc, dc.tip_doc, dc.nr_doc, coalesce(dc.com_int, d.com_int)::varchar(25) AS com_int,
       coalesce(dc.loc, d.loc)::varchar(50) AS loc, dc.jurnal,
       dc.moneda_db AS moneda, dc.valoare_db AS valoare, dc.moneda_cr AS moneda_coresp, dc.valoare_cr AS valoare_coresp,
       dc.aplicatie, dc.scv, p.articol, p.detaliu_articol, coalesce(dc.partener, d.partener)::varchar(100) AS partener,
       CAST(NULL AS numeric(18, 2)) AS imp_taxa, coalesce(dc.activitate, d.activitate)::varchar(50) AS activitate,
       p.lot, d.magazie_sursa, d.da_nu_contare,
       (dc.conts_db LIKE '6%' OR dc.conts_cr LIKE '7%') AS da_nu_in_postcalcul,
       p.nr_obiect, coalesce(dc.gr_chelt_ven_postc, d.gr_chelt_ven_postc)::varchar(25) AS gr_chelt_ven_postc,
       d.casa, CAST(NULL AS varchar(100)) AS banca_eu, d.cont_banca_eu, dc.deb_cred,
       dc.eu_punct_lucru,
       CASE WHEN adb.conts IS NULL THEN 'Cont debit inexistent: ' || dc.conts_db || ' ' || dc.conta_db
            WHEN adb.discontinued THEN 'Cont debit inactiv: ' || dc.conts_db || ' ' || dc.conta_db END::varchar(250) AS eroare1,
       CASE WHEN acr.conts IS NULL THEN 'Cont credit inexistent: ' || dc.conts_cr || ' ' || dc.conta_cr
            WHEN acr.discontinued THEN 'Cont credit inactiv: ' || dc.conts_cr || ' ' || dc.conta_cr END::varchar(250) AS eroare2,
       CASE WHEN dc.valoare_lei = 0 THEN 'Valoare zero'
            WHEN adb.conts IS NOT NULL AND dc.moneda_db <> coalesce(adb.moneda, 'Lei')
                THEN 'Moneda ' || dc.moneda_db || ' diferita de moneda contului debit ' || coalesce(adb.moneda, 'Lei')
            WHEN acr.conts IS NOT NULL AND dc.moneda_cr <> coalesce(acr.moneda, 'Lei')
                THEN 'Moneda ' || dc.moneda_cr || ' diferita de moneda contului credit ' || coalesce(acr.moneda, 'Lei')
       END::varchar(250) AS eroare3,
       d.data_contare, dl.data_incep, dl.data_sf, dc.explicatie, dc.nr_inv
  FROM (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1) dl
  JOIN doc_contare dc ON dc.data_doc BETWEEN dl.data_incep AND o_contab_sf_perioada(dl.data_sf)
  LEFT JOIN doc d ON d.data_doc = dc.data_doc AND d.tip_doc = dc.tip_doc AND d.nr_doc = dc.nr_doc
  LEFT JOIN doc_poz p ON p.data_doc = dc.data_doc AND p.tip_doc = dc.tip_doc AND p.nr_doc = dc.nr_doc AND p.scv = dc.scv
  LEFT JOIN conta adb ON adb.conts = dc.conts_db AND adb.conta = dc.conta_db
  LEFT JOIN conta acr ON acr.conts = dc.conts_cr AND acr.conta = dc.conta_cr;

-- ---------------------------------------------------------------- default accounts
-- Documents saved without a posting account get their type's default.
-- Returns the number of documents changed.
CREATE OR REPLACE FUNCTION o_contab_contare_implicita() RETURNS TABLE (nr_documente integer)
LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    UPDATE doc d SET conts_doc = t.conts_doc_implicit, conta_doc = coalesce(t.conta_doc_implicit, '')
      FROM tip_doc t
     WHERE t.tip_doc = d.tip_doc AND t.conts_doc_implicit IS NOT NULL
       AND (d.conts_doc IS NULL OR d.conts_doc = '');
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN QUERY SELECT n;
END
$$;

-- After the default accounts: the posting lines of the period that name
-- only the synthetic account of their document's account get its analytic.
-- Returns the number of lines changed.
CREATE OR REPLACE FUNCTION o_kortab_cont_upd(pdata_incep timestamptz, pdata_sf timestamptz)
RETURNS TABLE (nr_randuri integer)
LANGUAGE plpgsql AS $$
DECLARE
    n1 integer;
    n2 integer;
    d0 date := pdata_incep::date;
    d1 date := o_contab_sf_perioada(pdata_sf::date);
BEGIN
    UPDATE doc_contare c SET conta_db = d.conta_doc
      FROM doc d
     WHERE d.data_doc = c.data_doc AND d.tip_doc = c.tip_doc AND d.nr_doc = c.nr_doc
       AND c.data_doc BETWEEN d0 AND d1 AND c.conta_db = '' AND d.conts_doc = c.conts_db AND coalesce(d.conta_doc, '') <> '';
    GET DIAGNOSTICS n1 = ROW_COUNT;
    UPDATE doc_contare c SET conta_cr = d.conta_doc
      FROM doc d
     WHERE d.data_doc = c.data_doc AND d.tip_doc = c.tip_doc AND d.nr_doc = c.nr_doc
       AND c.data_doc BETWEEN d0 AND d1 AND c.conta_cr = '' AND d.conts_doc = c.conts_cr AND coalesce(d.conta_doc, '') <> '';
    GET DIAGNOSTICS n2 = ROW_COUNT;
    RETURN QUERY SELECT n1 + n2;
END
$$;

-- Accounting note of the non-bank financial institutions for a period:
-- the interest of the bank deposits of the period (history table) posted
-- as a note NotaC 'IFN-yyyymm' (5121/766 for lei deposits, 5124/766 for
-- currency ones), replaced when run again. True when a note was written.
CREATE OR REPLACE FUNCTION o_contab_notaIFN(pdata_incep timestamptz, pdata_sf timestamptz, pemitent text)
RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    d0 date := date_trunc('month', pdata_incep)::date;
    nr varchar(15) := 'IFN-' || to_char(pdata_incep, 'YYYYMM');
    n integer;
BEGIN
    DELETE FROM doc WHERE tip_doc = 'NotaC' AND nr_doc = nr AND data_doc = o_contab_sf_luna(d0);
    IF NOT EXISTS (SELECT 1 FROM depozit_bancar_ist_dob WHERE luna = d0 AND valoare_lei <> 0) THEN
        RETURN false;
    END IF;
    INSERT INTO doc (data_doc, tip_doc, nr_doc, reprezentind, emitent, da_nu_contare, data_contare)
    VALUES (o_contab_sf_luna(d0), 'NotaC', nr, 'Dobanzi depozite bancare', pemitent, true, now());
    INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, conts_db, conta_db,
                             moneda_db, valoare_db, conts_cr, conta_cr, valoare_cr, jurnal, aplicatie)
    SELECT o_contab_sf_luna(d0), 'NotaC', nr, row_number() OVER (ORDER BY h.depozit)::integer,
           'Dobanda depozit ' || h.depozit, h.valoare_lei,
           CASE WHEN b.moneda IN ('Lei', 'RON') THEN '5121' ELSE '5124' END, '',
           CASE WHEN b.moneda = 'RON' THEN 'Lei' ELSE b.moneda END, h.dobanda, '766', '', h.valoare_lei,
           'BANCA', 'Contabilitate'
      FROM depozit_bancar_ist_dob h JOIN depozit_bancar b ON b.depozit = h.depozit
     WHERE h.luna = d0 AND h.valoare_lei <> 0;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n > 0;
END
$$;

-- ---------------------------------------------------------------- customer adjustments
-- "Contare Personalizata": the customers' own adjustment of the postings is
-- one body here (default accounts for documents without one, then the
-- period's analytic accounts): true when something changed. Each customer
-- has its function name, chosen by the program from the company's fiscal code.
CREATE OR REPLACE FUNCTION o_contab_contare_personalizata() RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    n1 integer;
    n2 integer;
BEGIN
    SELECT nr_documente INTO n1 FROM o_contab_contare_implicita();
    SELECT nr_randuri INTO n2 FROM o_kortab_cont_upd((SELECT data_incep FROM data_list_curent LIMIT 1),
                                                     (SELECT data_sf FROM data_list_curent LIMIT 1));
    RETURN coalesce(n1, 0) + coalesce(n2, 0) > 0;
END
$$;

CREATE OR REPLACE FUNCTION o_brisomar_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_fendaro_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_tolvexa_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_mirquel_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_dranvel_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_sulvane_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_gravisto_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_quimet_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_trandol_update_conturi() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;
CREATE OR REPLACE FUNCTION o_contab_contare_implicita_plinor() RETURNS boolean LANGUAGE sql AS $$ SELECT o_contab_contare_personalizata() $$;

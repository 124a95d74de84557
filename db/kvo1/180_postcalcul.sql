-- Post-calculation: the expenses and revenues of a period spread over
-- internal orders (com_int), places (loc), expense/revenue groups
-- (gr_chelt_ven_postc) and cost-tracked objects (nr_obiect).
--
-- Sources of a period's lines:
--   * the ledger's expense (6) and revenue (7) postings with the dimensions
--     (order, place, expense/revenue group, cost-tracked object) of their
--     posting row; a posting whose document line is spread
--     (doc_poz_det_postc) over several orders, places, groups or objects
--     gives one line per spread row, its share of the amount by the rows'
--     percents (proc, else val_mon), each share rounded on the cumulated
--     percents so that the shares sum to the posting (a spread row without
--     a dimension keeps the posting row's). A depreciation posting (6811
--     against 281x) is left out where the asset register has that month's
--     depreciation for it: of the posting's asset (nr_inv), or, for a
--     posting that names none, of the assets depreciated on the same
--     accumulated-depreciation account; elsewhere it stays, so that the
--     post-calculation holds what the ledger holds;
--   * the register's depreciation of each month (tav_amo) of the assets
--     whose depreciation the ledger posted that month (a posting of the
--     asset, or one naming no asset on the asset's accumulated-depreciation
--     account): the register only spreads what the ledger booked, it adds
--     no depreciation the ledger does not hold. Each asset's depreciation
--     is spread by its allocation rows in force (tav_postc: the rows of the
--     latest data_aplicare not after the month, each its
--     proc_cota_amortizare percent), the shares rounded on the cumulated
--     percents so that they sum to the whole; rows that reach less than
--     100% leave the rest on a line of its own with no order, place or
--     group ("nealocat"), rows over 100% share the whole in proportion. An
--     asset without such rows keeps its own place, group and order. These
--     lines carry nr_inv;
--   * a reconciling line per month and pair of accounts (6811 / 281x)
--     where the ledger's depreciation posting and the register's
--     depreciation it stands for differ ('DifAmo', "Diferenta amortizare
--     contabilitate - registru"): so a period's post-calculation sums to the
--     ledger's class 6 and 7 turnover, and the difference is printed, not
--     lost.
--
-- A correction of a document's dimensions (the post-calculation editor,
-- Tfrmpostc_modif) reaches the rows below it that held the old value, and
-- so the next regeneration: a header's to its lines, posting rows and
-- spread rows, a line's to its posting row and spread rows (triggers
-- below); rows that name a value of their own keep it.
--
-- postcalcul_rulaj holds the lines of the last regeneration (the program
-- deletes it and inserts view_postc_rulaj_det in one transaction).

-- The object of a document header, corrected by the post-calculation editor.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS nr_obiect varchar(50);

-- Spread of a document line over several orders, places, groups and
-- objects (proc: percent of the line).
CREATE TABLE doc_poz_det_postc (
    data_doc           date          NOT NULL,
    tip_doc            varchar(7)    NOT NULL,
    nr_doc             varchar(15)   NOT NULL,
    scv                integer       NOT NULL,
    scv_det            integer       NOT NULL,
    val_mon            numeric(18, 2),
    com_int            varchar(25),
    loc                varchar(50),
    gr_chelt_ven_postc varchar(25),
    nr_obiect          varchar(50),
    proc               numeric(9, 4),
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv, scv_det),
    FOREIGN KEY (data_doc, tip_doc, nr_doc, scv) REFERENCES doc_poz (data_doc, tip_doc, nr_doc, scv)
        ON UPDATE CASCADE ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS tav_postc_nr_inv_idx ON tav_postc (nr_inv, data_aplicare);

-- A corrected dimension of a document header reaches its lines, posting
-- rows and spread rows that held the old value; one of a line reaches its
-- posting row (same scv) and its spread rows.
CREATE OR REPLACE FUNCTION o_postc_corectie_dimensiuni() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vscv integer;  -- the line's scv (null for a header)
    vtabela text;
BEGIN
    IF TG_TABLE_NAME = 'doc_poz' THEN
        vscv := NEW.scv;
    END IF;
    -- the lines first: a line that changes carries it on to its own rows
    FOREACH vtabela IN ARRAY CASE WHEN vscv IS NULL THEN ARRAY['doc_poz', 'doc_contare', 'doc_poz_det_postc']
                                  ELSE ARRAY['doc_contare', 'doc_poz_det_postc'] END LOOP
        EXECUTE format('UPDATE %I x'
                       ' SET com_int = CASE WHEN x.com_int IS NOT DISTINCT FROM $1 THEN $2 ELSE x.com_int END,'
                       '     loc = CASE WHEN x.loc IS NOT DISTINCT FROM $3 THEN $4 ELSE x.loc END,'
                       '     gr_chelt_ven_postc = CASE WHEN x.gr_chelt_ven_postc IS NOT DISTINCT FROM $5 THEN $6'
                       '                               ELSE x.gr_chelt_ven_postc END,'
                       '     nr_obiect = CASE WHEN x.nr_obiect IS NOT DISTINCT FROM $7 THEN $8 ELSE x.nr_obiect END'
                       ' WHERE x.data_doc = $9 AND x.tip_doc = $10 AND x.nr_doc = $11'
                       '   AND ($12::integer IS NULL OR x.scv = $12)', vtabela)
        USING OLD.com_int, NEW.com_int, OLD.loc, NEW.loc, OLD.gr_chelt_ven_postc, NEW.gr_chelt_ven_postc,
              OLD.nr_obiect, NEW.nr_obiect, NEW.data_doc, NEW.tip_doc, NEW.nr_doc, vscv;
    END LOOP;
    RETURN NULL;
END
$$;

CREATE TRIGGER doc_postc_corectie
    AFTER UPDATE OF com_int, loc, gr_chelt_ven_postc, nr_obiect ON doc
    FOR EACH ROW
    WHEN (OLD.com_int IS DISTINCT FROM NEW.com_int OR OLD.loc IS DISTINCT FROM NEW.loc
          OR OLD.gr_chelt_ven_postc IS DISTINCT FROM NEW.gr_chelt_ven_postc
          OR OLD.nr_obiect IS DISTINCT FROM NEW.nr_obiect)
    EXECUTE FUNCTION o_postc_corectie_dimensiuni();
CREATE TRIGGER doc_poz_postc_corectie
    AFTER UPDATE OF com_int, loc, gr_chelt_ven_postc, nr_obiect ON doc_poz
    FOR EACH ROW
    WHEN (OLD.com_int IS DISTINCT FROM NEW.com_int OR OLD.loc IS DISTINCT FROM NEW.loc
          OR OLD.gr_chelt_ven_postc IS DISTINCT FROM NEW.gr_chelt_ven_postc
          OR OLD.nr_obiect IS DISTINCT FROM NEW.nr_obiect)
    EXECUTE FUNCTION o_postc_corectie_dimensiuni();

-- The post-calculation lines from pdata_incep to pdata_sf (both days
-- included). data_incep / data_sf carry the period asked for.
CREATE OR REPLACE FUNCTION o_postc_rulaj(pdata_incep date, pdata_sf date)
RETURNS TABLE (
    data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer, explicatie varchar(250),
    chelt_ven varchar(10), conts varchar(7), conta varchar(25), valoare_lei numeric(18, 2),
    com_int varchar(25), loc varchar(50), gr_chelt_ven_postc varchar(25), nr_obiect varchar(50),
    activitate varchar(50), partener varchar(100), data_incep date, data_sf date,
    tip_obiect_urm_chelt text, data_inchid_comanda date, conts_gest varchar(7), conta_gest varchar(25),
    emitent varchar(100), articol varchar(100), magazie_sursa varchar(5), da_nu_regie boolean,
    da_nu_chelt_postc boolean, gr_chelt_ven_postc_sup varchar(25), eu_punct_lucru varchar(50),
    valoare_lei_totala numeric(18, 2), scv_det integer, coef_ore numeric(18, 5), ore numeric(18, 5),
    com_int_sup varchar(25), nr_inv numeric(19, 0), detaliu_articol varchar(250), da_nu_in_postcalcul boolean,
    cant numeric(18, 5))
LANGUAGE sql STABLE AS $$
WITH
-- the months with the assets and the accumulated-depreciation accounts
-- that the register's depreciation of the period covers
amo_luni AS (
    SELECT DISTINCT a.data_incep AS luna, a.nr_inv, coalesce(a.conts_cr, '') AS conts_cr,
           coalesce(a.conta_cr, '') AS conta_cr
      FROM tav_amo a
     WHERE a.data_incep BETWEEN date_trunc('month', pdata_incep::timestamp)::date AND pdata_sf
       AND coalesce(a.val_amortiz, 0) <> 0),
-- the ledger's depreciation postings (6811 against 281x) of the period that the register stands in
-- for, per month and pair of accounts, and what they cover: the asset named, else the account
amo_cont AS (
    SELECT date_trunc('month', m.data_doc::timestamp)::date AS luna, m.nr_inv,
           m.conts, coalesce(m.conta, '') AS conta, m.conts_coresp, coalesce(m.conta_coresp, '') AS conta_coresp,
           m.rulaj_db_lei - m.rulaj_cr_lei AS valoare_lei
      FROM view_contab_miscari m
     WHERE m.conts LIKE '6811%' AND m.conts_coresp LIKE '281%'
       AND m.data_doc BETWEEN pdata_incep AND pdata_sf
       AND coalesce(CASE WHEN m.nr_inv IS NOT NULL
                         THEN (date_trunc('month', m.data_doc::timestamp)::date, m.nr_inv)
                              IN (SELECT luna, nr_inv FROM amo_luni)
                         ELSE (date_trunc('month', m.data_doc::timestamp)::date, m.conts_coresp,
                               coalesce(m.conta_coresp, '')) IN (SELECT luna, conts_cr, conta_cr FROM amo_luni) END,
                    false)),
mv AS NOT MATERIALIZED (
    SELECT m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.explicatie,
           CASE WHEN m.conts LIKE '6%' THEN 'Cheltuieli' ELSE 'Venituri' END AS chelt_ven,
           m.conts, m.conta,
           CASE WHEN m.conts LIKE '6%' THEN m.rulaj_db_lei - m.rulaj_cr_lei
                ELSE m.rulaj_cr_lei - m.rulaj_db_lei END AS valoare_lei,
           m.com_int, m.loc, m.gr_chelt_ven_postc, m.nr_obiect, m.activitate, m.partener, m.eu_punct_lucru,
           d.emitent, d.magazie_sursa, p.articol, p.detaliu_articol, p.cant
      FROM view_contab_miscari m
      LEFT JOIN doc d ON d.data_doc = m.data_doc AND d.tip_doc = m.tip_doc AND d.nr_doc = m.nr_doc
      LEFT JOIN doc_poz p ON p.data_doc = m.data_doc AND p.tip_doc = m.tip_doc AND p.nr_doc = m.nr_doc
                         AND p.scv = m.scv
     WHERE (m.conts LIKE '6%' OR m.conts LIKE '7%')
       AND m.data_doc BETWEEN pdata_incep AND pdata_sf
       -- the register's depreciation of the month stands in for the posting
       AND NOT (m.conts LIKE '6811%' AND m.conts_coresp LIKE '281%'
                AND coalesce(CASE WHEN m.nr_inv IS NOT NULL
                                  THEN (date_trunc('month', m.data_doc::timestamp)::date, m.nr_inv)
                                       IN (SELECT luna, nr_inv FROM amo_luni)
                                  ELSE (date_trunc('month', m.data_doc::timestamp)::date, m.conts_coresp,
                                        coalesce(m.conta_coresp, '')) IN (SELECT luna, conts_cr, conta_cr FROM amo_luni) END,
                             false))),
-- the spread rows of each line, with their cumulated weight
spread AS (
    SELECT x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.scv_det, x.com_int, x.loc, x.gr_chelt_ven_postc, x.nr_obiect,
           sum(coalesce(x.proc, x.val_mon, 0)) OVER w AS cum,
           sum(coalesce(x.proc, x.val_mon, 0)) OVER (PARTITION BY x.data_doc, x.tip_doc, x.nr_doc, x.scv) AS tot,
           coalesce(sum(coalesce(x.proc, x.val_mon, 0)) OVER w, 0) - coalesce(x.proc, x.val_mon, 0) AS cum_ant
      FROM doc_poz_det_postc x
     WHERE x.data_doc BETWEEN pdata_incep AND pdata_sf
    WINDOW w AS (PARTITION BY x.data_doc, x.tip_doc, x.nr_doc, x.scv ORDER BY x.scv_det
                 ROWS UNBOUNDED PRECEDING)),
led AS (
    -- the lines not spread (a period without spread rows looks nothing up)
    SELECT m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.explicatie, m.chelt_ven, m.conts, m.conta, m.valoare_lei,
           m.com_int, m.loc, m.gr_chelt_ven_postc, m.nr_obiect, m.activitate, m.partener, m.eu_punct_lucru,
           NULL::integer AS scv_det, NULL::numeric AS nr_inv, m.valoare_lei AS valoare_totala,
           m.emitent, m.magazie_sursa, m.articol, m.detaliu_articol, m.cant
      FROM mv m
     WHERE (NOT EXISTS (SELECT 1 FROM spread)
            OR (m.data_doc, m.tip_doc, m.nr_doc, m.scv) NOT IN (SELECT x.data_doc, x.tip_doc, x.nr_doc, x.scv
                                                                  FROM spread x WHERE x.tot <> 0))
    UNION ALL
    -- a spread line: one line per spread row, each rounded on the cumulated
    -- weight, so that the shares sum to the posting
    SELECT m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.explicatie, m.chelt_ven, m.conts, m.conta,
           round(m.valoare_lei * x.cum / x.tot, 2) - round(m.valoare_lei * x.cum_ant / x.tot, 2),
           coalesce(x.com_int, m.com_int), coalesce(x.loc, m.loc),
           coalesce(x.gr_chelt_ven_postc, m.gr_chelt_ven_postc), coalesce(x.nr_obiect, m.nr_obiect),
           m.activitate, m.partener, m.eu_punct_lucru, x.scv_det, NULL::numeric, m.valoare_lei,
           m.emitent, m.magazie_sursa, m.articol, m.detaliu_articol, m.cant
      FROM spread x
      JOIN mv m ON m.data_doc = x.data_doc AND m.tip_doc = x.tip_doc AND m.nr_doc = x.nr_doc AND m.scv = x.scv
     WHERE x.tot <> 0),
amo AS (
    SELECT a.nr_inv, a.data_incep AS luna, a.val_amortiz, a.conts_db, coalesce(a.conta_db, '') AS conta_db,
           coalesce(a.conts_cr, '') AS conts_cr, coalesce(a.conta_cr, '') AS conta_cr,
           t.den_tav, t.loc_chelt_postcalc, t.gr_chelt_ven_postc, t.com_int, t.eu_punct_lucru,
           (SELECT max(x.data_aplicare) FROM tav_postc x
             WHERE x.nr_inv = a.nr_inv
               AND x.data_aplicare <= (a.data_incep + interval '1 month' - interval '1 day')::date) AS aplicare
      FROM tav_amo a
      JOIN tavur t ON t.nr_inv = a.nr_inv
     WHERE a.data_incep BETWEEN date_trunc('month', pdata_incep)::date AND pdata_sf
       AND (a.data_incep + interval '1 month' - interval '1 day')::date BETWEEN pdata_incep AND pdata_sf
       AND coalesce(a.val_amortiz, 0) <> 0
       -- only what the ledger posted
       AND (EXISTS (SELECT 1 FROM amo_cont c WHERE c.luna = a.data_incep AND c.nr_inv = a.nr_inv)
            OR EXISTS (SELECT 1 FROM amo_cont c WHERE c.luna = a.data_incep AND c.nr_inv IS NULL
                          AND c.conts_coresp = coalesce(a.conts_cr, '') AND c.conta_coresp = coalesce(a.conta_cr, '')))),
-- the allocation rows in force of each asset, with their cumulated percent (the whole: 100%, or
-- the rows' sum when they go over it)
amo_rand AS (
    SELECT a.nr_inv, a.luna, x.scv, x.com_int, x.loc, x.gr_chelt_ven_postc, x.activitate,
           sum(coalesce(x.proc_cota_amortizare, 0)) OVER w AS cum,
           sum(coalesce(x.proc_cota_amortizare, 0)) OVER w - coalesce(x.proc_cota_amortizare, 0) AS cum_ant,
           greatest(sum(coalesce(x.proc_cota_amortizare, 0)) OVER (PARTITION BY a.nr_inv, a.luna), 100) AS tot
      FROM amo a
      JOIN tav_postc x ON x.nr_inv = a.nr_inv AND x.data_aplicare = a.aplicare
    WINDOW w AS (PARTITION BY a.nr_inv, a.luna ORDER BY x.scv, x.loc, x.gr_chelt_ven_postc, x.com_int
                 ROWS UNBOUNDED PRECEDING)),
amo_det AS (
    SELECT (a.luna + interval '1 month' - interval '1 day')::date AS data_doc,
           'AmoMF'::varchar(7) AS tip_doc, to_char(a.luna, 'YYYY-MM')::varchar(15) AS nr_doc,
           coalesce(x.scv, 1) AS scv, ('Amortizare ' || a.den_tav)::varchar(250) AS explicatie,
           'Cheltuieli' AS chelt_ven, a.conts_db AS conts, a.conta_db AS conta,
           CASE WHEN x.nr_inv IS NULL THEN a.val_amortiz
                ELSE round(a.val_amortiz * x.cum / x.tot, 2) - round(a.val_amortiz * x.cum_ant / x.tot, 2) END
               AS valoare_lei,
           CASE WHEN x.nr_inv IS NULL THEN a.com_int ELSE nullif(x.com_int, '-') END AS com_int,
           CASE WHEN x.nr_inv IS NULL THEN a.loc_chelt_postcalc ELSE x.loc END AS loc,
           CASE WHEN x.nr_inv IS NULL THEN a.gr_chelt_ven_postc ELSE x.gr_chelt_ven_postc END AS gr_chelt_ven_postc,
           NULL::varchar(50) AS nr_obiect, x.activitate, NULL::varchar(100) AS partener,
           a.eu_punct_lucru, x.scv AS scv_det, a.nr_inv, a.val_amortiz AS valoare_totala
      FROM amo a
      LEFT JOIN amo_rand x ON x.nr_inv = a.nr_inv AND x.luna = a.luna
    UNION ALL
    -- the rest of allocation rows that reach less than 100%
    SELECT (a.luna + interval '1 month' - interval '1 day')::date, 'AmoMF', to_char(a.luna, 'YYYY-MM'),
           0, ('Amortizare ' || a.den_tav || ' - nealocat')::varchar(250), 'Cheltuieli', a.conts_db, a.conta_db,
           a.val_amortiz - round(a.val_amortiz * x.cum / x.tot, 2), NULL, NULL, NULL, NULL, NULL, NULL,
           a.eu_punct_lucru, 0, a.nr_inv, a.val_amortiz
      FROM amo a
      JOIN (SELECT nr_inv, luna, max(cum) AS cum, max(tot) AS tot FROM amo_rand GROUP BY nr_inv, luna) x
        ON x.nr_inv = a.nr_inv AND x.luna = a.luna
     WHERE a.val_amortiz - round(a.val_amortiz * x.cum / x.tot, 2) <> 0),
-- the ledger's depreciation posting against the register's depreciation it stands for, per month and
-- pair of accounts: the difference is a line of its own
amo_dif AS (
    SELECT least(o_contab_sf_luna(k.luna), pdata_sf) AS data_doc, 'DifAmo'::varchar(7) AS tip_doc,
           to_char(k.luna, 'YYYY-MM')::varchar(15) AS nr_doc, 1 AS scv,
           'Diferenta amortizare contabilitate - registru'::varchar(250) AS explicatie, 'Cheltuieli' AS chelt_ven,
           -- the ledger's expense account (the register's where the ledger posted none)
           coalesce(min(k.conts) FILTER (WHERE k.contabil), min(k.conts)) AS conts,
           coalesce(min(k.conta) FILTER (WHERE k.contabil), min(k.conta)) AS conta,
           sum(k.valoare_lei) AS valoare_lei
      FROM (SELECT true AS contabil, c.luna, c.conts, c.conta, c.conts_coresp, c.conta_coresp, c.valoare_lei
              FROM amo_cont c
            UNION ALL
            SELECT false, a.luna, a.conts_db, a.conta_db, a.conts_cr, a.conta_cr, -a.val_amortiz FROM amo a) k
     GROUP BY k.luna, k.conts_coresp, k.conta_coresp
    HAVING sum(k.valoare_lei) <> 0),
lines AS (
    SELECT l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.explicatie, l.chelt_ven, l.conts, l.conta, l.valoare_lei,
           l.com_int, l.loc, l.gr_chelt_ven_postc, l.nr_obiect, l.activitate, l.partener, l.eu_punct_lucru,
           l.scv_det, l.nr_inv, l.valoare_totala, l.emitent, l.magazie_sursa, l.articol,
           l.detaliu_articol, l.cant
      FROM led l
    UNION ALL
    SELECT a.data_doc, a.tip_doc, a.nr_doc, a.scv, a.explicatie, a.chelt_ven, a.conts, a.conta, a.valoare_lei,
           a.com_int, a.loc, a.gr_chelt_ven_postc, a.nr_obiect, a.activitate, a.partener, a.eu_punct_lucru,
           a.scv_det, a.nr_inv, a.valoare_totala, NULL, NULL, NULL, NULL, NULL::numeric
      FROM amo_det a
    UNION ALL
    SELECT d.data_doc, d.tip_doc, d.nr_doc, d.scv, d.explicatie, d.chelt_ven, d.conts, d.conta, d.valoare_lei,
           NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL::integer, NULL::numeric, d.valoare_lei,
           NULL, NULL, NULL, NULL, NULL::numeric
      FROM amo_dif d)
SELECT l.data_doc, l.tip_doc::varchar(7), l.nr_doc::varchar(15), l.scv, l.explicatie::varchar(250),
       l.chelt_ven::varchar(10), l.conts::varchar(7), l.conta::varchar(25), l.valoare_lei::numeric(18, 2),
       l.com_int::varchar(25), l.loc::varchar(50), l.gr_chelt_ven_postc::varchar(25), l.nr_obiect::varchar(50),
       l.activitate::varchar(50), l.partener::varchar(100), pdata_incep, pdata_sf,
       o.tip_obiect_urm_chelt, c.data_sf, lc.conts_gest, lc.conta_gest,
       l.emitent::varchar(100), l.articol::varchar(100), l.magazie_sursa::varchar(5), coalesce(c.da_nu_regie, false),
       g.da_nu_chelt_postc, g.gr_chelt_ven_postc_sup,
       coalesce(l.eu_punct_lucru, lc.eu_punct_lucru, c.eu_punct_lucru)::varchar(50),
       l.valoare_totala::numeric(18, 2), l.scv_det, NULL::numeric(18, 5), NULL::numeric(18, 5),
       c.com_int_sup, l.nr_inv::numeric(19, 0), l.detaliu_articol::varchar(250), true, l.cant::numeric(18, 5)
  FROM lines l
  LEFT JOIN com_int c ON c.com_int = l.com_int
  LEFT JOIN loc lc ON lc.loc = l.loc
  LEFT JOIN gr_chelt_ven_postc g ON g.gr_chelt_ven_postc = l.gr_chelt_ven_postc
  LEFT JOIN obiect_urm_chelt o ON o.nr_obiect = l.nr_obiect
$$;

-- The lines of the report period (data_list_curent.data_incep to data_sf); the
-- columns before data_incep / data_sf stay as the ledger lists read them.
CREATE OR REPLACE VIEW view_postc_rulaj_det AS
SELECT r.data_doc,
       r.tip_doc::varchar(7) AS tip_doc,
       r.nr_doc::varchar(15) AS nr_doc,
       r.scv,
       r.explicatie::varchar(250) AS explicatie,
       r.chelt_ven::varchar(10) AS chelt_ven,
       r.conts::varchar(7) AS conts,
       r.conta::varchar(25) AS conta,
       r.valoare_lei::numeric(18, 2) AS valoare_lei,
       r.com_int::varchar(25) AS com_int,
       r.loc::varchar(50) AS loc,
       r.gr_chelt_ven_postc::varchar(25) AS gr_chelt_ven_postc,
       r.nr_obiect::varchar(50) AS nr_obiect,
       r.activitate::varchar(50) AS activitate,
       r.partener::varchar(100) AS partener,
       r.data_incep,
       r.data_sf,
       r.tip_obiect_urm_chelt,
       r.data_inchid_comanda,
       r.conts_gest::varchar(7) AS conts_gest,
       r.conta_gest::varchar(25) AS conta_gest,
       r.emitent::varchar(100) AS emitent,
       r.articol::varchar(100) AS articol,
       r.magazie_sursa::varchar(5) AS magazie_sursa,
       r.da_nu_regie,
       r.da_nu_chelt_postc,
       r.gr_chelt_ven_postc_sup::varchar(25) AS gr_chelt_ven_postc_sup,
       r.eu_punct_lucru::varchar(50) AS eu_punct_lucru,
       r.valoare_lei_totala::numeric(18, 2) AS valoare_lei_totala,
       r.scv_det,
       r.coef_ore::numeric(18, 5) AS coef_ore,
       r.ore::numeric(18, 5) AS ore,
       r.com_int_sup::varchar(25) AS com_int_sup,
       r.nr_inv::numeric(19, 0) AS nr_inv,
       r.detaliu_articol::varchar(250) AS detaliu_articol,
       r.da_nu_in_postcalcul,
       r.cant::numeric(18, 5) AS cant
  FROM data_list_curent d CROSS JOIN LATERAL o_postc_rulaj(d.data_incep, d.data_sf) r;

-- The lines of the last regeneration (same columns as the view). No index:
-- every regeneration replaces all of its lines, and every reader (the run
-- screen, the order, error and overhead views, the summaries the report
-- screen reads right after its own regeneration) reads the month's lines
-- whole; an index would be kept up line by line at each regeneration (at
-- 500,000 lines, more than the insert of the lines itself) for no reader.
CREATE TABLE postcalcul_rulaj AS SELECT * FROM view_postc_rulaj_det WITH NO DATA;

-- Sums of a set of lines by order and expense group, in the order-level
-- report's columns. Direct expenses are those of ordinary orders; the
-- expenses of overhead orders (com_int.da_nu_regie) are overhead, those
-- without an order general overhead; val_marfa the cost of goods sold
-- (607), val_neterminata the work in progress (331).
CREATE OR REPLACE VIEW view_postc AS
WITH per AS (SELECT data_incep, data_sf, data_incep_bal FROM data_list_curent LIMIT 1),
cur AS (SELECT r.* FROM postcalcul_rulaj r),
ist AS (
    -- the history: from the first day of the history year to the day before the period
    SELECT r.* FROM per CROSS JOIN LATERAL o_postc_rulaj(per.data_incep_bal, per.data_incep - 1) r
     WHERE per.data_incep_bal IS NOT NULL AND per.data_incep_bal < per.data_incep),
lin AS (
    SELECT false AS sold, l.* FROM cur l
    UNION ALL
    SELECT true, l.* FROM ist l),
sums AS (
    SELECT l.com_int, l.gr_chelt_ven_postc,
           sum(CASE WHEN NOT l.sold AND l.conts LIKE '607%' THEN l.valoare_lei ELSE 0 END) AS val_marfa,
           sum(CASE WHEN NOT l.sold AND l.conts LIKE '331%' THEN l.valoare_lei ELSE 0 END) AS val_neterminata,
           sum(CASE WHEN NOT l.sold AND l.chelt_ven = 'Cheltuieli' AND l.com_int IS NOT NULL AND NOT l.da_nu_regie
                    THEN l.valoare_lei ELSE 0 END) AS val_chelt,
           sum(CASE WHEN NOT l.sold AND l.chelt_ven = 'Cheltuieli' AND l.da_nu_regie
                    THEN l.valoare_lei ELSE 0 END) AS val_chelt_regie,
           sum(CASE WHEN NOT l.sold AND l.chelt_ven = 'Cheltuieli' AND l.com_int IS NULL
                    THEN l.valoare_lei ELSE 0 END) AS val_chelt_regie_gen,
           sum(CASE WHEN NOT l.sold AND l.chelt_ven = 'Venituri' THEN l.valoare_lei ELSE 0 END) AS val_venit,
           sum(CASE WHEN l.sold AND l.chelt_ven = 'Cheltuieli' AND l.com_int IS NOT NULL AND NOT l.da_nu_regie
                    THEN l.valoare_lei ELSE 0 END) AS val_chelt_sold,
           sum(CASE WHEN l.sold AND l.chelt_ven = 'Cheltuieli' AND l.da_nu_regie
                    THEN l.valoare_lei ELSE 0 END) AS val_chelt_regie_sold,
           sum(CASE WHEN l.sold AND l.chelt_ven = 'Cheltuieli' AND l.com_int IS NULL
                    THEN l.valoare_lei ELSE 0 END) AS val_chelt_regie_gen_sold,
           sum(CASE WHEN l.sold AND l.chelt_ven = 'Venituri' THEN l.valoare_lei ELSE 0 END) AS val_venit_sold,
           sum(CASE WHEN NOT l.sold THEN l.ore ELSE 0 END) AS nr_ore_efective
      FROM lin l
     GROUP BY l.com_int, l.gr_chelt_ven_postc)
SELECT coalesce(c.eu_punct_lucru, '')::varchar(50) AS eu_punct_lucru, c.com_int_sup, s.com_int,
       c.val_comanda, (c.val_comanda * CASE WHEN coalesce(c.moneda, 'RON') IN ('RON', 'Lei') THEN 1
           ELSE coalesce((SELECT k.curs_bnr FROM curs k, per WHERE k.moneda = c.moneda AND k.data_curs <= per.data_sf
                           ORDER BY k.data_curs DESC LIMIT 1), 1) END)::numeric(18, 2) AS val_comanda_lei,
       c.den_comanda, c.moneda, c.data_sf AS data_sf_comanda, c.partener, c.nr_ore_manopera,
       s.nr_ore_efective, g.gr_chelt_ven_postc_sup, s.gr_chelt_ven_postc,
       true AS da_nu_in_postcalcul,
       s.val_marfa::numeric(18, 2), s.val_neterminata::numeric(18, 2), s.val_chelt::numeric(18, 2),
       s.val_chelt_regie::numeric(18, 2), s.val_chelt_regie_gen::numeric(18, 2), s.val_venit::numeric(18, 2),
       s.val_chelt_sold::numeric(18, 2), s.val_chelt_regie_sold::numeric(18, 2),
       s.val_chelt_regie_gen_sold::numeric(18, 2), s.val_venit_sold::numeric(18, 2),
       per.data_incep, per.data_sf
  FROM sums s
  CROSS JOIN per
  LEFT JOIN com_int c ON c.com_int = s.com_int
  LEFT JOIN gr_chelt_ven_postc g ON g.gr_chelt_ven_postc = s.gr_chelt_ven_postc;

-- Lines of the last regeneration that the post-calculation cannot place
-- (each eroareN names its fault, null when the line is sound):
--   eroare1 an order that does not exist, eroare2 a place that does not
--   exist, eroare3 an expense/revenue group that does not exist, eroare4 a
--   document after the closing date of its order, eroare5 an expense on a
--   revenue group or a revenue on an expense group.
CREATE OR REPLACE VIEW view_postc_erori AS
SELECT * FROM (
    SELECT r.chelt_ven, r.data_doc, r.tip_doc, r.nr_doc, r.com_int, r.loc, r.gr_chelt_ven_postc, r.scv,
           r.valoare_lei, r.data_inchid_comanda,
           CASE WHEN r.com_int IS NOT NULL AND NOT EXISTS (SELECT 1 FROM com_int c WHERE c.com_int = r.com_int)
                THEN 'Comanda inexistenta' END::varchar(50) AS eroare1,
           CASE WHEN r.loc IS NOT NULL AND NOT EXISTS (SELECT 1 FROM loc c WHERE c.loc = r.loc)
                THEN 'Loc inexistent' END::varchar(50) AS eroare2,
           CASE WHEN r.gr_chelt_ven_postc IS NOT NULL AND r.da_nu_chelt_postc IS NULL
                THEN 'Grupa ch/ven inexistenta' END::varchar(50) AS eroare3,
           CASE WHEN r.data_inchid_comanda IS NOT NULL AND r.data_doc > r.data_inchid_comanda
                THEN 'Comanda inchisa' END::varchar(50) AS eroare4,
           CASE WHEN (r.chelt_ven = 'Cheltuieli' AND r.da_nu_chelt_postc IS FALSE)
                  OR (r.chelt_ven = 'Venituri' AND r.da_nu_chelt_postc IS TRUE)
                THEN 'Grupa ch/ven nepotrivita' END::varchar(50) AS eroare5,
           r.da_nu_regie, r.da_nu_chelt_postc, r.valoare_lei_totala,
           r.valoare_lei AS valoare, r.valoare_lei_totala AS valoare_coresp, r.conts, r.conta, r.nr_inv
      FROM postcalcul_rulaj r) e
 WHERE coalesce(eroare1, eroare2, eroare3, eroare4, eroare5) IS NOT NULL;

-- Expenses and revenues of the last regeneration by order and group, with
-- the order's share of the overhead: proc_regie = the row's expenses over
-- all expenses on ordinary orders, regie_totala = the expenses of the
-- overhead orders and those without an order.
CREATE OR REPLACE VIEW view_postc_chelt_vqm AS
WITH r AS (SELECT * FROM postcalcul_rulaj),
tot AS (
    SELECT sum(CASE WHEN chelt_ven = 'Cheltuieli' AND com_int IS NOT NULL AND NOT da_nu_regie THEN valoare_lei END) AS direct,
           sum(CASE WHEN chelt_ven = 'Cheltuieli' AND (com_int IS NULL OR da_nu_regie) THEN valoare_lei END) AS regie
      FROM r),
g AS (
    SELECT r.com_int, r.gr_chelt_ven_postc, min(r.data_incep) AS data_incep, max(r.data_sf) AS data_sf,
           sum(CASE WHEN r.chelt_ven = 'Cheltuieli' THEN r.valoare_lei END) AS cheltuieli,
           sum(CASE WHEN r.conts LIKE '706%' THEN r.valoare_lei END) AS valoare706,
           sum(CASE WHEN r.conts LIKE '708%' THEN r.valoare_lei END) AS valoare708
      FROM r
     WHERE r.com_int IS NOT NULL AND NOT r.da_nu_regie
     GROUP BY r.com_int, r.gr_chelt_ven_postc)
SELECT g.data_incep, g.data_sf, g.com_int, g.gr_chelt_ven_postc, g.cheltuieli::numeric(18, 2),
       g.valoare706::numeric(18, 2), g.valoare708::numeric(18, 2),
       round(coalesce(tot.regie, 0) * coalesce(g.cheltuieli, 0) / nullif(tot.direct, 0), 2)::numeric(18, 2) AS valoare_regie,
       round(100 * coalesce(g.cheltuieli, 0) / nullif(tot.direct, 0), 4)::numeric(9, 4) AS proc_regie,
       coalesce(tot.regie, 0)::numeric(18, 2) AS regie_totala, c.den_comanda
  FROM g CROSS JOIN tot
  LEFT JOIN com_int c ON c.com_int = g.com_int;

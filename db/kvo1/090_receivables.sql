-- Customer and supplier receivables: document types, exchange rates, the
-- document columns the receivables views read, the rule for cancelled
-- documents, and the views of the receivables reports (remainders at the
-- dates of data_list, due-period bands, guarantees). The advances and the
-- due-date reminder list are in 170_payables.sql, the forecast collections
-- in 122_partner_reports.sql, the partner ledger in 150_customer_balances.sql.

-- Document types; urm_incasare: a customer document that waits for a
-- collection, urm_plata: a supplier document that waits for a payment; the
-- incasare_/plata_ marks: collection and payment types (bank, cash).
CREATE TABLE IF NOT EXISTS tip_doc (
    tip_doc varchar(7) PRIMARY KEY
);
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS den_tip_doc varchar(50);
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS urm_incasare boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS urm_plata boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS incasare_b boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS incasare_c boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS plata_b boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS plata_c boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS efect boolean NOT NULL DEFAULT false;

-- The exchange rates are table curs of the currency screens (data_curs, moneda, curs_bnr).

-- A currency with no rate published up to a date is refused by name: a lei
-- figure is never made by taking such an amount as lei.
CREATE OR REPLACE FUNCTION o_curs_lipsa(pmoneda varchar, pdata date) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RAISE EXCEPTION 'Nu exista curs pentru moneda % la data de %: introduceti cursul in Monede si cursuri.',
        btrim(pmoneda), to_char(pdata, 'DD.MM.YYYY')
        USING ERRCODE = 'P0001';
END
$$;

-- The rate of a currency at a date: the last one published up to it (1 for
-- the national currency, however it is spelled: o_moneda); NULL when none is.
CREATE OR REPLACE FUNCTION o_curs_publicat(pmoneda varchar, pdata date) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN o_moneda(pmoneda) = 'Lei' THEN 1::numeric
                ELSE (SELECT c.curs_bnr::numeric FROM curs c WHERE c.moneda = o_moneda(pmoneda) AND c.data_curs <= pdata
                       ORDER BY c.data_curs DESC LIMIT 1) END
$$;

-- The same, refused by name when no rate is published up to the date.
CREATE OR REPLACE FUNCTION o_curs_la_data(pmoneda varchar, pdata date) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(o_curs_publicat(pmoneda, pdata), o_curs_lipsa(pmoneda, pdata))
$$;

-- Document columns the receivables read (doc: 065_nomenclature.sql).
ALTER TABLE doc ADD COLUMN IF NOT EXISTS partener varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS moneda varchar(3);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS val_mon numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_scadenta date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS curs numeric(18, 6);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_doc varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_doc varchar(25);
-- The guarantee withheld on the document, its due date and accounts.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS val_mon_gar numeric(18, 2);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_scadenta_gar date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_gar varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_gar varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS comisionar varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS com_int varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS loc varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS magazie_sursa varchar(5);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS gr_doc varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS eu_punct_lucru varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS partener_punct_lucru varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS emitent varchar(100);
-- A bill not cashed yet counts as a forecast collection (or payment) until
-- data_incasare_efect.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_incasare_efect date;
-- The bills are few among the documents: the views that split settlements
-- into cashed and forecast read them through this partial index.
CREATE INDEX IF NOT EXISTS doc_efect_idx ON doc (data_doc, tip_doc, nr_doc) INCLUDE (data_incasare_efect)
    WHERE data_incasare_efect IS NOT NULL;

-- (the settlements, doc_fin, are defined in 075_tina.sql)
-- The part of a settlement that clears the guarantee.
ALTER TABLE doc_fin ADD COLUMN IF NOT EXISTS val_com_gar numeric(18, 2) NOT NULL DEFAULT 0;
-- The settlements of each commercial document, with their dates and amounts
-- in the index: the remainders sum them in one ordered pass over the index
-- alone. It takes the place of the plain index made with the table.
DROP INDEX IF EXISTS doc_fin_com_idx;
CREATE INDEX doc_fin_com_idx ON doc_fin (data_doc_com, tip_doc_com, nr_doc_com)
    INCLUDE (data_doc_fin, val_com, val_com_gar);

-- The settled total of each commercial document that has settlements: the
-- sum of all of them (val_com, val_com_gar; every date, cancelled or not),
-- how many there are, and data_ult, a date no settlement of the document is
-- after (the latest one recorded; it stays when that settlement goes). A
-- remainder at a date on or after data_ult is the value less the total: only
-- a document settled after the date needs its settlements summed up to it,
-- so a long history of settlements does not slow the list of remainders.
-- A narrow table of its own, not columns of doc: keeping it rewrites only
-- these rows (one index), and doc keeps its rows as they were written. A
-- document without settlements has no row. The triggers below keep it, once
-- per statement on doc_fin (the key of a document renamed reaches it through
-- doc_fin's ON UPDATE CASCADE, as an update of its settlements).
CREATE TABLE IF NOT EXISTS doc_achitat (
    data_doc    date        NOT NULL,
    tip_doc     varchar(7)  NOT NULL,
    nr_doc      varchar(15) NOT NULL,
    val_com     numeric     NOT NULL,
    val_com_gar numeric     NOT NULL,
    nr          bigint      NOT NULL,
    data_ult    date        NOT NULL,
    PRIMARY KEY (data_doc, tip_doc, nr_doc)
);

-- Adds to each document what a statement settled on it and takes away what
-- it removed, as differences (an upsert per document, in key order): two
-- sessions settling the same document each add their own part, the second
-- waiting on the first's row, so neither overwrites the other. A document
-- left without settlements loses its row.
CREATE OR REPLACE FUNCTION o_doc_achitat() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        DELETE FROM doc_achitat;
        RETURN NULL;
    END IF;
    IF TG_OP = 'INSERT' THEN
        INSERT INTO doc_achitat AS a (data_doc, tip_doc, nr_doc, val_com, val_com_gar, nr, data_ult)
        SELECT n.data_doc_com, n.tip_doc_com, n.nr_doc_com, sum(n.val_com), sum(n.val_com_gar), count(*),
               max(n.data_doc_fin)
          FROM rand_nou n
         GROUP BY n.data_doc_com, n.tip_doc_com, n.nr_doc_com
         ORDER BY n.data_doc_com, n.tip_doc_com, n.nr_doc_com
        ON CONFLICT (data_doc, tip_doc, nr_doc) DO UPDATE
           SET val_com = a.val_com + excluded.val_com, val_com_gar = a.val_com_gar + excluded.val_com_gar,
               nr = a.nr + excluded.nr, data_ult = greatest(a.data_ult, excluded.data_ult);
        RETURN NULL;
    END IF;
    IF TG_OP = 'DELETE' THEN
        UPDATE doc_achitat a
           SET val_com = a.val_com - x.val_com, val_com_gar = a.val_com_gar - x.val_com_gar, nr = a.nr - x.nr
          FROM (SELECT v.data_doc_com, v.tip_doc_com, v.nr_doc_com, sum(v.val_com) AS val_com,
                       sum(v.val_com_gar) AS val_com_gar, count(*) AS nr
                  FROM rand_vechi v
                 GROUP BY v.data_doc_com, v.tip_doc_com, v.nr_doc_com
                 ORDER BY v.data_doc_com, v.tip_doc_com, v.nr_doc_com) x
         WHERE a.data_doc = x.data_doc_com AND a.tip_doc = x.tip_doc_com AND a.nr_doc = x.nr_doc_com;
    ELSE
        -- an update: the new rows less the old ones, per document; a document
        -- whose settlements changed in nothing the totals read is not written
        INSERT INTO doc_achitat AS a (data_doc, tip_doc, nr_doc, val_com, val_com_gar, nr, data_ult)
        SELECT x.data_doc_com, x.tip_doc_com, x.nr_doc_com, x.val_com, x.val_com_gar, x.nr,
               coalesce(x.data_ult, x.data_ult_vechi)
          FROM (SELECT y.data_doc_com, y.tip_doc_com, y.nr_doc_com, sum(y.val_com) AS val_com,
                       sum(y.val_com_gar) AS val_com_gar, sum(y.semn) AS nr,
                       max(y.data_doc_fin) FILTER (WHERE y.semn > 0) AS data_ult,
                       max(y.data_doc_fin) FILTER (WHERE y.semn < 0) AS data_ult_vechi
                  FROM (SELECT n.data_doc_com, n.tip_doc_com, n.nr_doc_com, n.val_com, n.val_com_gar,
                               n.data_doc_fin, 1 AS semn
                          FROM rand_nou n
                        UNION ALL
                        SELECT v.data_doc_com, v.tip_doc_com, v.nr_doc_com, -v.val_com, -v.val_com_gar,
                               v.data_doc_fin, -1
                          FROM rand_vechi v) y
                 GROUP BY y.data_doc_com, y.tip_doc_com, y.nr_doc_com) x
         WHERE x.val_com <> 0 OR x.val_com_gar <> 0 OR x.nr <> 0
            OR x.data_ult > x.data_ult_vechi OR x.data_ult_vechi IS NULL
         ORDER BY x.data_doc_com, x.tip_doc_com, x.nr_doc_com
        ON CONFLICT (data_doc, tip_doc, nr_doc) DO UPDATE
           SET val_com = a.val_com + excluded.val_com, val_com_gar = a.val_com_gar + excluded.val_com_gar,
               nr = a.nr + excluded.nr, data_ult = greatest(a.data_ult, excluded.data_ult);
    END IF;
    DELETE FROM doc_achitat a
     USING (SELECT DISTINCT v.data_doc_com, v.tip_doc_com, v.nr_doc_com FROM rand_vechi v) x
     WHERE a.data_doc = x.data_doc_com AND a.tip_doc = x.tip_doc_com AND a.nr_doc = x.nr_doc_com AND a.nr = 0;
    RETURN NULL;
END;
$$;

-- The totals of the settlements already there, recomputed whole (the file
-- runs in one transaction, and may run again over a database in use: the
-- lock holds the settlements still until the triggers are in place).
LOCK TABLE doc_fin IN SHARE MODE;
DELETE FROM doc_achitat a
 WHERE NOT EXISTS (SELECT 1 FROM doc_fin f
                    WHERE f.data_doc_com = a.data_doc AND f.tip_doc_com = a.tip_doc AND f.nr_doc_com = a.nr_doc);
INSERT INTO doc_achitat AS a (data_doc, tip_doc, nr_doc, val_com, val_com_gar, nr, data_ult)
SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com, sum(f.val_com), sum(f.val_com_gar), count(*), max(f.data_doc_fin)
  FROM doc_fin f
 GROUP BY f.data_doc_com, f.tip_doc_com, f.nr_doc_com
ON CONFLICT (data_doc, tip_doc, nr_doc) DO UPDATE
   SET val_com = excluded.val_com, val_com_gar = excluded.val_com_gar, nr = excluded.nr, data_ult = excluded.data_ult
 WHERE (a.val_com, a.val_com_gar, a.nr, a.data_ult)
       IS DISTINCT FROM (excluded.val_com, excluded.val_com_gar, excluded.nr, excluded.data_ult);

CREATE OR REPLACE TRIGGER doc_achitat_ins AFTER INSERT ON doc_fin
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_doc_achitat();
CREATE OR REPLACE TRIGGER doc_achitat_upd AFTER UPDATE ON doc_fin
    REFERENCING OLD TABLE AS rand_vechi NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_doc_achitat();
CREATE OR REPLACE TRIGGER doc_achitat_del AFTER DELETE ON doc_fin
    REFERENCING OLD TABLE AS rand_vechi FOR EACH STATEMENT EXECUTE FUNCTION o_doc_achitat();
CREATE OR REPLACE TRIGGER doc_achitat_trunc AFTER TRUNCATE ON doc_fin
    FOR EACH STATEMENT EXECUTE FUNCTION o_doc_achitat();

-- A cancelled document (data_anulare set) counts nowhere: not as a document
-- to collect or pay, not as a payment, an advance, a stock movement or a
-- journal line. The views leave out such documents (d.data_anulare IS NULL)
-- and read the settlements through doc_fin_activ or doc_fin_net, which leave
-- out those of a cancelled commercial or financial document. The cancelled
-- documents are few: the partial index finds them.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_anulare timestamp;
CREATE INDEX IF NOT EXISTS doc_anulat_idx ON doc (data_doc, tip_doc, nr_doc) WHERE data_anulare IS NOT NULL;

-- The settlements for sums: every settlement, and once more with the
-- opposite sign each settlement of a cancelled document, so that a sum over
-- them (by any of their columns) leaves the cancelled ones out. The views
-- that only sum settlements read this one: it keeps the plans of the plain
-- table (the few rows of the second part come through the indexes), where
-- leaving rows out of 300,000 settlements costs a sort.
CREATE OR REPLACE VIEW doc_fin_net AS
SELECT f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, f.data_doc_com, f.tip_doc_com, f.nr_doc_com, f.val_com, f.val_com_gar
  FROM doc_fin f
UNION ALL
SELECT c.data_doc_fin, c.tip_doc_fin, c.nr_doc_fin, c.data_doc_com, c.tip_doc_com, c.nr_doc_com, -c.val_com, -c.val_com_gar
  FROM (SELECT f.* FROM doc x
          JOIN doc_fin f ON f.data_doc_fin = x.data_doc AND f.tip_doc_fin = x.tip_doc AND f.nr_doc_fin = x.nr_doc
         WHERE x.data_anulare IS NOT NULL
        UNION
        SELECT f.* FROM doc x
          JOIN doc_fin f ON f.data_doc_com = x.data_doc AND f.tip_doc_com = x.tip_doc AND f.nr_doc_com = x.nr_doc
         WHERE x.data_anulare IS NOT NULL) c;

-- The settlements of documents neither of which is cancelled, row by row
-- (the lists of collections and payments).
CREATE OR REPLACE VIEW doc_fin_activ AS
SELECT f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, f.data_doc_com, f.tip_doc_com, f.nr_doc_com, f.val_com, f.val_com_gar
  FROM doc_fin f
 WHERE NOT EXISTS (SELECT 1 FROM doc x WHERE x.data_anulare IS NOT NULL AND x.data_doc = f.data_doc_fin
                      AND x.tip_doc = f.tip_doc_fin AND x.nr_doc = f.nr_doc_fin)
   AND NOT EXISTS (SELECT 1 FROM doc x WHERE x.data_anulare IS NOT NULL AND x.data_doc = f.data_doc_com
                      AND x.tip_doc = f.tip_doc_com AND x.nr_doc = f.nr_doc_com);

-- Document lines (doc_poz: 070_courier.sql): the columns the receivables read.
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS articol varchar(100);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS cant numeric(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS pret numeric(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS proc_tva numeric(9, 4) NOT NULL DEFAULT 0;

ALTER TABLE articol ADD COLUMN IF NOT EXISTS producator varchar(100);

-- The row of the remainders (o_doc_com_rest, view_doc_com_rest): the text
-- and amount columns with the lengths of the document's columns, as the
-- readers know them. A row type of its own rather than the function's
-- output columns, which carry no lengths: read through the function, the
-- view would have to cast its columns back to their lengths, one call per
-- column and row.
DO $$
BEGIN
    IF to_regtype('doc_com_rest_rand') IS NULL THEN
        CREATE TYPE doc_com_rest_rand AS (
            data_doc date, tip_doc varchar(7), nr_doc varchar(15), partener varchar(100), moneda varchar(3),
            curs numeric, eu_punct_lucru varchar(50), partener_punct_lucru varchar(50), val_mon numeric(18, 2),
            val_mon_gar numeric(18, 2), data_scadenta date, nr_zile_scadenta_intirz integer, data_scadenta_gar date,
            nr_zile_scadenta_gar_intirz integer, magazie_sursa varchar(5), loc varchar(50), com_int varchar(25),
            comisionar varchar(100), emitent varchar(100), gr_doc varchar(25), conts_doc varchar(7),
            conta_doc varchar(25), conts_gar varchar(7), conta_gar varchar(25), val_mon_inc numeric,
            val_mon_pl numeric, val_mon_inc_previz numeric, val_mon_pl_previz numeric, rest_mon_com numeric,
            rest_mon_com_fara_previz numeric, rest_mon_com_gar numeric, urm_incasare boolean, urm_plata boolean,
            cod_cci varchar(20), tara varchar(3), localit varchar(30), judet text, zona varchar(15),
            gr_partener varchar(50), tip_dealer varchar(15), comisionar_default varchar(100), an_doc integer,
            luna_doc integer, moneda_reevaluare varchar(3), curs_sf_luna numeric, curs_reevaluare numeric,
            data_sf date, data_sf_f date, val_mon_fara_gar numeric);
    END IF;
END
$$;

-- The remainders at the dates psf (documents issued up to it, the month-end
-- rate) and psf_f (what was settled up to it): the rows of view_doc_com_rest
-- for any pair of dates, so that a view that needs other dates than the
-- period's (the exchange differences: the month's last day) reads the same
-- definition as view_doc_com_rest (see there). Inlined into its reader's
-- plan, where the dates are usually the period's, unknown when the plan is
-- made: the conditions on them are written so that the plan stays the one
-- for the usual case (nearly every document issued up to psf, nearly every
-- settled total final by psf_f) whatever the planner guesses. The documents
-- stream past once (a plain scan, no sort or hash of the wide rows), each
-- joined to what was settled on it and to the few settled by bills or
-- cancelled documents (narrow hashed relations).
CREATE OR REPLACE FUNCTION o_doc_com_rest(psf date, psf_f date) RETURNS SETOF doc_com_rest_rand
LANGUAGE sql STABLE AS $$
-- the month-end and revaluation rates, once per currency
WITH rates AS (
    SELECT m.moneda, o_moneda(m.moneda) AS moneda_o, o_curs_publicat(m.moneda, psf) AS curs_sf,
           o_curs_publicat(m.moneda, psf_f) AS curs_sf_f
      FROM (SELECT DISTINCT moneda FROM curs) m),
-- The documents with a settlement from a bill or from a cancelled document
-- (few, found through the partial indexes) are summed over doc_fin_net: a
-- bill not cashed by psf_f is a forecast, a cancelled settlement counts
-- nowhere. Such a document takes these sums instead of the others.
alloc_spec AS (
    SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com,
           sum(CASE WHEN ef.data_incasare_efect IS NULL OR ef.data_incasare_efect <= psf_f
                    THEN f.val_com ELSE 0 END) AS val_inc,
           sum(CASE WHEN ef.data_incasare_efect > psf_f THEN f.val_com ELSE 0 END) AS val_previz,
           sum(f.val_com_gar) AS val_inc_gar
      FROM doc_fin_net f
      LEFT JOIN (SELECT data_doc, tip_doc, nr_doc, data_incasare_efect FROM doc
                  WHERE data_incasare_efect IS NOT NULL) ef
             ON ef.data_doc = f.data_doc_fin AND ef.tip_doc = f.tip_doc_fin AND ef.nr_doc = f.nr_doc_fin
     WHERE f.data_doc_fin <= psf_f
       AND (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) IN (
               SELECT g.data_doc_com, g.tip_doc_com, g.nr_doc_com
                 FROM doc x
                 JOIN doc_fin g ON g.data_doc_fin = x.data_doc AND g.tip_doc_fin = x.tip_doc AND g.nr_doc_fin = x.nr_doc
                WHERE x.data_incasare_efect IS NOT NULL OR x.data_anulare IS NOT NULL)
     GROUP BY f.data_doc_com, f.tip_doc_com, f.nr_doc_com)
-- The currency as o_moneda spells it, worked out once per currency rather
-- than once per document (o_moneda upper-cases the text through the
-- locale): 'Lei' as it stands, a currency with rates through the rates row
-- it joins (o_moneda of the same text), any other spelling by o_moneda.
-- Each amount is worked out with as few operations as give it: the
-- forecast is 0 but for the documents of alloc_spec, the part net of the
-- guarantee is the value itself where there is none.
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener,
       CASE WHEN d.moneda = 'Lei' THEN 'Lei'::varchar WHEN r.moneda IS NOT NULL THEN r.moneda_o
            ELSE o_moneda(d.moneda) END::varchar(3),
       coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)),
       d.eu_punct_lucru, d.partener_punct_lucru, d.val_mon, d.val_mon_gar,
       d.data_scadenta, psf_f - d.data_scadenta, d.data_scadenta_gar, psf_f - d.data_scadenta_gar,
       d.magazie_sursa, d.loc, d.com_int, d.comisionar, d.emitent, d.gr_doc,
       d.conts_doc, d.conta_doc, d.conts_gar, d.conta_gar,
       CASE WHEN t.urm_incasare THEN a.inc ELSE 0 END,
       CASE WHEN t.urm_plata THEN a.inc ELSE 0 END,
       CASE WHEN t.urm_incasare THEN a.previz ELSE 0 END,
       CASE WHEN t.urm_plata THEN a.previz ELSE 0 END,
       CASE WHEN s.data_doc_com IS NULL THEN d.val_mon - a.inc ELSE d.val_mon - a.inc - a.previz END,
       d.val_mon - a.inc,
       CASE WHEN d.val_mon_gar IS NOT NULL
            THEN least(d.val_mon_gar - a.inc_gar, d.val_mon - a.inc - a.previz) END,
       t.urm_incasare, t.urm_plata,
       p.cod_cci, p.tara, p.localit, p.adr_judet, p.judet_ro, p.gr_partener, p.tip_dealer, p.comisionar_default,
       date_part('year', d.data_doc)::integer, date_part('month', d.data_doc)::integer,
       'Lei'::varchar(3),
       CASE WHEN r.curs_sf IS NOT NULL THEN r.curs_sf WHEN d.moneda = 'Lei' THEN 1::numeric
            ELSE o_curs_la_data(d.moneda, psf) END,
       CASE WHEN r.curs_sf_f IS NOT NULL THEN r.curs_sf_f WHEN d.moneda = 'Lei' THEN 1::numeric
            ELSE o_curs_la_data(d.moneda, psf_f) END,
       psf, psf_f,
       CASE WHEN d.val_mon_gar IS NULL THEN d.val_mon ELSE d.val_mon - d.val_mon_gar END
  FROM doc d
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata)
  -- What was settled on each document up to psf_f: its kept total, or for a
  -- document settled after psf_f (few: those of the date's last weeks) its
  -- settlements up to psf_f summed through doc_fin_com_idx. One narrow
  -- relation, worked out apart (OFFSET 0) so that each late document is
  -- summed once, and the hashed side of its join: the condition, always true
  -- (a range between the least and the greatest date), is guessed small.
  LEFT JOIN (
    SELECT k.data_doc, k.tip_doc, k.nr_doc,
           CASE WHEN k.data_ult <= psf_f THEN k.val_com
                ELSE (SELECT coalesce(sum(f.val_com), 0) FROM doc_fin f
                       WHERE f.data_doc_com = k.data_doc AND f.tip_doc_com = k.tip_doc AND f.nr_doc_com = k.nr_doc
                         AND f.data_doc_fin <= psf_f) END AS val_com,
           CASE WHEN k.data_ult <= psf_f THEN k.val_com_gar
                ELSE (SELECT coalesce(sum(f.val_com_gar), 0) FROM doc_fin f
                       WHERE f.data_doc_com = k.data_doc AND f.tip_doc_com = k.tip_doc AND f.nr_doc_com = k.nr_doc
                         AND f.data_doc_fin <= psf_f) END AS val_com_gar
      FROM doc_achitat k
     WHERE k.data_ult >= least(psf_f, '-infinity'::date) AND k.data_ult <= greatest(psf_f, 'infinity'::date)
    OFFSET 0) k ON k.data_doc = d.data_doc AND k.tip_doc = d.tip_doc AND k.nr_doc = d.nr_doc
  LEFT JOIN alloc_spec s ON s.data_doc_com = d.data_doc AND s.tip_doc_com = d.tip_doc AND s.nr_doc_com = d.nr_doc
  -- collected or paid, forecast, guarantee part
  CROSS JOIN LATERAL (
    SELECT CASE WHEN s.data_doc_com IS NULL THEN coalesce(k.val_com, 0)
                ELSE coalesce(s.val_inc, 0) END AS inc,
           CASE WHEN s.data_doc_com IS NULL THEN 0 ELSE coalesce(s.val_previz, 0) END AS previz,
           CASE WHEN s.data_doc_com IS NULL THEN coalesce(k.val_com_gar, 0)
                ELSE coalesce(s.val_inc_gar, 0) END AS inc_gar) a
  LEFT JOIN rates r ON r.moneda = d.moneda AND d.moneda <> 'Lei'
  LEFT JOIN partener p ON p.partener = d.partener
 -- issued up to psf, written so that the planner guesses most documents
 -- (a plain scan) rather than a third of them
 WHERE d.data_anulare IS NULL AND (d.data_doc > psf) IS NOT TRUE AND psf IS NOT NULL
$$;

-- One row per commercial document issued up to data_sf (not cancelled): its value, what was
-- collected or paid on it up to data_sf_f (and what is still a forecast, a
-- bill not cashed by then), the guarantee part, the remainder rest_mon_com,
-- the overdue days at data_sf_f, the month-end rate at data_sf and the
-- revaluation rate: o_doc_com_rest at the dates of the report period, read
-- once (the function is inlined into the view's plan, and the view into
-- its readers').
CREATE OR REPLACE VIEW view_doc_com_rest AS
SELECT v.*
  FROM (SELECT data_sf, data_sf_f FROM data_list_curent LIMIT 1) per
 CROSS JOIN LATERAL o_doc_com_rest(per.data_sf, per.data_sf_f) v;

-- The exchange differences of the month of data_sf (whatever day of it
-- data_sf is: the screen sends the month's end less one day): each
-- document's remainder as it stands at the end of the month's last day
-- (documents issued and settlements made up to that day included), with the
-- rate it is carried at, curs_evidenta (its own rate when it was issued
-- within the month, else the rate of the previous month's end, where the
-- last revaluation left it), the rate of the month's last day,
-- curs_inchidere_luna, and diferenta_curs, the remainder times their
-- difference in lei to the cent (0 for lei). data_sf and data_sf_f are the
-- month's last day.
CREATE OR REPLACE VIEW view_doc_com_rest_dif_curs AS
WITH per AS (SELECT date_trunc('month', data_sf)::date AS luna,
                    (date_trunc('month', data_sf) + interval '1 month - 1 day')::date AS sf_luna
               FROM data_list_curent LIMIT 1),
rates AS (
    SELECT m.moneda, o_curs_publicat(m.moneda, per.sf_luna) AS curs_inchidere,
           o_curs_publicat(m.moneda, per.luna - 1) AS curs_luna_ant
      FROM (SELECT DISTINCT moneda FROM curs) m CROSS JOIN per)
SELECT v.*, x.curs_evidenta, x.curs_inchidere_luna,
       round(v.rest_mon_com * (x.curs_inchidere_luna - x.curs_evidenta), 2)::numeric(18, 2) AS diferenta_curs
  FROM per
 CROSS JOIN LATERAL o_doc_com_rest(per.sf_luna, per.sf_luna) v
  LEFT JOIN rates r ON r.moneda = v.moneda AND v.moneda <> 'Lei'
 CROSS JOIN LATERAL (
    SELECT CASE WHEN v.moneda = 'Lei' THEN 1::numeric
                WHEN v.data_doc >= per.luna THEN v.curs
                WHEN r.curs_luna_ant IS NOT NULL THEN r.curs_luna_ant
                ELSE o_curs_la_data(v.moneda, per.luna - 1) END AS curs_evidenta,
           CASE WHEN v.moneda = 'Lei' THEN 1::numeric
                WHEN r.curs_inchidere IS NOT NULL THEN r.curs_inchidere
                ELSE o_curs_la_data(v.moneda, per.sf_luna) END AS curs_inchidere_luna) x;

-- The due-period band of each document at data_sf_f, named so that the
-- bands sort in their natural order.
CREATE OR REPLACE FUNCTION o_per_scad(pzile integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pzile IS NULL OR pzile <= 0 THEN '0 Nescadente'
                WHEN pzile <= 30 THEN '1 Intre 1-30 zile'
                WHEN pzile <= 60 THEN '2 Intre 31-60 zile'
                WHEN pzile <= 90 THEN '3 Intre 61-90 zile'
                ELSE '4 Peste 90 zile' END::varchar
$$;

CREATE OR REPLACE VIEW view_doc_com_rest_ps AS
SELECT v.*, o_per_scad(v.nr_zile_scadenta_intirz) AS per_scad
  FROM view_doc_com_rest v;

-- A guarantee withheld in the customer's account, released by a transfer
-- when due (the usual case); false for a guarantee given otherwise (a bank
-- letter of guarantee), which the release list leaves out.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_garantie_in_cont boolean NOT NULL DEFAULT true;

-- Guarantees still withheld, by their own due date (the columns as before,
-- then the flag of guarantees kept in account).
CREATE OR REPLACE VIEW view_rest_gar_termen_scadent AS
SELECT v.data_doc, v.tip_doc, v.nr_doc, v.partener, v.moneda, v.gr_partener, v.conts_gar, v.conta_gar,
       v.val_mon_gar, v.data_scadenta_gar, v.nr_zile_scadenta_gar_intirz,
       extract(year FROM v.data_scadenta_gar)::integer AS an_sc_gar,
       extract(month FROM v.data_scadenta_gar)::integer AS luna_sc_gar,
       coalesce(v.rest_mon_com_gar, 0) AS rest_inc_gar, v.urm_incasare, v.data_sf, v.data_sf_f,
       d.da_nu_garantie_in_cont
  FROM view_doc_com_rest v
  JOIN doc d ON d.data_doc = v.data_doc AND d.tip_doc = v.tip_doc AND d.nr_doc = v.nr_doc
 WHERE v.val_mon_gar IS NOT NULL;

CREATE OR REPLACE VIEW view_rest_gar_termen_scadent_ps AS
SELECT g.*, o_per_scad(g.nr_zile_scadenta_gar_intirz) AS per_scad
  FROM view_rest_gar_termen_scadent g;

-- Fixed assets: the monthly depreciation run and its cancellation.
--
-- The calendar data_amo holds one row per computed month; its oldest row is
-- the initialisation (a month without depreciation rows), its newest the last
-- computed month. Both functions take a lock on the calendar, so two
-- operators never compute or cancel the same month; the one that comes
-- second sees the calendar as the first left it.

-- Month number of a date (year * 12 + month), for counting whole months.
CREATE FUNCTION o_mf_luna(pdata date) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT date_part('year', pdata)::integer * 12 + date_part('month', pdata)::integer
$$;

-- One month's depreciation of a base:
--   pbaza        the depreciation base (initial value + counted additions)
--   pramas       what is left of it: the base less what is already depreciated
--   pluni_ramase months left, this one included (1 = the last month)
--   pluna_viata  which month of use this is (1 = the month after commissioning)
-- Straight line ('Liniara', also any empty method): what is left divided by
-- the months left, rounded to the cent; the last month takes the remainder,
-- so a whole life sums exactly to the base. 'Accelerata': half of the base
-- over the first 12 months of use, then straight line on what is left (a life
-- of 12 months or less is straight line). Nothing when nothing is left.
-- Arguments are meant to be plain columns, so the planner inlines the body;
-- what is left comes in computed, as every numeric step is an allocation.
CREATE FUNCTION o_mf_suma_amo(ptip_amo text, pbaza numeric, pramas numeric,
                              pluni_ramase integer, pluna_viata integer)
RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE
        WHEN pramas IS NULL OR pluni_ramase IS NULL OR pluni_ramase < 1 OR pramas <= 0
            THEN 0::numeric
        WHEN pluni_ramase = 1
            THEN pramas
        WHEN ptip_amo = 'Accelerata' AND pluna_viata BETWEEN 1 AND 12 AND pluni_ramase > 13 - pluna_viata
            THEN greatest(least(round((pramas - pbaza / 2) / (13 - pluna_viata), 2), pramas), 0)
        ELSE round(pramas / pluni_ramase, 2)
    END
$$;

-- What each asset has had so far: the sums of its tav_amo rows, whoever
-- wrote them (the run, the cancellation, the card). The run reads these
-- instead of summing the whole history every month, so a month costs the
-- same after two years as after twenty.
--
-- The sums are kept in two parts. tav_amo_total_baza holds, per asset, the
-- rows dated up to the month in tav_amo_total_luna; the rows after it (as a
-- rule only the newest computed month) are summed when read. The view
-- tav_amo_total adds the two (the run reads the same two parts itself): read
-- the totals there, never write them. So cancelling the newest month only
-- deletes its rows, and the run moves the month it starts from into the
-- stored part (o_tav_amo_total_muta) before it computes the next one.
-- Statement triggers on tav_amo keep the stored part exact for every write
-- of rows up to that month: rows after it need nothing.
CREATE TABLE tav_amo_total_baza (
    nr_inv              numeric(19,0) PRIMARY KEY,
    val_amortiz         numeric(18,2) NOT NULL DEFAULT 0,
    val_amortiz_fiscala numeric(18,2) NOT NULL DEFAULT 0,
    val_amortiz_liniara numeric(18,2) NOT NULL DEFAULT 0
) WITH (fillfactor = 50);  -- every run updates every row: half-empty pages keep the updates on their page

-- One row: rows of tav_amo dated up to luna are in tav_amo_total_baza.
-- Whoever changes the stored part locks this row first: the triggers for
-- share, o_tav_amo_total_muta for update. So a month is never moved while
-- another transaction's rows of that month are still unseen.
CREATE TABLE tav_amo_total_luna (
    luna date NOT NULL
);
INSERT INTO tav_amo_total_luna VALUES ('-infinity');
CREATE UNIQUE INDEX tav_amo_total_luna_un ON tav_amo_total_luna ((true));

-- The state of each asset at the first day of a quarter (data_trim): the
-- sums of its rows dated before that day, for every quarter whose first day
-- is not after the stored part's month (no row for an asset: nothing before
-- that day). A list from a quarter's start (or from a month of it) reads
-- that state here instead of summing the rows from there on. Kept with the
-- stored part: the statement triggers below add the rows written before
-- each of these days, and when the month passes the first day of a quarter,
-- the state at that day is taken from the stored part (less the rows from
-- that day on); when the month goes back before it, that quarter's rows go.
CREATE TABLE tav_amo_total_trim (
    data_trim           date          NOT NULL,
    nr_inv              numeric(19,0) NOT NULL,
    val_amortiz         numeric(18,2) NOT NULL DEFAULT 0,
    val_amortiz_fiscala numeric(18,2) NOT NULL DEFAULT 0,
    val_amortiz_liniara numeric(18,2) NOT NULL DEFAULT 0,
    PRIMARY KEY (data_trim, nr_inv)
);

-- That month, read through a function so that the planner estimates the
-- rows after it from the month itself (as a rule, one month or none).
CREATE FUNCTION o_tav_amo_total_luna() RETURNS date
LANGUAGE sql STABLE AS $$
    SELECT luna FROM tav_amo_total_luna
$$;

CREATE VIEW tav_amo_total AS
SELECT coalesce(b.nr_inv, n.nr_inv)::numeric(19,0) AS nr_inv,
       (coalesce(b.val_amortiz, 0) + coalesce(n.val_amortiz, 0))::numeric(18,2) AS val_amortiz,
       (coalesce(b.val_amortiz_fiscala, 0) + coalesce(n.val_amortiz_fiscala, 0))::numeric(18,2) AS val_amortiz_fiscala,
       (coalesce(b.val_amortiz_liniara, 0) + coalesce(n.val_amortiz_liniara, 0))::numeric(18,2) AS val_amortiz_liniara
  FROM tav_amo_total_baza b
  FULL JOIN (SELECT a.nr_inv, sum(a.val_amortiz) AS val_amortiz, sum(a.val_amortiz_fiscala) AS val_amortiz_fiscala,
                    sum(a.val_amortiz_liniara) AS val_amortiz_liniara
               FROM tav_amo a
              WHERE a.data_incep > o_tav_amo_total_luna()
              GROUP BY a.nr_inv) n ON n.nr_inv = b.nr_inv;

-- Adds to the stored part the rows up to its month that a statement
-- inserted and takes out those it deleted (an update does both), one grouped
-- statement per statement on tav_amo.
CREATE FUNCTION o_tav_amo_total() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vluna date;
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        DELETE FROM tav_amo_total_baza;
        DELETE FROM tav_amo_total_trim;
        RETURN NULL;
    END IF;
    SELECT luna INTO vluna FROM tav_amo_total_luna FOR SHARE;
    IF TG_OP = 'INSERT' THEN
        IF NOT EXISTS (SELECT 1 FROM rand_nou WHERE data_incep <= vluna) THEN
            RETURN NULL;
        END IF;
        INSERT INTO tav_amo_total_baza AS t (nr_inv, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)
        SELECT nr_inv, coalesce(sum(val_amortiz), 0), coalesce(sum(val_amortiz_fiscala), 0),
               coalesce(sum(val_amortiz_liniara), 0)
          FROM rand_nou
         WHERE data_incep <= vluna
         GROUP BY nr_inv
        ON CONFLICT (nr_inv) DO UPDATE
           SET val_amortiz         = t.val_amortiz + excluded.val_amortiz,
               val_amortiz_fiscala = t.val_amortiz_fiscala + excluded.val_amortiz_fiscala,
               val_amortiz_liniara = t.val_amortiz_liniara + excluded.val_amortiz_liniara;
    ELSIF TG_OP = 'DELETE' THEN
        IF NOT EXISTS (SELECT 1 FROM rand_vechi WHERE data_incep <= vluna) THEN
            RETURN NULL;
        END IF;
        UPDATE tav_amo_total_baza t
           SET val_amortiz         = t.val_amortiz - d.val_amortiz,
               val_amortiz_fiscala = t.val_amortiz_fiscala - d.val_amortiz_fiscala,
               val_amortiz_liniara = t.val_amortiz_liniara - d.val_amortiz_liniara
          FROM (SELECT nr_inv, coalesce(sum(val_amortiz), 0) AS val_amortiz,
                       coalesce(sum(val_amortiz_fiscala), 0) AS val_amortiz_fiscala,
                       coalesce(sum(val_amortiz_liniara), 0) AS val_amortiz_liniara
                  FROM rand_vechi
                 WHERE data_incep <= vluna
                 GROUP BY nr_inv) d
         WHERE t.nr_inv = d.nr_inv;
    ELSE
        IF NOT EXISTS (SELECT 1 FROM rand_nou WHERE data_incep <= vluna)
           AND NOT EXISTS (SELECT 1 FROM rand_vechi WHERE data_incep <= vluna) THEN
            RETURN NULL;
        END IF;
        INSERT INTO tav_amo_total_baza AS t (nr_inv, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)
        SELECT nr_inv, sum(a), sum(f), sum(l)
          FROM (SELECT nr_inv, coalesce(val_amortiz, 0) AS a, coalesce(val_amortiz_fiscala, 0) AS f,
                       coalesce(val_amortiz_liniara, 0) AS l
                  FROM rand_nou
                 WHERE data_incep <= vluna
                UNION ALL
                SELECT nr_inv, -coalesce(val_amortiz, 0), -coalesce(val_amortiz_fiscala, 0),
                       -coalesce(val_amortiz_liniara, 0)
                  FROM rand_vechi
                 WHERE data_incep <= vluna) x
         GROUP BY nr_inv
        ON CONFLICT (nr_inv) DO UPDATE
           SET val_amortiz         = t.val_amortiz + excluded.val_amortiz,
               val_amortiz_fiscala = t.val_amortiz_fiscala + excluded.val_amortiz_fiscala,
               val_amortiz_liniara = t.val_amortiz_liniara + excluded.val_amortiz_liniara;
    END IF;
    -- The same rows, signed, go to the state at the first day of every later
    -- quarter up to the stored month (an asset whose state at a day summed to
    -- nothing has no row there).
    EXECUTE format($f$
        INSERT INTO tav_amo_total_trim AS t (data_trim, nr_inv, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)
        SELECT make_date(q.m / 12, q.m %% 12 + 1, 1), x.nr_inv, sum(x.semn * coalesce(x.val_amortiz, 0)),
               sum(x.semn * coalesce(x.val_amortiz_fiscala, 0)), sum(x.semn * coalesce(x.val_amortiz_liniara, 0))
          FROM (%s) x
         CROSS JOIN generate_series((o_mf_luna(x.data_incep) - 1) / 3 * 3 + 3, (o_mf_luna($1) - 1) / 3 * 3, 3)
                    AS q (m)
         WHERE x.data_incep <= $1
         GROUP BY q.m, x.nr_inv
        ON CONFLICT (data_trim, nr_inv) DO UPDATE
           SET val_amortiz         = t.val_amortiz + excluded.val_amortiz,
               val_amortiz_fiscala = t.val_amortiz_fiscala + excluded.val_amortiz_fiscala,
               val_amortiz_liniara = t.val_amortiz_liniara + excluded.val_amortiz_liniara$f$,
        CASE TG_OP
            WHEN 'INSERT' THEN 'SELECT r.*, 1 AS semn FROM rand_nou r'
            WHEN 'DELETE' THEN 'SELECT r.*, -1 AS semn FROM rand_vechi r'
            ELSE 'SELECT r.*, 1 AS semn FROM rand_nou r UNION ALL SELECT r.*, -1 FROM rand_vechi r' END)
        USING vluna;
    RETURN NULL;
END;
$$;

CREATE TRIGGER tav_amo_total_ins AFTER INSERT ON tav_amo
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_tav_amo_total();
CREATE TRIGGER tav_amo_total_upd AFTER UPDATE ON tav_amo
    REFERENCING OLD TABLE AS rand_vechi NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_tav_amo_total();
CREATE TRIGGER tav_amo_total_del AFTER DELETE ON tav_amo
    REFERENCING OLD TABLE AS rand_vechi FOR EACH STATEMENT EXECUTE FUNCTION o_tav_amo_total();
CREATE TRIGGER tav_amo_total_trunc AFTER TRUNCATE ON tav_amo
    FOR EACH STATEMENT EXECUTE FUNCTION o_tav_amo_total();

-- When the stored part's month passes the first day of one or more
-- quarters, the state at each of those days is what the stored part holds
-- less its rows from that day on (as a rule, once a quarter: one month of
-- rows); quarters with no row before their first day hold nothing. When the
-- month goes back, the days after it go: the triggers keep only the days up
-- to the month. (A month is numbered year * 12 + month - 1, a quarter by
-- its first month.)
CREATE FUNCTION o_tav_amo_total_trim() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vprima date;
    vtrim  date;
BEGIN
    DELETE FROM tav_amo_total_trim WHERE data_trim > least(OLD.luna, NEW.luna);
    IF NEW.luna < OLD.luna THEN
        RETURN NULL;
    END IF;
    SELECT min(data_incep) INTO vprima FROM tav_amo;
    IF vprima IS NULL THEN
        RETURN NULL;
    END IF;
    FOR vtrim IN SELECT make_date(m / 12, m % 12 + 1, 1)
                   FROM generate_series((o_mf_luna(greatest(OLD.luna, vprima)) - 1) / 3 * 3 + 3,
                                        (o_mf_luna(NEW.luna) - 1) / 3 * 3, 3) m LOOP
        INSERT INTO tav_amo_total_trim (data_trim, nr_inv, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)
        SELECT vtrim, b.nr_inv, b.val_amortiz - coalesce(r.val_amortiz, 0),
               b.val_amortiz_fiscala - coalesce(r.val_amortiz_fiscala, 0),
               b.val_amortiz_liniara - coalesce(r.val_amortiz_liniara, 0)
          FROM tav_amo_total_baza b
          LEFT JOIN (SELECT nr_inv, sum(val_amortiz) AS val_amortiz, sum(val_amortiz_fiscala) AS val_amortiz_fiscala,
                            sum(val_amortiz_liniara) AS val_amortiz_liniara
                       FROM tav_amo
                      WHERE data_incep >= vtrim AND data_incep <= NEW.luna
                      GROUP BY nr_inv) r ON r.nr_inv = b.nr_inv
         WHERE b.val_amortiz <> coalesce(r.val_amortiz, 0)
            OR b.val_amortiz_fiscala <> coalesce(r.val_amortiz_fiscala, 0)
            OR b.val_amortiz_liniara <> coalesce(r.val_amortiz_liniara, 0);
    END LOOP;
    RETURN NULL;
END;
$$;

CREATE TRIGGER tav_amo_total_trim AFTER UPDATE OF luna ON tav_amo_total_luna
    FOR EACH ROW WHEN (NEW.luna IS DISTINCT FROM OLD.luna) EXECUTE FUNCTION o_tav_amo_total_trim();

-- What each revalued addition has had so far: the sums of its shares in
-- valad_reev_amo, whoever wrote them (the run, the cancellation, the card),
-- so that the run reads one row per addition instead of summing every share
-- since the revaluation each month. Statement triggers on valad_reev_amo
-- keep it exact for every write: read it, never write it. (An addition
-- whose shares were all deleted keeps a row of zeros.)
CREATE TABLE valad_reev_amo_total (
    nr_inv              numeric(19,0) NOT NULL,
    data_adaug          date          NOT NULL,
    val_amortiz         numeric(18,2) NOT NULL DEFAULT 0,
    val_amortiz_fiscala numeric(18,2) NOT NULL DEFAULT 0,
    PRIMARY KEY (nr_inv, data_adaug)
) WITH (fillfactor = 50);  -- every run updates the row of every revalued addition

-- Adds the shares a statement inserted and takes out those it deleted (an
-- update does both), one grouped statement per statement.
CREATE FUNCTION o_valad_reev_amo_total() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        DELETE FROM valad_reev_amo_total;
        RETURN NULL;
    END IF;
    EXECUTE format($f$
        INSERT INTO valad_reev_amo_total AS t (nr_inv, data_adaug, val_amortiz, val_amortiz_fiscala)
        SELECT x.nr_inv, x.data_adaug, sum(x.a), sum(x.f)
          FROM (%s) x
         GROUP BY x.nr_inv, x.data_adaug
        ON CONFLICT (nr_inv, data_adaug) DO UPDATE
           SET val_amortiz         = t.val_amortiz + excluded.val_amortiz,
               val_amortiz_fiscala = t.val_amortiz_fiscala + excluded.val_amortiz_fiscala$f$,
        CASE TG_OP
            WHEN 'INSERT' THEN
                'SELECT nr_inv, data_adaug, coalesce(val_amortiz, 0) AS a, coalesce(val_amortiz_fiscala, 0) AS f FROM rand_nou'
            WHEN 'DELETE' THEN
                'SELECT nr_inv, data_adaug, -coalesce(val_amortiz, 0) AS a, -coalesce(val_amortiz_fiscala, 0) AS f FROM rand_vechi'
            ELSE
                'SELECT nr_inv, data_adaug, coalesce(val_amortiz, 0) AS a, coalesce(val_amortiz_fiscala, 0) AS f FROM rand_nou'
                ' UNION ALL SELECT nr_inv, data_adaug, -coalesce(val_amortiz, 0), -coalesce(val_amortiz_fiscala, 0) FROM rand_vechi'
        END);
    RETURN NULL;
END;
$$;

CREATE TRIGGER valad_reev_amo_total_ins AFTER INSERT ON valad_reev_amo
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_valad_reev_amo_total();
CREATE TRIGGER valad_reev_amo_total_upd AFTER UPDATE ON valad_reev_amo
    REFERENCING OLD TABLE AS rand_vechi NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_valad_reev_amo_total();
CREATE TRIGGER valad_reev_amo_total_del AFTER DELETE ON valad_reev_amo
    REFERENCING OLD TABLE AS rand_vechi FOR EACH STATEMENT EXECUTE FUNCTION o_valad_reev_amo_total();
CREATE TRIGGER valad_reev_amo_total_trunc AFTER TRUNCATE ON valad_reev_amo
    FOR EACH STATEMENT EXECUTE FUNCTION o_valad_reev_amo_total();

-- (the shares written before the triggers)
INSERT INTO valad_reev_amo_total (nr_inv, data_adaug, val_amortiz, val_amortiz_fiscala)
SELECT nr_inv, data_adaug, coalesce(sum(val_amortiz), 0), coalesce(sum(val_amortiz_fiscala), 0)
  FROM valad_reev_amo
 GROUP BY nr_inv, data_adaug;

-- Makes pluna the stored part's month: the rows dated between the two
-- months go into the stored part when pluna is later, out of it when pluna
-- is earlier (the calendar went back: cancelled months, or started again),
-- one date at a time (a date has at most one row per asset).
CREATE FUNCTION o_tav_amo_total_muta(pluna date)
RETURNS void
-- A date is read whole: hashed, not looked up asset by asset (a month just
-- written has no statistics yet and would look like one row).
SET enable_nestloop = off
LANGUAGE plpgsql AS $$
DECLARE
    vluna date;
    vpana date;
    vsemn integer;
    vdata date;
BEGIN
    SELECT luna INTO vluna FROM tav_amo_total_luna FOR UPDATE;
    IF pluna IS NULL OR pluna = vluna THEN
        RETURN;
    END IF;
    vsemn := CASE WHEN pluna > vluna THEN 1 ELSE -1 END;
    vdata := least(pluna, vluna);
    vpana := greatest(pluna, vluna);
    LOOP
        vdata := (SELECT a.data_incep FROM tav_amo a WHERE a.data_incep > vdata AND a.data_incep <= vpana
                   ORDER BY a.data_incep LIMIT 1);
        EXIT WHEN vdata IS NULL;
        -- (the sign chosen per row, not multiplied: a numeric product
        -- costs more than the rest of the row)
        MERGE INTO tav_amo_total_baza t
        USING (SELECT nr_inv,
                      CASE WHEN vsemn > 0 THEN coalesce(val_amortiz, 0) ELSE -coalesce(val_amortiz, 0) END
                          AS val_amortiz,
                      CASE WHEN vsemn > 0 THEN coalesce(val_amortiz_fiscala, 0) ELSE -coalesce(val_amortiz_fiscala, 0) END
                          AS val_amortiz_fiscala,
                      CASE WHEN vsemn > 0 THEN coalesce(val_amortiz_liniara, 0) ELSE -coalesce(val_amortiz_liniara, 0) END
                          AS val_amortiz_liniara
                 FROM tav_amo
                WHERE data_incep = vdata) a
           ON t.nr_inv = a.nr_inv
        WHEN MATCHED THEN UPDATE
            SET val_amortiz         = t.val_amortiz + a.val_amortiz,
                val_amortiz_fiscala = t.val_amortiz_fiscala + a.val_amortiz_fiscala,
                val_amortiz_liniara = t.val_amortiz_liniara + a.val_amortiz_liniara
        WHEN NOT MATCHED THEN
            INSERT (nr_inv, val_amortiz, val_amortiz_fiscala, val_amortiz_liniara)
            VALUES (a.nr_inv, a.val_amortiz, a.val_amortiz_fiscala, a.val_amortiz_liniara);
    END LOOP;
    UPDATE tav_amo_total_luna SET luna = pluna;
END;
$$;

-- The accounting module decides which months the depreciation may touch:
-- pluna (a month's first day) must not be after the open accounting month
-- (aplicatie.data_co of 'Contabilitate') and no day of it may lie in the
-- period closed for postings (up to its data_blocare). Raises, naming the
-- month and the limit, for pce (what is refused: 'Calculul', 'Anularea
-- calculului'); the run and the cancellation call it before they write.
CREATE FUNCTION o_mf_luna_deschisa(pluna date, pce text) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    vco      date;
    vblocare date;
BEGIN
    SELECT a.data_co, a.data_blocare INTO vco, vblocare FROM aplicatie a WHERE a.aplicatie = 'Contabilitate';
    IF vco IS NULL THEN
        RAISE EXCEPTION 'Luna contabila deschisa nu este completata (modulul Contabilitate): % amortizarii pentru luna % nu se poate face. Completati "Data Contabilitatii" (data_co, prima zi a lunii contabile deschise) a aplicatiei Contabilitate, apoi reluati.',
            pce, to_char(pluna, 'MM.YYYY');
    END IF;
    IF pluna > date_trunc('month', vco)::date THEN
        RAISE EXCEPTION '% amortizarii pentru luna % nu se poate face: luna este dupa luna contabila deschisa (%).',
            pce, to_char(pluna, 'MM.YYYY'), to_char(vco, 'MM.YYYY');
    END IF;
    IF pluna <= vblocare THEN
        RAISE EXCEPTION '% amortizarii pentru luna % nu se poate face: luna este in perioada blocata pentru inregistrari contabile (blocata pana la %). Redeschideti perioada: mutati data de blocare (data_blocare) a aplicatiei Contabilitate inainte de %, apoi reluati.',
            pce, to_char(pluna, 'MM.YYYY'), to_char(vblocare, 'DD.MM.YYYY'), to_char(pluna, 'DD.MM.YYYY');
    END IF;
END;
$$;

-- The assets whose accounting or fiscal method the run does not compute
-- (as a rule none): the run looks here before it writes.
CREATE INDEX tavur_metoda_necunoscuta_idx ON tavur (nr_inv)
    WHERE tip_amo NOT IN ('Liniara', 'Accelerata') OR tip_amo_fiscala NOT IN ('Liniara', 'Accelerata');

-- The columns of the register the run reads, in asset order: the run reads
-- them from this index alone (an index-only scan, the table's pages being
-- all visible as a rule), not each asset's wide row with its texts. None of
-- them is a place field, so a transfer's update of an asset stays on its
-- page.
CREATE INDEX tavur_amo_idx ON tavur (nr_inv)
    INCLUDE (stare_tav, data_punere_funct, data_doc_intr, data_doc_ies, val_initiala, tip_amo, tip_amo_fiscala,
             val_amortizare_lunara_deductibila, data_sf_amortizare, data_sf_amortizare_fiscala,
             conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo);

-- The monthly run. pdata_amo is the newest calendar month as the caller last
-- read it, pemitent the operator. Returns 1, writing nothing, when the
-- newest month is not the one sent (another operator ran or cancelled in the
-- meantime); otherwise computes month M = newest + 1 and returns 0.
--
-- An asset gets a row for M when its state depreciates, it was commissioned
-- before M (depreciation starts the month after), entered by the end of M,
-- has not exited before M (the exit month counts), has an initial value, and
-- M is within its accounting life (month of data_sf_amortizare) with value
-- left, or within its fiscal life (month of data_sf_amortizare_fiscala) with
-- fiscal value left. What is already depreciated comes from tav_amo_total.
-- The base is val_initiala plus the additions counted for
-- depreciation dated before M. Accounting depreciation follows tip_amo,
-- fiscal depreciation tip_amo_fiscala capped by
-- val_amortizare_lunara_deductibila (when set above 0), val_amortiz_liniara
-- is always straight line over the accounting life. A revalued addition gets
-- its share of the month in valad_reev_amo, in proportion to what is left of
-- it against what is left of the base (so it is fully depreciated with the
-- asset's last month). Everything is computed in one statement.
CREATE FUNCTION o_mf_calc_amo(pdata_amo timestamp, pemitent text)
RETURNS bigint
SET work_mem = '64MB'  -- a month of every asset, kept in memory
SET jit = off          -- compiling the expressions costs more than it saves here
-- Each call plans its statements for its own month: a plan kept from earlier
-- calls, made for any month, sees a few assets where there is the whole
-- register and sorts it instead of reading it in asset order.
SET plan_cache_mode = force_custom_plan
LANGUAGE plpgsql AS $$
DECLARE
    vultima    date;
    vluna      date;
    vsf        date;
    vidx       integer;
    vnr_inv    numeric;
    vmetoda    text;
    vzi        date;
    vadaug     date;
BEGIN
    LOCK TABLE data_amo IN EXCLUSIVE MODE;

    SELECT max(data_amo) INTO vultima FROM data_amo;
    IF vultima IS NULL THEN
        RAISE EXCEPTION 'Amortizarile nu sunt initializate! Initializati intii amortizarile mijloacelor fixe.';
    END IF;
    IF pdata_amo IS NULL THEN
        RAISE EXCEPTION 'Luna ultimului calcul al amortizarii nu este completata!';
    END IF;
    IF coalesce(trim(pemitent), '') = '' THEN
        RAISE EXCEPTION 'Operatorul care calculeaza amortizarea nu este completat!';
    END IF;
    IF date_trunc('month', pdata_amo)::date <> vultima THEN
        RETURN 1;
    END IF;

    vluna := (vultima + interval '1 month')::date;
    vsf := (vluna + interval '1 month')::date - 1;
    PERFORM o_mf_luna_deschisa(vluna, 'Calculul');
    -- A row typed on the card for any day of this month would book the
    -- month twice (or meet the run's own row): the month is refused and the
    -- row named. Looked up through the date's index: ordered by the register
    -- number itself, a plan made for any month (a session's later runs)
    -- would walk the whole primary key for a month that has no rows yet.
    SELECT a.nr_inv, a.data_incep INTO vnr_inv, vzi
      FROM tav_amo a WHERE a.data_incep BETWEEN vluna AND vsf ORDER BY a.nr_inv + 0, a.data_incep LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Mijlocul fix % are deja un rand de amortizare pentru luna % (din %), introdus in afara calculului lunar. Stergeti-l din fisa mijlocului fix (Amortizari), apoi calculati luna.',
            vnr_inv, to_char(vluna, 'MM.YYYY'), to_char(vzi, 'DD.MM.YYYY');
    END IF;
    -- The same for a share of a revalued addition typed on the card.
    SELECT r.nr_inv, r.data_incep, r.data_adaug INTO vnr_inv, vzi, vadaug
      FROM valad_reev_amo r WHERE r.data_incep BETWEEN vluna AND vsf ORDER BY r.nr_inv, r.data_adaug, r.data_incep LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Mijlocul fix % are deja un rand de amortizare a reevaluarii pentru luna % (din %, reevaluarea din %), introdus in afara calculului lunar. Stergeti-l din fisa mijlocului fix (Adaugari, amortizarea reevaluarii), apoi calculati luna.',
            vnr_inv, to_char(vluna, 'MM.YYYY'), to_char(vzi, 'DD.MM.YYYY'), to_char(vadaug, 'DD.MM.YYYY');
    END IF;

    vidx := o_mf_luna(vluna);

    -- A method the run does not know would be computed wrongly: refuse, for
    -- the assets that could be depreciated this month (found through
    -- tavur_metoda_necunoscuta_idx, which holds only such assets).
    SELECT t.nr_inv, coalesce(m.tip_amo, '') INTO vnr_inv, vmetoda
      FROM tavur t
      JOIN stare_tav s ON s.stare_tav = t.stare_tav AND s.da_nu_amortiz
     CROSS JOIN LATERAL (VALUES (t.tip_amo), (t.tip_amo_fiscala)) AS m (tip_amo)
     WHERE (t.tip_amo NOT IN ('Liniara', 'Accelerata') OR t.tip_amo_fiscala NOT IN ('Liniara', 'Accelerata'))
       AND t.data_punere_funct < vluna
       AND (t.data_doc_ies IS NULL OR t.data_doc_ies >= vluna)
       AND t.val_initiala IS NOT NULL
       AND (t.data_sf_amortizare >= vluna OR t.data_sf_amortizare_fiscala >= vluna)
       AND m.tip_amo IS NOT NULL AND m.tip_amo NOT IN ('Liniara', 'Accelerata')
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'Metoda de amortizare "%" a mijlocului fix % nu este cunoscuta (se calculeaza Liniara sau Accelerata)!',
            vmetoda, vnr_inv;
    END IF;

    -- The stored totals reach the month the run starts from; the month
    -- computed now stays outside them, so cancelling it costs no update.
    PERFORM o_tav_amo_total_muta(vultima);

    -- el holds each asset's month, computed once. The register joined to
    -- what is done comes out of a subquery the planner keeps apart (OFFSET
    -- 0), so what is left and the months left are plain columns; the amount
    -- function inlines on them. Every numeric step allocates, so the steps
    -- are counted: the months of a date (o_mf_luna) are read once, the
    -- fiscal life's only when it ends in another month, the month of use
    -- only for an accelerated method; what is left fiscally and on the
    -- straight line is what is left in the accounts when as much is done
    -- (a comparison instead of a subtraction: as a rule), and the fiscal
    -- and straight-line amounts are the accounting amount itself when their
    -- inputs are its inputs (the same method class, life and depreciation
    -- done so far: as a rule), computed only otherwise. The level that
    -- derives these is kept apart as well, so that each is computed once,
    -- not again in the filter. The insert writes el; the shares of
    -- the revalued additions read the same rows for those assets only, each
    -- share computed once (cota), so the insert returns nothing. el keeps
    -- only the columns these two read: a month of every asset is held in
    -- memory, and each byte of it is written and read again. (Holding it
    -- costs about 80 ms on 100,000 assets; sending the month straight into
    -- the insert and computing it again, on the same snapshot, for the
    -- assets with a revalued addition only (looked up by key) measured no
    -- faster: the second pass costs what the first one saves.)
    --
    -- The register, the stored totals and the additions are all read in
    -- asset order and merged, not hashed: hashing a numeric key costs more
    -- than walking the three keys side by side, and a hash table of every
    -- asset is probed out of the cache. (Set for this statement only: the
    -- function's own settings are put back when it returns.) The additions
    -- say whether an asset has a revalued one (reev), so the shares look up
    -- the additions of those assets only, not every asset's month.
    PERFORM set_config('enable_hashjoin', 'off', true);
    WITH
    ad AS (
        SELECT nr_inv, sum(val_adaug) AS adaug, bool_or(da_nu_reevaluare) AS reev
          FROM valad
         WHERE da_nu_calcul_amortizare AND data_adaug < vluna
         GROUP BY nr_inv
    ),
    el AS MATERIALIZED (
        SELECT x.nr_inv, x.tip_amo, x.conts_db_amo, x.conta_db_amo, x.conts_cr_amo, x.conta_cr_amo, x.plafon_f,
               x.ramas, x.ramas_f, x.val_amortiz, x.reev,
               CASE WHEN x.accelerata = x.accelerata_f AND x.fiscala_la_fel AND x.luni_ramase_f = x.luni_ramase
                        THEN x.val_amortiz
                    ELSE o_mf_suma_amo(x.tip_amo_fiscala, x.baza, x.ramas_f, x.luni_ramase_f, x.luna_viata)
               END AS val_fiscala_neplafonata,
               CASE WHEN NOT x.accelerata AND x.liniara_la_fel THEN x.val_amortiz
                    ELSE o_mf_suma_amo(NULL, x.baza, x.ramas_l, x.luni_ramase, x.luna_viata)
               END AS val_amortiz_liniara
          FROM (
            SELECT e.*, o_mf_suma_amo(e.tip_amo, e.baza, e.ramas, e.luni_ramase, e.luna_viata) AS val_amortiz
              FROM (
                SELECT s.*,
                       CASE WHEN s.sf_f = s.sf THEN s.luni_ramase
                            ELSE coalesce(o_mf_luna(s.sf_f) - vidx + 1, 0) END     AS luni_ramase_f,
                       CASE WHEN s.accelerata OR s.accelerata_f THEN vidx - o_mf_luna(s.pf) END AS luna_viata,
                       CASE WHEN s.fiscala_la_fel THEN s.ramas
                            ELSE s.baza - CASE WHEN s.cu_n THEN coalesce(s.b_f, 0) + coalesce(s.n_f, 0)
                                               ELSE coalesce(s.b_f, 0) END END          AS ramas_f,
                       CASE WHEN s.liniara_la_fel THEN s.ramas
                            ELSE s.baza - CASE WHEN s.cu_n THEN coalesce(s.b_l, 0) + coalesce(s.n_l, 0)
                                               ELSE coalesce(s.b_l, 0) END END          AS ramas_l
                  FROM (
                    SELECT t.nr_inv, coalesce(ad.reev, false) AS reev,
                           t.tip_amo,
                           t.tip_amo_fiscala,
                           t.conts_db_amo, t.conta_db_amo, t.conts_cr_amo, t.conta_cr_amo,
                           t.val_amortizare_lunara_deductibila AS plafon_f,
                           t.data_sf_amortizare AS sf, t.data_sf_amortizare_fiscala AS sf_f, t.data_punere_funct AS pf,
                           coalesce(t.tip_amo = 'Accelerata', false)          AS accelerata,
                           coalesce(t.tip_amo_fiscala = 'Accelerata', false)  AS accelerata_f,
                           -- (a part that is absent is not added: as a rule an asset
                           -- has no addition and no row after the stored month)
                           CASE WHEN ad.adaug IS NULL THEN t.val_initiala ELSE t.val_initiala + ad.adaug END AS baza,
                           CASE WHEN ad.adaug IS NULL THEN t.val_initiala ELSE t.val_initiala + ad.adaug END
                           - CASE WHEN n.nr_inv IS NULL THEN coalesce(b.val_amortiz, 0)
                                  ELSE coalesce(b.val_amortiz, 0) + coalesce(n.val_amortiz, 0) END                 AS ramas,
                           -- what is done fiscally and on the straight line: as a rule
                           -- what is done in the accounts, so that what is left of it
                           -- is the same number (a comparison, not a subtraction; the
                           -- parts are handed on for the others)
                           b.val_amortiz_fiscala = b.val_amortiz
                             AND (n.nr_inv IS NULL OR n.val_amortiz_fiscala = n.val_amortiz)  AS fiscala_la_fel,
                           b.val_amortiz_liniara = b.val_amortiz
                             AND (n.nr_inv IS NULL OR n.val_amortiz_liniara = n.val_amortiz)  AS liniara_la_fel,
                           n.nr_inv IS NOT NULL AS cu_n,
                           b.val_amortiz_fiscala AS b_f, n.val_amortiz_fiscala AS n_f,
                           b.val_amortiz_liniara AS b_l, n.val_amortiz_liniara AS n_l,
                           o_mf_luna(t.data_sf_amortizare) - vidx + 1   AS luni_ramase
                      FROM tavur t
                      -- what is done: the sums of tav_amo_total, read as two joins so
                      -- that the stored part is merged with the register in asset order
                      LEFT JOIN tav_amo_total_baza b ON b.nr_inv = t.nr_inv
                      LEFT JOIN (SELECT nr_inv, sum(val_amortiz) AS val_amortiz, sum(val_amortiz_fiscala) AS val_amortiz_fiscala,
                                        sum(val_amortiz_liniara) AS val_amortiz_liniara
                                   FROM tav_amo
                                  WHERE data_incep > o_tav_amo_total_luna()
                                  GROUP BY nr_inv) n ON n.nr_inv = t.nr_inv
                      LEFT JOIN ad ON ad.nr_inv = t.nr_inv
                     -- (the states that depreciate read once, compared on each asset)
                     WHERE t.stare_tav = ANY (ARRAY(SELECT s.stare_tav FROM stare_tav s WHERE s.da_nu_amortiz))
                       AND t.data_punere_funct < vluna
                       AND (t.data_doc_intr <= vsf OR (t.data_doc_intr IS NULL AND t.data_punere_funct <= vsf))
                       AND (t.data_doc_ies IS NULL OR t.data_doc_ies >= vluna)
                       AND t.val_initiala IS NOT NULL
                    OFFSET 0) s
                OFFSET 0) e
             WHERE (e.luni_ramase >= 1 AND (e.ramas > 0 OR e.ramas_l > 0))
                OR (e.luni_ramase_f >= 1 AND e.ramas_f > 0)
            OFFSET 0) x
    ),
    rand AS NOT MATERIALIZED (
        SELECT el.*,
               CASE WHEN plafon_f > 0 THEN least(val_fiscala_neplafonata, plafon_f)
                    ELSE val_fiscala_neplafonata END AS val_amortiz_fiscala
          FROM el
    ),
    ins AS (
        INSERT INTO tav_amo (nr_inv, data_incep, val_amortiz, val_amortiz_fiscala, tip_amo, val_amortiz_liniara,
                             conts_db, conta_db, conts_cr, conta_cr)
        SELECT nr_inv, vluna, val_amortiz, val_amortiz_fiscala, tip_amo, val_amortiz_liniara,
               conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo
          FROM rand
    ),
    -- (kept: the filter of the insert below reads each share, not its expression again)
    cota AS MATERIALIZED (
        SELECT v.nr_inv, v.data_adaug,
               CASE WHEN i.ramas <= 0 THEN 0::numeric
                    WHEN i.val_amortiz = i.ramas
                        THEN v.val_adaug - coalesce(reev.amortizat, 0)
                    ELSE round(i.val_amortiz * (v.val_adaug - coalesce(reev.amortizat, 0))
                               / i.ramas, 2)
               END AS val_amortiz,
               CASE WHEN i.ramas_f <= 0 THEN 0::numeric
                    WHEN i.val_amortiz_fiscala = i.ramas_f
                        THEN v.val_adaug - coalesce(reev.amortizat_f, 0)
                    ELSE round(i.val_amortiz_fiscala * (v.val_adaug - coalesce(reev.amortizat_f, 0))
                               / i.ramas_f, 2)
               END AS val_amortiz_fiscala
          FROM valad v
          JOIN rand i ON i.nr_inv = v.nr_inv
          -- what each addition has had so far (the kept sums of its shares)
          LEFT JOIN (SELECT r.nr_inv, r.data_adaug, r.val_amortiz AS amortizat, r.val_amortiz_fiscala AS amortizat_f
                       FROM valad_reev_amo_total r) reev ON reev.nr_inv = v.nr_inv AND reev.data_adaug = v.data_adaug
         WHERE i.reev AND v.da_nu_reevaluare AND v.da_nu_calcul_amortizare AND v.data_adaug < vluna
    )
    INSERT INTO valad_reev_amo (nr_inv, data_adaug, data_incep, val_amortiz, val_amortiz_fiscala)
    SELECT nr_inv, data_adaug, vluna, val_amortiz, val_amortiz_fiscala
      FROM cota
     WHERE val_amortiz <> 0 OR val_amortiz_fiscala <> 0;

    INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES (vluna, now(), pemitent);
    RETURN 0;
END;
$$;

-- A statement writing depreciation rows outside the run (the card) waits
-- for a run computing now, and a run started meanwhile waits for it: the
-- run's checks then see the rows (a row typed for the month it computes is
-- named, not met as a duplicate key).
CREATE FUNCTION o_tav_amo_asteapta_calculul() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    LOCK TABLE data_amo IN ROW SHARE MODE;
    RETURN NULL;
END;
$$;

CREATE TRIGGER tav_amo_asteapta_calculul BEFORE INSERT OR UPDATE OR DELETE ON tav_amo
    FOR EACH STATEMENT EXECUTE FUNCTION o_tav_amo_asteapta_calculul();

-- Cancels the newest computed month: pdata_amo must be that month as the
-- caller last read it; the initialisation row is never cancelled. Removes
-- the month's depreciation rows, the revalued shares and the calendar row.
CREATE FUNCTION o_mf_calc_amo_anul(pdata_amo date)
RETURNS bigint
SET work_mem = '64MB'  -- the month's rows, as the totals' trigger sees them, kept in memory
LANGUAGE plpgsql AS $$
DECLARE
    vultima date;
    vprima  date;
BEGIN
    LOCK TABLE data_amo IN EXCLUSIVE MODE;

    SELECT max(data_amo), min(data_amo) INTO vultima, vprima FROM data_amo;
    IF vultima IS NULL THEN
        RAISE EXCEPTION 'Amortizarile nu sunt initializate! Nu exista niciun calcul de amortizare de anulat.';
    END IF;
    IF pdata_amo IS NULL OR date_trunc('month', pdata_amo)::date <> vultima THEN
        RAISE EXCEPTION 'Ultimul calcul de amortizare este pentru luna %, nu pentru %. Altcineva a lucrat la Amortizari intre timp...',
            to_char(vultima, 'MM.YYYY'), coalesce(to_char(pdata_amo, 'MM.YYYY'), '(necompletat)');
    END IF;
    IF vultima = vprima THEN
        RAISE EXCEPTION 'Luna % este luna de initializare a amortizarilor si nu se poate anula!', to_char(vultima, 'MM.YYYY');
    END IF;
    PERFORM o_mf_luna_deschisa(vultima, 'Anularea calculului');

    DELETE FROM valad_reev_amo WHERE data_incep = vultima;
    DELETE FROM tav_amo WHERE data_incep = vultima;
    DELETE FROM data_amo WHERE data_amo = vultima;
    RETURN 0;
END;
$$;

-- ------------------------------------------------- the asset of each row

-- Every row of tav_amo belongs to an asset of tavur, as a foreign key
-- would keep it, but checked once per statement over all its rows (the run
-- writes a row for every asset; a foreign key looks each one up and locks
-- it on its own). The two sides meet on a table lock: a statement that
-- deletes or renumbers assets takes tav_amo in share mode before it looks
-- for their rows, so it waits for every writer of tav_amo still running and
-- holds off new ones until it ends; a writer of tav_amo holds its row
-- exclusive lock from the start of its statement, so the assets it checks
-- cannot be deleted by another transaction between its check and its end.
-- Under read committed each check reads what is committed when it runs. A
-- transaction that works on one snapshot (repeatable read, serializable)
-- could miss rows committed after it began: its writer of tav_amo locks
-- the assets it names (a deleted or renumbered one is then a serialization
-- failure), and it may not delete or renumber assets at all (it is told to
-- do so under read committed).

-- The rows a statement wrote into tav_amo name assets of tavur.
CREATE FUNCTION o_tav_amo_mf_verif() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vnr_inv numeric;
BEGIN
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        PERFORM 1 FROM tavur t WHERE t.nr_inv IN (SELECT n.nr_inv FROM rand_nou n) FOR KEY SHARE OF t;
    END IF;
    -- (planned for each statement: a card's row is looked up in the index,
    -- the run's month hashed against the register; the least asset found,
    -- not the first one, so that the plan is chosen for the whole set)
    EXECUTE 'SELECT min(n.nr_inv) FROM rand_nou n WHERE NOT EXISTS (SELECT 1 FROM tavur t WHERE t.nr_inv = n.nr_inv)'
       INTO vnr_inv;
    IF vnr_inv IS NOT NULL THEN
        RAISE EXCEPTION 'Mijlocul fix % nu exista in registrul mijloacelor fixe: randul lui de amortizare nu se poate scrie.',
            vnr_inv USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
END;
$$;

CREATE TRIGGER tav_amo_mf_ins AFTER INSERT ON tav_amo
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_tav_amo_mf_verif();
CREATE TRIGGER tav_amo_mf_upd AFTER UPDATE ON tav_amo
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_tav_amo_mf_verif();

-- What `pce` names (assets, notes, persons) is deleted or renumbered only
-- under read committed: the tables whose rows name them are checked once
-- per statement, and a writer on one snapshot could miss what another
-- transaction committed after it.
CREATE FUNCTION o_doar_read_committed(pce text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        RAISE EXCEPTION '% se sterg sau se renumeroteaza doar intr-o tranzactie read committed (nivelul de izolare de acum este %): reluati operatia.',
            pce, current_setting('transaction_isolation') USING ERRCODE = 'serialization_failure';
    END IF;
END;
$$;

-- The tables whose rows name an asset (nr_inv) with a check per statement
-- instead of a declared key: tav_amo here, doc_bt_tav (the transfer-note
-- lines). The triggers on tavur below take the table as their first
-- argument and, for a delete, the refusal (%s: the asset) as the second.
-- Deleting, renumbering or truncating assets: only under read committed,
-- and with the table held in share mode, so that no other transaction
-- writes rows of them meanwhile.
CREATE FUNCTION o_tavur_copii_blocheaza() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM o_doar_read_committed('Mijloacele fixe');
    EXECUTE format('LOCK TABLE %I IN SHARE MODE', TG_ARGV[0]);
    RETURN NULL;
END;
$$;

-- A deleted asset has no rows in the table (unless the statement wrote it
-- again).
CREATE FUNCTION o_tavur_copii_sterge() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vnr_inv numeric;
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        EXECUTE format('SELECT c.nr_inv FROM %I c LIMIT 1', TG_ARGV[0]) INTO vnr_inv;
    ELSE
        EXECUTE format('SELECT c.nr_inv FROM %I c WHERE c.nr_inv IN (SELECT v.nr_inv FROM rand_vechi v)'
                       ' AND NOT EXISTS (SELECT 1 FROM tavur t WHERE t.nr_inv = c.nr_inv) LIMIT 1', TG_ARGV[0])
           INTO vnr_inv;
    END IF;
    IF vnr_inv IS NOT NULL THEN
        RAISE EXCEPTION USING MESSAGE = format(TG_ARGV[1], vnr_inv), ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
END;
$$;

-- A renumbered asset takes its rows along.
CREATE FUNCTION o_tavur_copii_renumeroteaza() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM o_doar_read_committed('Mijloacele fixe');
    EXECUTE format('LOCK TABLE %I IN SHARE ROW EXCLUSIVE MODE', TG_ARGV[0]);
    EXECUTE format('UPDATE %I SET nr_inv = $1 WHERE nr_inv = $2', TG_ARGV[0]) USING NEW.nr_inv, OLD.nr_inv;
    RETURN NULL;
END;
$$;

-- The four triggers on tavur of one such table, named tavur_<pnume>_...
CREATE FUNCTION o_tavur_copii_declara(ptabel text, pnume text, prefuz text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE format('CREATE TRIGGER %I BEFORE DELETE OR TRUNCATE ON tavur FOR EACH STATEMENT'
                   ' EXECUTE FUNCTION o_tavur_copii_blocheaza(%L)', 'tavur_' || pnume || '_sterge_blocheaza', ptabel);
    EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON tavur REFERENCING OLD TABLE AS rand_vechi FOR EACH STATEMENT'
                   ' EXECUTE FUNCTION o_tavur_copii_sterge(%L, %L)', 'tavur_' || pnume || '_sterge', ptabel, prefuz);
    EXECUTE format('CREATE TRIGGER %I AFTER TRUNCATE ON tavur FOR EACH STATEMENT'
                   ' EXECUTE FUNCTION o_tavur_copii_sterge(%L, %L)', 'tavur_' || pnume || '_trunchiaza', ptabel, prefuz);
    EXECUTE format('CREATE TRIGGER %I AFTER UPDATE OF nr_inv ON tavur FOR EACH ROW'
                   ' WHEN (OLD.nr_inv IS DISTINCT FROM NEW.nr_inv) EXECUTE FUNCTION o_tavur_copii_renumeroteaza(%L)',
                   'tavur_' || pnume || '_renumar', ptabel);
END;
$$;

DO $$ BEGIN PERFORM o_tavur_copii_declara('tav_amo', 'amo',
    'Mijlocul fix %s are randuri de amortizare (tav_amo) si nu se poate sterge. Stergeti intii amortizarea lui.'); END $$;

-- ---------------------------------------------------------------- exits

-- What the operator does when the computed months from pprima on stand in
-- the way of an exit: cancel them (newest first) down to pprima, then pce;
-- when pprima lies in the period closed for postings, which the
-- cancellation refuses, reopen that period first.
CREATE FUNCTION o_tavur_iesire_blocate(pprima date, pce text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN pprima <= a.data_blocare
        THEN format('Calculul amortizarii trebuie anulat pana la luna %s inclusiv, dar luna %s este in perioada blocata'
                    ' pentru inregistrari contabile (blocata pana la %s), unde nu se poate anula: redeschideti intii'
                    ' perioada (mutati data de blocare a aplicatiei Contabilitate inainte de %s), apoi anulati calculul'
                    ' amortizarii pana la luna %s inclusiv si %s.',
                    to_char(pprima, 'MM.YYYY'), to_char(pprima, 'MM.YYYY'), to_char(a.data_blocare, 'DD.MM.YYYY'),
                    to_char(pprima, 'DD.MM.YYYY'), to_char(pprima, 'MM.YYYY'), pce)
        ELSE format('Anulati intii calculul amortizarii pana la luna %s inclusiv, apoi %s.', to_char(pprima, 'MM.YYYY'), pce)
    END
      FROM (SELECT (SELECT p.data_blocare FROM aplicatie p WHERE p.aplicatie = 'Contabilitate') AS data_blocare) a
$$;

-- Why asset pnr_inv cannot exit on pdata_ies, or null when it can: the
-- months after the exit month must hold no depreciation of it (the run
-- depreciates the exit month and stops after it). Months already computed
-- are cancelled first (o_mf_calc_amo_anul), then the exit is recorded; when
-- some of them lie in the period closed for postings, the message says so
-- and sends the operator to reopen it first (o_tavur_iesire_blocate).
CREATE FUNCTION o_tavur_iesire_refuz(pnr_inv numeric, pdata_ies date) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT format('Mijlocul fix %s nu poate iesi din evidenta la %s: are amortizare calculata dupa luna iesirii'
                  ' (din luna %s), iar ultima luna calculata este %s. ',
                  pnr_inv, to_char(pdata_ies, 'DD.MM.YYYY'), to_char(x.prima, 'MM.YYYY'),
                  coalesce(to_char((SELECT max(d.data_amo) FROM data_amo d), 'MM.YYYY'), to_char(x.ultima, 'MM.YYYY')))
           || o_tavur_iesire_blocate(x.prima, 'inregistrati iesirea')
      FROM (SELECT min(a.data_incep) AS prima, max(a.data_incep) AS ultima
              FROM tav_amo a
             WHERE a.nr_inv = pnr_inv AND a.data_incep > pdata_ies) x
     WHERE x.prima IS NOT NULL
$$;

-- Every writer of an exit (the card, the exit import, any statement) meets
-- the same refusal when it sets or moves an exit date; nothing of the
-- statement is written. (A new asset has no depreciation rows yet.) A run
-- computing now is waited for first (its lock on data_amo), and a run
-- started later waits for the exit: whichever commits second sees the
-- other's rows.
CREATE FUNCTION o_tavur_iesire_verif() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vmotiv text;
BEGIN
    LOCK TABLE data_amo IN ROW SHARE MODE;
    vmotiv := o_tavur_iesire_refuz(NEW.nr_inv, NEW.data_doc_ies);
    IF vmotiv IS NOT NULL THEN
        RAISE EXCEPTION '%', vmotiv;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER tavur_iesire_verif BEFORE UPDATE OF data_doc_ies ON tavur
    FOR EACH ROW WHEN (NEW.data_doc_ies IS NOT NULL AND NEW.data_doc_ies IS DISTINCT FROM OLD.data_doc_ies)
    EXECUTE FUNCTION o_tavur_iesire_verif();

-- An exit moved later (or taken back) puts the asset in use in the months
-- between the old exit month and the new one. Where those months are
-- already computed, the run has left the asset out of them: the move is
-- refused, as an exit inside computed months is, naming the months to
-- cancel (newest first, down to the first month after the old exit month);
-- the operator then moves the exit and computes them again. Refused only
-- when the asset would have been depreciated in such a month: commissioned
-- before it and still within its accounting or fiscal life.
CREATE FUNCTION o_tavur_iesire_mutare_refuz(pnr_inv numeric, pvechi date, pnou date) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT format('Iesirea mijlocului fix %s nu se poate muta de la %s %s: luna %s este deja calculata fara'
                  ' amortizarea lui (ultima luna calculata este %s). ',
                  pnr_inv, to_char(pvechi, 'DD.MM.YYYY'),
                  coalesce('la ' || to_char(pnou, 'DD.MM.YYYY'), '(iesirea anulata)'),
                  to_char(x.prima, 'MM.YYYY'), to_char(x.ultima, 'MM.YYYY'))
           || o_tavur_iesire_blocate(x.prima, 'mutati iesirea')
      FROM (SELECT (date_trunc('month', pvechi) + interval '1 month')::date AS prima,
                   (SELECT max(d.data_amo) FROM data_amo d) AS ultima) x
      JOIN tavur t ON t.nr_inv = pnr_inv
     WHERE x.prima <= x.ultima
       AND (pnou IS NULL OR pnou >= x.prima)
       AND t.data_punere_funct < x.prima
       AND greatest(t.data_sf_amortizare, coalesce(t.data_sf_amortizare_fiscala, t.data_sf_amortizare)) >= x.prima
$$;

CREATE FUNCTION o_tavur_iesire_mutare_verif() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vmotiv text := o_tavur_iesire_mutare_refuz(NEW.nr_inv, OLD.data_doc_ies, NEW.data_doc_ies);
BEGIN
    IF vmotiv IS NOT NULL THEN
        RAISE EXCEPTION '%', vmotiv;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER tavur_iesire_mutare_verif BEFORE UPDATE OF data_doc_ies ON tavur
    FOR EACH ROW WHEN (OLD.data_doc_ies IS NOT NULL AND (NEW.data_doc_ies IS NULL OR NEW.data_doc_ies > OLD.data_doc_ies))
    EXECUTE FUNCTION o_tavur_iesire_mutare_verif();

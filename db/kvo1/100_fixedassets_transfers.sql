-- Fixed assets: transfer notes, the three asset imports, and what the asset
-- analyses read besides the register views (vehicle logs, posting lines).

-- ---------------------------------------------------------------- transfer notes

-- The header of a transfer note is a row of doc (tip_doc 'BT_Tav'); these
-- are the columns the note edits besides those other areas added.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS eu_punct_lucru varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS obs_txt varchar(200);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_listare timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS emitent varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS operator varchar(100);

-- The lines follow their header: renumbering a note moves its lines,
-- deleting it deletes them. A line's header is a transfer note.
ALTER TABLE doc_bt_tav ADD CONSTRAINT doc_bt_tav_tip_doc_ck CHECK (tip_doc = 'BT_Tav');
CREATE INDEX IF NOT EXISTS doc_tip_doc_data_doc_idx ON doc (tip_doc, data_doc);

-- ---------------------------------------------------------------- the header and asset of each line

-- Every line names its note's header in doc and an asset of tavur, as two
-- foreign keys would keep them, but checked once per statement over all its
-- lines (an import writes a line for every asset; a foreign key looks each
-- header and asset up and locks it on its own). As for the depreciation
-- rows (061_fixedassets_depreciation.sql), the two sides meet on a table
-- lock: a statement that deletes headers or assets, or renumbers them, takes
-- doc_bt_tav in share mode (deleted assets) or share row exclusive mode (the
-- lines it then deletes or moves) before it looks for their lines, so it
-- waits for every writer of lines still running and holds off new ones
-- until it ends; a writer of lines holds its row exclusive lock from the
-- start of its statement, so the headers and assets it checks cannot go
-- between its check and its end. Under read committed each check reads
-- what is committed when it runs (the waiting statement's next query sees
-- the lines the writer committed). A transaction that works on one snapshot
-- (repeatable read, serializable) could miss lines committed after it
-- began: its writer of lines locks the headers and assets they name (one
-- deleted or renumbered meanwhile is a serialization failure), and it may
-- not delete or renumber notes or assets (it is told to do so under read
-- committed).

-- The lines a statement wrote name a header and an asset.
CREATE FUNCTION o_doc_bt_tav_chei() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vnr_inv numeric;
    vdata   date;
    vnr_doc text;
BEGIN
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        PERFORM 1 FROM tavur t WHERE t.nr_inv IN (SELECT n.nr_inv FROM rand_nou n) FOR KEY SHARE OF t;
        PERFORM 1 FROM doc d
         WHERE (d.data_doc, d.tip_doc, d.nr_doc) IN (SELECT n.data_doc, n.tip_doc, n.nr_doc FROM rand_nou n)
           FOR KEY SHARE OF d;
    END IF;
    -- (planned for each statement: a note's line looked up in the index, an
    -- import's lines hashed against the register; the least one missing, not
    -- the first, so that the plan is chosen for the whole set)
    EXECUTE 'SELECT min(n.nr_inv) FROM rand_nou n WHERE NOT EXISTS (SELECT 1 FROM tavur t WHERE t.nr_inv = n.nr_inv)'
       INTO vnr_inv;
    IF vnr_inv IS NOT NULL THEN
        RAISE EXCEPTION 'Mijlocul fix % nu exista in registrul mijloacelor fixe: linia lui de pe bonul de transfer nu se poate scrie.',
            vnr_inv USING ERRCODE = 'foreign_key_violation';
    END IF;
    -- The notes the lines name, each once, then each looked up in doc's
    -- key: set apart, so that they are hashed (unsorted) whatever the order
    -- the answer is wanted in, and looked up one by one (a note has many
    -- lines, and doc many other documents: sorting an import's 100,000
    -- lines by note, or hashing all of doc, cost more than the lookups).
    EXECUTE 'WITH k AS MATERIALIZED (SELECT DISTINCT data_doc, tip_doc, nr_doc FROM rand_nou)'
            ' SELECT k.data_doc, k.nr_doc FROM k'
            ' WHERE (SELECT true FROM doc d WHERE d.data_doc = k.data_doc AND d.tip_doc = k.tip_doc'
            '                                AND d.nr_doc = k.nr_doc LIMIT 1) IS NULL'
            ' ORDER BY 1, 2 LIMIT 1'
       INTO vdata, vnr_doc;
    IF vnr_doc IS NOT NULL THEN
        RAISE EXCEPTION 'Bonul de transfer % din % nu exista: liniile lui nu se pot scrie.',
            vnr_doc, to_char(vdata, 'DD.MM.YYYY') USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
END;
$$;

-- (named so that they run before the place rule below)
CREATE TRIGGER doc_bt_tav_chei_ins AFTER INSERT ON doc_bt_tav
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_chei();
CREATE TRIGGER doc_bt_tav_chei_upd AFTER UPDATE ON doc_bt_tav
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_chei();

-- Deleting notes or assets, renumbering them: only under read committed.
CREATE FUNCTION o_doc_bt_tav_doar_rc() RETURNS void
LANGUAGE sql AS $$
    SELECT o_doar_read_committed('Bonurile de transfer si mijloacele fixe')
$$;

-- Deleted notes take their lines along (one statement for all of them, so
-- the place rule runs once); emptying doc is refused while lines are left.
CREATE FUNCTION o_doc_bt_tav_antet_sterge() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        IF EXISTS (SELECT 1 FROM doc_bt_tav) THEN
            RAISE EXCEPTION 'Documentele nu se pot goli cat timp exista linii pe bonurile de transfer (doc_bt_tav).'
                USING ERRCODE = 'foreign_key_violation';
        END IF;
        RETURN NULL;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM rand_vechi WHERE tip_doc = 'BT_Tav') THEN
        RETURN NULL;
    END IF;
    PERFORM o_doc_bt_tav_doar_rc();
    LOCK TABLE doc_bt_tav IN SHARE ROW EXCLUSIVE MODE;
    DELETE FROM doc_bt_tav l
     USING (SELECT DISTINCT data_doc, tip_doc, nr_doc FROM rand_vechi WHERE tip_doc = 'BT_Tav') v
     WHERE l.data_doc = v.data_doc AND l.tip_doc = v.tip_doc AND l.nr_doc = v.nr_doc
       AND NOT EXISTS (SELECT 1 FROM doc d WHERE d.data_doc = v.data_doc AND d.tip_doc = v.tip_doc
                                           AND d.nr_doc = v.nr_doc);
    RETURN NULL;
END;
$$;

CREATE TRIGGER doc_bt_tav_antet_sterge AFTER DELETE ON doc
    REFERENCING OLD TABLE AS rand_vechi FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_antet_sterge();
CREATE TRIGGER doc_bt_tav_antet_trunchiaza AFTER TRUNCATE ON doc
    FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_antet_sterge();

-- A renumbered note (day or number) takes its lines along; one that stops
-- being a transfer note while it has lines is refused by the lines' check.
CREATE FUNCTION o_doc_bt_tav_antet_renumar() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM o_doc_bt_tav_doar_rc();
    LOCK TABLE doc_bt_tav IN SHARE ROW EXCLUSIVE MODE;
    UPDATE doc_bt_tav SET data_doc = NEW.data_doc, tip_doc = NEW.tip_doc, nr_doc = NEW.nr_doc
     WHERE data_doc = OLD.data_doc AND tip_doc = OLD.tip_doc AND nr_doc = OLD.nr_doc;
    RETURN NULL;
END;
$$;

CREATE TRIGGER doc_bt_tav_antet_renumar AFTER UPDATE OF data_doc, tip_doc, nr_doc ON doc
    FOR EACH ROW WHEN (OLD.tip_doc = 'BT_Tav' AND (OLD.data_doc, OLD.tip_doc, OLD.nr_doc)
                       IS DISTINCT FROM (NEW.data_doc, NEW.tip_doc, NEW.nr_doc))
    EXECUTE FUNCTION o_doc_bt_tav_antet_renumar();

-- Deleting, emptying or renumbering the register: the checks on tavur of
-- the tables that name an asset (061_fixedassets_depreciation.sql).
DO $$ BEGIN PERFORM o_tavur_copii_declara('doc_bt_tav', 'bt',
    'Mijlocul fix %s apare pe bonuri de transfer (doc_bt_tav) si nu se poate sterge. Stergeti intii liniile lui de pe bonuri.'); END $$;

-- ---------------------------------------------------------------- the asset's place

-- What the rule keeps of an asset's place, per place field F (cod_locm,
-- respons_tav, com_int, loc_chelt_postcalc, eu_punct_lucru) while lines
-- move that field: F_zi, F_doc_id and F_dest, the note day, the note
-- (doc.doc_id) and the destination of the asset's latest line that moves it,
-- and F_intrare, its entry place (the asset's field when the first line that
-- moves it was written). F_zi null: no line moves the field, which is its
-- own entry place (the card corrects it there); F_intrare then keeps its last
-- value, unused, so that a field moved, taken back and moved again does not
-- rewrite it (nor check its person against respons_tav again). A row only for an asset some
-- line moves. Its own narrow table with room left in each page, so that the
-- rule rewrites it in place (heap-only updates, no index touched) and the
-- asset row stays as narrow as the lists read it.
CREATE TABLE tavur_loc (
    nr_inv                     numeric(19,0) PRIMARY KEY,
    cod_locm_zi                date,
    cod_locm_doc_id            bigint,
    cod_locm_dest              varchar(10),
    cod_locm_intrare           varchar(10),
    respons_tav_zi             date,
    respons_tav_doc_id         bigint,
    respons_tav_dest           varchar(100),
    respons_tav_intrare        varchar(100),  -- a person of respons_tav: see below
    com_int_zi                 date,
    com_int_doc_id             bigint,
    com_int_dest               varchar(25),
    com_int_intrare            varchar(25),
    loc_chelt_postcalc_zi      date,
    loc_chelt_postcalc_doc_id  bigint,
    loc_chelt_postcalc_dest    varchar(25),
    loc_chelt_postcalc_intrare varchar(25),
    eu_punct_lucru_zi          date,
    eu_punct_lucru_doc_id      bigint,
    eu_punct_lucru_dest        varchar(50),
    eu_punct_lucru_intrare     varchar(50)
) WITH (fillfactor = 50);

-- The person in charge of an asset (tavur.respons_tav) and its entry person
-- (tavur_loc.respons_tav_intrare) are persons of respons_tav, as foreign
-- keys would keep them (renamed with the person; a person an asset names is
-- not deleted, an entry place only leaves it empty), but checked once per
-- statement over the rows written instead of row by row (a transfer moves
-- every asset of an import). The two sides meet on table locks, as the
-- lines and their assets above: a statement that renames or deletes persons
-- takes tavur, then tavur_loc (the order the transfer rule writes them) in
-- share row exclusive mode before it carries the change, so it waits for
-- every writer of the two still running and holds off new ones until it
-- ends (only under read committed: a snapshot could miss rows committed
-- after it); a writer on one snapshot locks the persons it names.
-- TG_ARGV: the column checked, then what the message says cannot be written.
CREATE FUNCTION o_tavur_loc_respons() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    vrespons text;
BEGIN
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        EXECUTE format('SELECT 1 FROM respons_tav r WHERE r.respons_tav IN (SELECT n.%I FROM rand_nou n)'
                       ' FOR KEY SHARE OF r', TG_ARGV[0]);
    END IF;
    -- (planned for each statement: the rows written hashed against the list)
    EXECUTE format('SELECT min(n.%1$I) FROM rand_nou n WHERE n.%1$I IS NOT NULL'
                   ' AND NOT EXISTS (SELECT 1 FROM respons_tav r WHERE r.respons_tav = n.%1$I)', TG_ARGV[0])
       INTO vrespons;
    IF vrespons IS NOT NULL THEN
        RAISE EXCEPTION 'Responsabilul % nu exista in lista responsabililor: % nu se poate scrie.',
            vrespons, TG_ARGV[1] USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
END;
$$;
-- The check on both tables, after an insert and after an update: one
-- trigger per event (a trigger with a transition table takes one event),
-- named <table>_respons_ins and <table>_respons_upd.
DO $$
DECLARE
    r record;
    e text;
BEGIN
    FOR r IN VALUES ('tavur_loc', 'respons_tav_intrare', 'locul de intrare al mijlocului fix'),
                    ('tavur', 'respons_tav', 'mijlocul fix') LOOP
        FOREACH e IN ARRAY ARRAY['INSERT', 'UPDATE'] LOOP
            EXECUTE format('CREATE TRIGGER %I AFTER %s ON %I REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT'
                           ' EXECUTE FUNCTION o_tavur_loc_respons(%L, %L)',
                           r.column1 || '_respons_' || lower(left(e, 3)), e, r.column1, r.column2, r.column3);
        END LOOP;
    END LOOP;
END $$;

-- A renamed person is renamed on the assets and in the entry places; a
-- person an asset names is not deleted, a deleted one leaves the entry
-- places empty.
CREATE FUNCTION o_respons_tav_loc() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        RAISE EXCEPTION 'Responsabilii se redenumesc sau se sterg doar intr-o tranzactie read committed (nivelul de izolare de acum este %): reluati operatia.',
            current_setting('transaction_isolation') USING ERRCODE = 'serialization_failure';
    END IF;
    LOCK TABLE tavur IN SHARE ROW EXCLUSIVE MODE;
    LOCK TABLE tavur_loc IN SHARE ROW EXCLUSIVE MODE;
    IF TG_OP = 'UPDATE' THEN
        UPDATE tavur SET respons_tav = NEW.respons_tav WHERE respons_tav = OLD.respons_tav;
    ELSIF EXISTS (SELECT 1 FROM tavur WHERE respons_tav = OLD.respons_tav) THEN
        RAISE EXCEPTION 'Responsabilul % raspunde de mijloace fixe (tavur) si nu se poate sterge. Schimbati intii responsabilul lor.',
            OLD.respons_tav USING ERRCODE = 'foreign_key_violation';
    END IF;
    UPDATE tavur_loc SET respons_tav_intrare = CASE WHEN TG_OP = 'UPDATE' THEN NEW.respons_tav END
     WHERE respons_tav_intrare = OLD.respons_tav;
    RETURN NULL;
END;
$$;
CREATE TRIGGER respons_tav_loc_upd AFTER UPDATE OF respons_tav ON respons_tav
    FOR EACH ROW WHEN (OLD.respons_tav IS DISTINCT FROM NEW.respons_tav) EXECUTE FUNCTION o_respons_tav_loc();
CREATE TRIGGER respons_tav_loc_del AFTER DELETE ON respons_tav
    FOR EACH ROW EXECUTE FUNCTION o_respons_tav_loc();

-- Emptying the list: refused while an asset or an entry place names a person.
CREATE FUNCTION o_respons_tav_trunchiaza() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM tavur WHERE respons_tav IS NOT NULL)
       OR EXISTS (SELECT 1 FROM tavur_loc WHERE respons_tav_intrare IS NOT NULL) THEN
        RAISE EXCEPTION 'Lista responsabililor nu se poate goli cat timp mijloacele fixe (tavur) numesc responsabili.'
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
END;
$$;
CREATE TRIGGER respons_tav_trunchiaza AFTER TRUNCATE ON respons_tav
    FOR EACH STATEMENT EXECUTE FUNCTION o_respons_tav_trunchiaza();

-- A renumbered asset takes its row along, before its lines follow it (their
-- renumbering follows after the asset's row is written). An asset some line
-- moves cannot be deleted (its lines are kept), so no row outlives its asset.
CREATE FUNCTION o_tavur_loc_renumar() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE tavur_loc SET nr_inv = NEW.nr_inv WHERE nr_inv = OLD.nr_inv;
    RETURN NEW;
END;
$$;
CREATE TRIGGER tavur_loc_renumar BEFORE UPDATE OF nr_inv ON tavur
    FOR EACH ROW WHEN (OLD.nr_inv IS DISTINCT FROM NEW.nr_inv) EXECUTE FUNCTION o_tavur_loc_renumar();

-- A place field after a change of lines that move it: pmuta whether the
-- changed lines move it at all (no: the field stays as it is), pramas
-- whether a line that moves it is left and pdest the latest such line's
-- destination; else the entry place pintrare when it is kept (pare).
CREATE FUNCTION o_doc_bt_tav_camp(pmuta boolean, pramas boolean, pdest text, pare boolean, pintrare text,
                                  pacum text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN NOT pmuta THEN pacum WHEN pramas THEN pdest WHEN pare THEN pintrare ELSE pacum END
$$;

-- An asset's place fields (cod_locm, respons_tav, com_int,
-- loc_chelt_postcalc, eu_punct_lucru) follow its transfer-note lines,
-- whoever writes them (the note screen, the import, a cascade from doc or
-- tavur), field by field (docs/transfers.md):
--  * a line moves a field when its destination is filled and differs from
--    its source; a line that moves nothing of a field leaves it alone;
--  * the fields the changed lines move (before or after the change) are
--    computed again, and only those: each takes the destination of the
--    asset's latest line left that moves it (latest = the later note day,
--    then the note entered later, doc.doc_id), or, when none is left, the
--    asset's entry place (the place it had before its first such line);
--  * the other fields are not touched (the card may change them).
-- Lines written (an insert) are set against the latest line kept in
-- tavur_loc, so the asset's other lines are not read again; lines changed
-- or deleted make the rule read all the lines of their assets.
-- One statement per writing statement (transition tables), and an asset
-- row is written only when one of its fields really changes. (Compiling
-- the statement to machine code would cost more than running it; the
-- lines of an import, hashed against the register, fit in memory, whoever
-- writes them.) Where an import's time goes (100,000 lines, each moving
-- every field of its asset): the two writes cost what a bare UPDATE of the
-- same rows from a table costs (both heap-only; the person check's
-- transition table on tavur adds nothing measurable), the rest is joining
-- the lines with tavur_loc and tavur and hashing what the writes read.
CREATE FUNCTION o_doc_bt_tav_loc() RETURNS trigger
LANGUAGE plpgsql SET jit = off SET enable_nestloop = on SET work_mem = '64MB' AS $$
DECLARE
    vvechi text := CASE WHEN TG_OP = 'INSERT' THEN '(SELECT * FROM doc_bt_tav WHERE false) x' ELSE 'rand_vechi' END;
    vnou   text := CASE WHEN TG_OP = 'DELETE' THEN '(SELECT * FROM doc_bt_tav WHERE false) x' ELSE 'rand_nou' END;
    -- The lines to read: the new ones on an insert, else all the lines of
    -- the assets touched.
    vlinii text := CASE WHEN TG_OP = 'INSERT' THEN 'rand_nou'
                        ELSE '(SELECT * FROM doc_bt_tav WHERE nr_inv IN (SELECT nr_inv FROM atinse))' END;
    vgrupa integer;
    vuna   boolean := false;
    vmulte boolean := false;
    -- An insert's notes, each once, with its doc_id (the lines' order of
    -- entry), by "day note-type note-number": $1 of the statement below.
    vnote  jsonb;
BEGIN
    -- Two operators writing lines of one asset at once take turns: the
    -- assets' groups (inventory number modulo 1024) are locked for the
    -- transaction, in order, and the place is computed by the next statement,
    -- which sees the lines the other one committed meanwhile.
    FOR vgrupa IN EXECUTE format($q$
        SELECT DISTINCT (nr_inv %% 1024)::integer
          FROM (SELECT nr_inv FROM %1$s UNION ALL SELECT nr_inv FROM %2$s) a
         ORDER BY 1
    $q$, vvechi, vnou) LOOP
        PERFORM pg_advisory_xact_lock(x'4B564254'::integer, vgrupa);  -- 'KVBT'
    END LOOP;
    -- Lines written, one per asset (an import, a note typed on the screen):
    -- each asset's line is its own latest, nothing to group or sort.
    IF TG_OP = 'INSERT' THEN
        -- (one pass over the lines: how many assets, and one line each?)
        SELECT count(*) > 5000, coalesce(bool_and(g.n = 1), true) INTO vmulte, vuna
          FROM (SELECT count(*) AS n FROM rand_nou GROUP BY nr_inv) g;
        -- The notes the lines name, each looked up once in doc's key before
        -- nested loops may be turned off below (a hash join over all of doc
        -- cost a tenth of a second of an import of 1,000 notes); each line
        -- then finds its note's doc_id by key, so the server knows that the
        -- statement below reads as many lines as were written (joined with
        -- the notes, it planned for a dozen and hashed the 100,000 lines
        -- with their place instead of the register).
        SELECT jsonb_object_agg(concat_ws(' ', k.data_doc, k.tip_doc, k.nr_doc),
                                (SELECT d.doc_id FROM doc d
                                  WHERE d.data_doc = k.data_doc AND d.tip_doc = k.tip_doc AND d.nr_doc = k.nr_doc))
          INTO vnote
          FROM (SELECT DISTINCT data_doc, tip_doc, nr_doc FROM rand_nou) k;
        -- Many lines at once (an import): the assets are read in one pass
        -- each, not looked up line by line (the server cannot tell how many
        -- assets the lines name; restored when the rule ends).
        IF vuna AND vmulte THEN
            PERFORM set_config('enable_nestloop', 'off', true);
        END IF;
    END IF;
    EXECUTE format($q$
    WITH
%5$s    -- The lines read, with the note's order of entry.
    citite AS (%7$s),
%6$s    -- Per asset and field moved, whether the line kept is replaced: on an
    -- insert by a later new line, else by what was read (all its lines).
    v AS (
        SELECT u.nr_inv, u.m1, u.m2, u.m3, u.m4, u.m5,
               u.z1, u.n1, u.d1, u.z2, u.n2, u.d2, u.z3, u.n3, u.d3, u.z4, u.n4, u.d4, u.z5, u.n5, u.d5,
               s.cod_locm_zi, s.cod_locm_doc_id, s.cod_locm_dest, s.cod_locm_intrare,
               s.respons_tav_zi, s.respons_tav_doc_id, s.respons_tav_dest, s.respons_tav_intrare,
               s.com_int_zi, s.com_int_doc_id, s.com_int_dest, s.com_int_intrare,
               s.loc_chelt_postcalc_zi, s.loc_chelt_postcalc_doc_id, s.loc_chelt_postcalc_dest,
               s.loc_chelt_postcalc_intrare,
               s.eu_punct_lucru_zi, s.eu_punct_lucru_doc_id, s.eu_punct_lucru_dest, s.eu_punct_lucru_intrare,
               t.cod_locm AS c1, t.respons_tav AS c2, t.com_int AS c3, t.loc_chelt_postcalc AS c4,
               t.eu_punct_lucru AS c5, s.nr_inv IS NOT NULL AS pastrat,
               u.m1 AND (%4$s OR s.cod_locm_zi IS NULL
                         OR (u.z1, u.n1) > (s.cod_locm_zi, s.cod_locm_doc_id)) AS w1,
               u.m2 AND (%4$s OR s.respons_tav_zi IS NULL
                         OR (u.z2, u.n2) > (s.respons_tav_zi, s.respons_tav_doc_id)) AS w2,
               u.m3 AND (%4$s OR s.com_int_zi IS NULL
                         OR (u.z3, u.n3) > (s.com_int_zi, s.com_int_doc_id)) AS w3,
               u.m4 AND (%4$s OR s.loc_chelt_postcalc_zi IS NULL
                         OR (u.z4, u.n4) > (s.loc_chelt_postcalc_zi, s.loc_chelt_postcalc_doc_id)) AS w4,
               u.m5 AND (%4$s OR s.eu_punct_lucru_zi IS NULL
                         OR (u.z5, u.n5) > (s.eu_punct_lucru_zi, s.eu_punct_lucru_doc_id)) AS w5
          FROM u
          JOIN tavur t ON t.nr_inv = u.nr_inv
          LEFT JOIN tavur_loc s ON s.nr_inv = u.nr_inv
    ),
    -- The latest line left per field, and the entry place: taken (the field
    -- as it is) with the first line that moves the field, let go with the
    -- last one.
    k AS (
        SELECT v.nr_inv, v.pastrat, v.m1, v.m2, v.m3, v.m4, v.m5, v.c1, v.c2, v.c3, v.c4, v.c5,
               v.cod_locm_zi AS kz1, v.respons_tav_zi AS kz2, v.com_int_zi AS kz3, v.loc_chelt_postcalc_zi AS kz4,
               v.eu_punct_lucru_zi AS kz5,
               v.cod_locm_intrare AS ki1, v.respons_tav_intrare AS ki2, v.com_int_intrare AS ki3,
               v.loc_chelt_postcalc_intrare AS ki4, v.eu_punct_lucru_intrare AS ki5,
               x.*,
               CASE WHEN x.z1 IS NOT NULL AND v.cod_locm_zi IS NULL THEN v.c1 ELSE v.cod_locm_intrare END AS i1,
               CASE WHEN x.z2 IS NOT NULL AND v.respons_tav_zi IS NULL THEN v.c2 ELSE v.respons_tav_intrare END AS i2,
               CASE WHEN x.z3 IS NOT NULL AND v.com_int_zi IS NULL THEN v.c3 ELSE v.com_int_intrare END AS i3,
               CASE WHEN x.z4 IS NOT NULL AND v.loc_chelt_postcalc_zi IS NULL THEN v.c4
                    ELSE v.loc_chelt_postcalc_intrare END AS i4,
               CASE WHEN x.z5 IS NOT NULL AND v.eu_punct_lucru_zi IS NULL THEN v.c5
                    ELSE v.eu_punct_lucru_intrare END AS i5
          FROM v
         CROSS JOIN LATERAL (
             SELECT CASE WHEN v.w1 THEN v.z1 ELSE v.cod_locm_zi END AS z1,
                    CASE WHEN v.w1 THEN v.n1 ELSE v.cod_locm_doc_id END AS n1,
                    CASE WHEN v.w1 THEN v.d1 ELSE v.cod_locm_dest END AS d1,
                    CASE WHEN v.w2 THEN v.z2 ELSE v.respons_tav_zi END AS z2,
                    CASE WHEN v.w2 THEN v.n2 ELSE v.respons_tav_doc_id END AS n2,
                    CASE WHEN v.w2 THEN v.d2 ELSE v.respons_tav_dest END AS d2,
                    CASE WHEN v.w3 THEN v.z3 ELSE v.com_int_zi END AS z3,
                    CASE WHEN v.w3 THEN v.n3 ELSE v.com_int_doc_id END AS n3,
                    CASE WHEN v.w3 THEN v.d3 ELSE v.com_int_dest END AS d3,
                    CASE WHEN v.w4 THEN v.z4 ELSE v.loc_chelt_postcalc_zi END AS z4,
                    CASE WHEN v.w4 THEN v.n4 ELSE v.loc_chelt_postcalc_doc_id END AS n4,
                    CASE WHEN v.w4 THEN v.d4 ELSE v.loc_chelt_postcalc_dest END AS d4,
                    CASE WHEN v.w5 THEN v.z5 ELSE v.eu_punct_lucru_zi END AS z5,
                    CASE WHEN v.w5 THEN v.n5 ELSE v.eu_punct_lucru_doc_id END AS n5,
                    CASE WHEN v.w5 THEN v.d5 ELSE v.eu_punct_lucru_dest END AS d5) x
    ),
    -- Each field moved: the latest line's destination, else the entry place
    -- when one is kept, else as it is.
    -- (only what the writes below read: four of them read it)
    p AS MATERIALIZED (
        SELECT k.nr_inv, k.pastrat, k.z1, k.n1, k.d1, k.i1, k.z2, k.n2, k.d2, k.i2, k.z3, k.n3, k.d3, k.i3,
               k.z4, k.n4, k.d4, k.i4, k.z5, k.n5, k.d5, k.i5,
               o_doc_bt_tav_camp(m1, z1 IS NOT NULL, d1, kz1 IS NOT NULL, ki1, c1) AS p1,
               o_doc_bt_tav_camp(m2, z2 IS NOT NULL, d2, kz2 IS NOT NULL, ki2, c2) AS p2,
               o_doc_bt_tav_camp(m3, z3 IS NOT NULL, d3, kz3 IS NOT NULL, ki3, c3) AS p3,
               o_doc_bt_tav_camp(m4, z4 IS NOT NULL, d4, kz4 IS NOT NULL, ki4, c4) AS p4,
               o_doc_bt_tav_camp(m5, z5 IS NOT NULL, d5, kz5 IS NOT NULL, ki5, c5) AS p5
          FROM k
    ),
    mutate AS (
        UPDATE tavur t
           SET cod_locm = p.p1, respons_tav = p.p2, com_int = p.p3, loc_chelt_postcalc = p.p4, eu_punct_lucru = p.p5
          FROM p
         WHERE t.nr_inv = p.nr_inv
           AND (t.cod_locm, t.respons_tav, t.com_int, t.loc_chelt_postcalc, t.eu_punct_lucru)
               IS DISTINCT FROM (p.p1, p.p2, p.p3, p.p4, p.p5)
    ),
    -- What is kept of the asset: rewritten when it changes, added with the
    -- first line that moves a field, dropped with the last one (the groups'
    -- locks above keep another writer of the same asset out meanwhile).
    pastrate AS (
        UPDATE tavur_loc s
           SET cod_locm_zi = p.z1, cod_locm_doc_id = p.n1, cod_locm_dest = p.d1, cod_locm_intrare = p.i1,
               respons_tav_zi = p.z2, respons_tav_doc_id = p.n2, respons_tav_dest = p.d2, respons_tav_intrare = p.i2,
               com_int_zi = p.z3, com_int_doc_id = p.n3, com_int_dest = p.d3, com_int_intrare = p.i3,
               loc_chelt_postcalc_zi = p.z4, loc_chelt_postcalc_doc_id = p.n4, loc_chelt_postcalc_dest = p.d4,
               loc_chelt_postcalc_intrare = p.i4,
               eu_punct_lucru_zi = p.z5, eu_punct_lucru_doc_id = p.n5, eu_punct_lucru_dest = p.d5,
               eu_punct_lucru_intrare = p.i5
          FROM p
         WHERE s.nr_inv = p.nr_inv AND p.pastrat AND coalesce(p.z1, p.z2, p.z3, p.z4, p.z5) IS NOT NULL
           AND (s.cod_locm_zi, s.cod_locm_doc_id, s.cod_locm_dest, s.cod_locm_intrare,
                s.respons_tav_zi, s.respons_tav_doc_id, s.respons_tav_dest, s.respons_tav_intrare,
                s.com_int_zi, s.com_int_doc_id, s.com_int_dest, s.com_int_intrare,
                s.loc_chelt_postcalc_zi, s.loc_chelt_postcalc_doc_id, s.loc_chelt_postcalc_dest,
                s.loc_chelt_postcalc_intrare,
                s.eu_punct_lucru_zi, s.eu_punct_lucru_doc_id, s.eu_punct_lucru_dest, s.eu_punct_lucru_intrare)
               IS DISTINCT FROM (p.z1, p.n1, p.d1, p.i1, p.z2, p.n2, p.d2, p.i2, p.z3, p.n3, p.d3, p.i3,
                                 p.z4, p.n4, p.d4, p.i4, p.z5, p.n5, p.d5, p.i5)
    ),
    noi AS (
        INSERT INTO tavur_loc
        SELECT nr_inv, z1, n1, d1, i1, z2, n2, d2, i2, z3, n3, d3, i3, z4, n4, d4, i4, z5, n5, d5, i5
          FROM p
         WHERE NOT p.pastrat AND coalesce(z1, z2, z3, z4, z5) IS NOT NULL
    )
    DELETE FROM tavur_loc s
     USING p
     WHERE s.nr_inv = p.nr_inv AND p.pastrat AND coalesce(p.z1, p.z2, p.z3, p.z4, p.z5) IS NULL
    $q$, vvechi, vnou, vlinii, (TG_OP <> 'INSERT')::text,
         CASE WHEN vuna THEN '' ELSE format($a$
    -- Which fields the changed lines move, old and new versions, per asset.
    atinse AS MATERIALIZED (
        SELECT nr_inv,
               bool_or(cod_locm_dest IS NOT NULL AND cod_locm_dest IS DISTINCT FROM cod_locm_sursa) AS m1,
               bool_or(respons_tav_dest IS NOT NULL AND respons_tav_dest IS DISTINCT FROM respons_tav_sursa) AS m2,
               bool_or(com_int_dest IS NOT NULL AND com_int_dest IS DISTINCT FROM com_int_sursa) AS m3,
               bool_or(loc_chelt_postcalc_dest IS NOT NULL
                       AND loc_chelt_postcalc_dest IS DISTINCT FROM loc_chelt_postcalc_sursa) AS m4,
               bool_or(eu_punct_lucru_dest IS NOT NULL AND eu_punct_lucru_dest IS DISTINCT FROM eu_punct_lucru_sursa) AS m5
          FROM (SELECT * FROM %1$s UNION ALL SELECT * FROM %2$s) r
         GROUP BY nr_inv
        HAVING bool_or(cod_locm_dest IS NOT NULL AND cod_locm_dest IS DISTINCT FROM cod_locm_sursa)
            OR bool_or(respons_tav_dest IS NOT NULL AND respons_tav_dest IS DISTINCT FROM respons_tav_sursa)
            OR bool_or(com_int_dest IS NOT NULL AND com_int_dest IS DISTINCT FROM com_int_sursa)
            OR bool_or(loc_chelt_postcalc_dest IS NOT NULL
                       AND loc_chelt_postcalc_dest IS DISTINCT FROM loc_chelt_postcalc_sursa)
            OR bool_or(eu_punct_lucru_dest IS NOT NULL AND eu_punct_lucru_dest IS DISTINCT FROM eu_punct_lucru_sursa)
    ),
    $a$, vvechi, vnou) END,
         CASE WHEN vuna THEN $u$
    -- Each asset written by one line: the fields it moves and its
    -- destinations, as they are.
    u AS MATERIALIZED (
        SELECT l.nr_inv, l.v1 AS m1, l.v2 AS m2, l.v3 AS m3, l.v4 AS m4, l.v5 AS m5,
               CASE WHEN l.v1 THEN l.data_doc END AS z1, CASE WHEN l.v1 THEN l.doc_id END AS n1,
               CASE WHEN l.v1 THEN l.cod_locm_dest END AS d1,
               CASE WHEN l.v2 THEN l.data_doc END AS z2, CASE WHEN l.v2 THEN l.doc_id END AS n2,
               CASE WHEN l.v2 THEN l.respons_tav_dest END AS d2,
               CASE WHEN l.v3 THEN l.data_doc END AS z3, CASE WHEN l.v3 THEN l.doc_id END AS n3,
               CASE WHEN l.v3 THEN l.com_int_dest END AS d3,
               CASE WHEN l.v4 THEN l.data_doc END AS z4, CASE WHEN l.v4 THEN l.doc_id END AS n4,
               CASE WHEN l.v4 THEN l.loc_chelt_postcalc_dest END AS d4,
               CASE WHEN l.v5 THEN l.data_doc END AS z5, CASE WHEN l.v5 THEN l.doc_id END AS n5,
               CASE WHEN l.v5 THEN l.eu_punct_lucru_dest END AS d5
          FROM (SELECT c.*,
                       c.cod_locm_dest IS NOT NULL AND c.cod_locm_dest IS DISTINCT FROM c.cod_locm_sursa AS v1,
                       c.respons_tav_dest IS NOT NULL AND c.respons_tav_dest IS DISTINCT FROM c.respons_tav_sursa AS v2,
                       c.com_int_dest IS NOT NULL AND c.com_int_dest IS DISTINCT FROM c.com_int_sursa AS v3,
                       c.loc_chelt_postcalc_dest IS NOT NULL
                       AND c.loc_chelt_postcalc_dest IS DISTINCT FROM c.loc_chelt_postcalc_sursa AS v4,
                       c.eu_punct_lucru_dest IS NOT NULL
                       AND c.eu_punct_lucru_dest IS DISTINCT FROM c.eu_punct_lucru_sursa AS v5
                  FROM citite c) l
    ),
    $u$ ELSE $u$
    -- Per asset, the fields moved, and per field the latest line read that
    -- moves it: the day, the note and the destination (null: none). The
    -- lines come sorted by asset, then latest first, and are grouped by
    -- asset alone, so each aggregate keeps that order and takes the first of
    -- its own.
    u AS MATERIALIZED (
        SELECT b.nr_inv, bool_and(b.m1) AS m1, bool_and(b.m2) AS m2, bool_and(b.m3) AS m3, bool_and(b.m4) AS m4,
               bool_and(b.m5) AS m5,
               (array_agg(b.data_doc) FILTER (WHERE b.v1))[1] AS z1, (array_agg(b.doc_id) FILTER (WHERE b.v1))[1] AS n1,
               (array_agg(b.cod_locm_dest) FILTER (WHERE b.v1))[1] AS d1,
               (array_agg(b.data_doc) FILTER (WHERE b.v2))[1] AS z2, (array_agg(b.doc_id) FILTER (WHERE b.v2))[1] AS n2,
               (array_agg(b.respons_tav_dest) FILTER (WHERE b.v2))[1] AS d2,
               (array_agg(b.data_doc) FILTER (WHERE b.v3))[1] AS z3, (array_agg(b.doc_id) FILTER (WHERE b.v3))[1] AS n3,
               (array_agg(b.com_int_dest) FILTER (WHERE b.v3))[1] AS d3,
               (array_agg(b.data_doc) FILTER (WHERE b.v4))[1] AS z4, (array_agg(b.doc_id) FILTER (WHERE b.v4))[1] AS n4,
               (array_agg(b.loc_chelt_postcalc_dest) FILTER (WHERE b.v4))[1] AS d4,
               (array_agg(b.data_doc) FILTER (WHERE b.v5))[1] AS z5, (array_agg(b.doc_id) FILTER (WHERE b.v5))[1] AS n5,
               (array_agg(b.eu_punct_lucru_dest) FILTER (WHERE b.v5))[1] AS d5
          FROM (SELECT a.nr_inv, a.m1, a.m2, a.m3, a.m4, a.m5,
                       l.data_doc, l.doc_id, l.cod_locm_dest, l.respons_tav_dest, l.com_int_dest,
                       l.loc_chelt_postcalc_dest, l.eu_punct_lucru_dest,
                       l.cod_locm_dest IS NOT NULL AND l.cod_locm_dest IS DISTINCT FROM l.cod_locm_sursa AS v1,
                       l.respons_tav_dest IS NOT NULL AND l.respons_tav_dest IS DISTINCT FROM l.respons_tav_sursa AS v2,
                       l.com_int_dest IS NOT NULL AND l.com_int_dest IS DISTINCT FROM l.com_int_sursa AS v3,
                       l.loc_chelt_postcalc_dest IS NOT NULL
                       AND l.loc_chelt_postcalc_dest IS DISTINCT FROM l.loc_chelt_postcalc_sursa AS v4,
                       l.eu_punct_lucru_dest IS NOT NULL
                       AND l.eu_punct_lucru_dest IS DISTINCT FROM l.eu_punct_lucru_sursa AS v5
                  FROM atinse a
                  LEFT JOIN citite l ON l.nr_inv = a.nr_inv
                 ORDER BY a.nr_inv, l.data_doc DESC, l.doc_id DESC) b
         GROUP BY b.nr_inv
    ),
    $u$ END,
         -- (the notes of the lines read: an insert's, looked up above, else
         -- each looked up once per note, not once per line)
         CASE WHEN TG_OP = 'INSERT' THEN
              $n$SELECT * FROM (SELECT c.*, ($1 ->> concat_ws(' ', c.data_doc, c.tip_doc, c.nr_doc))::bigint AS doc_id
                                  FROM rand_nou c) c
                 WHERE c.doc_id IS NOT NULL$n$
              ELSE format($n$SELECT c.*, n.doc_id
          FROM %1$s c
          JOIN (SELECT k.data_doc, k.tip_doc, k.nr_doc, d.doc_id
                  FROM (SELECT DISTINCT data_doc, tip_doc, nr_doc FROM %1$s l) k
                 CROSS JOIN LATERAL (SELECT d.doc_id FROM doc d
                                      WHERE d.data_doc = k.data_doc AND d.tip_doc = k.tip_doc
                                        AND d.nr_doc = k.nr_doc) d) n
            ON n.data_doc = c.data_doc AND n.tip_doc = c.tip_doc AND n.nr_doc = c.nr_doc$n$, vlinii) END)
    USING vnote;
    RETURN NULL;
END;
$$;

CREATE TRIGGER doc_bt_tav_loc_ins AFTER INSERT ON doc_bt_tav
    REFERENCING NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_loc();
CREATE TRIGGER doc_bt_tav_loc_upd AFTER UPDATE ON doc_bt_tav
    REFERENCING OLD TABLE AS rand_vechi NEW TABLE AS rand_nou FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_loc();
CREATE TRIGGER doc_bt_tav_loc_del AFTER DELETE ON doc_bt_tav
    REFERENCING OLD TABLE AS rand_vechi FOR EACH STATEMENT EXECUTE FUNCTION o_doc_bt_tav_loc();

-- ---------------------------------------------------------------- vehicle logs

-- Daily vehicle logs (route sheets): hours, kilometres, loads, fuel and oil.
CREATE TABLE doc_faz (
    data_faz            date          NOT NULL,
    nr_inv              numeric(19,0) NOT NULL REFERENCES tavur (nr_inv) ON UPDATE CASCADE ON DELETE CASCADE,
    ora_plecare         time,
    ora_sosire          time,
    sofer               varchar(100),
    nr_foaie_parcurs    varchar(15)   NOT NULL,
    ore_exploatare      numeric(10,2),
    km_efectiv_total    numeric(12,2),
    km_efectiv_incarcat numeric(12,2),
    km_echivalent       numeric(12,2),
    prestatie_tone      numeric(12,3),
    prestatie_tone_km   numeric(14,3),
    l_alim_lichid       numeric(10,2),
    l_alim_bcf          numeric(10,2),
    l_alim_tranzit      numeric(10,2),
    l_restituiri        numeric(10,2),
    l_rest_in_rezervor  numeric(10,2),
    l_consum_efectiv    numeric(10,2),
    l_consum_normat     numeric(10,2),
    l_ulei_motor        numeric(10,2),
    l_ulei_transm       numeric(10,2),
    l_ulei_aux          numeric(10,2),
    km_echiv_rt         numeric(12,2),
    km_echiv_iu         numeric(12,2),
    nr_foaie_comanda    varchar(15),
    data_ins            timestamp     DEFAULT now(),
    operator            varchar(100),
    PRIMARY KEY (data_faz, nr_inv, nr_foaie_parcurs)
);

-- ---------------------------------------------------------------- imports

-- A calendar day from its year, month and day; null when there is no such
-- day (never an error, so a check can name the line). One expression, so
-- that the planner inlines it into the imports' set-based statements.
CREATE FUNCTION o_import_zi(py integer, pm integer, pd integer) RETURNS date
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
               WHEN py NOT BETWEEN 1 AND 9999 OR pm NOT BETWEEN 1 AND 12 OR pd < 1 THEN NULL
               WHEN pd > extract(day FROM make_date(py, pm, 1) + interval '1 month - 1 day') THEN NULL
               ELSE make_date(py, pm, pd)
           END
$$;

-- A day of an import file: yyyy-mm-dd or dd.mm.yyyy; null when the text is
-- not such a day.
CREATE FUNCTION o_import_text_data(ptext text) RETURNS date
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
               WHEN btrim(ptext) ~ '^\d{4}-\d{1,2}-\d{1,2}$'
               THEN o_import_zi(split_part(btrim(ptext), '-', 1)::integer, split_part(btrim(ptext), '-', 2)::integer,
                                split_part(btrim(ptext), '-', 3)::integer)
               WHEN btrim(ptext) ~ '^\d{1,2}\.\d{1,2}\.\d{4}$'
               THEN o_import_zi(split_part(btrim(ptext), '.', 3)::integer, split_part(btrim(ptext), '.', 2)::integer,
                                split_part(btrim(ptext), '.', 1)::integer)
           END
$$;

-- The text of a field, trimmed; null for an empty or missing field.
CREATE FUNCTION o_import_camp(pcampuri text[], pi integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(btrim(pcampuri[pi], E' \r'), '')
$$;

-- "N caractere", "N de caractere" from twenty on.
CREATE FUNCTION o_import_caractere(pn integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT pn || CASE WHEN pn >= 20 AND pn % 100 NOT BETWEEN 1 AND 19 THEN ' de' ELSE '' END || ' caractere'
$$;

-- The line check of every import. The work table plucru (one line of the
-- file a row, in column rand) is parsed into the temporary table ptabela,
-- one row a line: linie (the line's number in the file, the heading being
-- line 1; a blank line is left out), then a column per field. pcampuri
-- describes the fields, one object each:
--   nr           the field's place in the line (1: the first);
--   nume         its column in ptabela: the value; for a day or a number
--                the text as written is kept in "t_" || nume;
--   eticheta     how a message names the field ("valoarea initiala");
--   coloana      "table.column" the field is written to: its type makes
--                the field a day, a number or a text, with the column's
--                length, digits and decimals as limits;
--   obligatoriu  true: an empty field is refused;
--   exista / nou "table.column" where the value must / must not be found;
--   unic         true: the value once per file;
--   obiect       what the value names ("mijlocul fix"): the existence
--                messages say "<obiect> <value> ...";
--   negativ      true: a number may be below zero;
--   maxim        the largest number taken besides the column's digits;
--   plural       the label is a plural ("observatiile au ...");
--   cheie        true: the writes join or group on the field (its
--                statistics are gathered);
--   blocheaza    a lock class (four letters): see below.
-- A number is digits with a point or a comma before its decimals and no
-- thousands separator; it is refused, never rounded, when it has more
-- decimals than its column keeps ("12,500" may be 12.5 or 12500).
-- Before the checks, the import waits for any other operator writing the
-- same assets or notes: for each field with blocheaza, the groups of its
-- values (a number modulo 1024, a text's hash modulo 256) are locked for
-- the transaction under that class, all in one order (the transfer-note
-- lines lock the assets' groups the same way, class 'KVBT'). So the checks
-- see what the other operator committed, and two writers never wait for
-- each other in opposite orders.
-- pverificari adds the import's own checks: SELECTs of (linie, ord, motiv)
-- over ptabela joined by UNION ALL, ord placing them among the field checks
-- (field N's checks are 10 * N to 10 * N + 7). The first bad line raises
-- "Linia N: <reason>", with the first of its faults; nothing is written.
CREATE FUNCTION o_import_linii(pemitent text, plucru text, ptabela text, pcampuri jsonb,
                               pverificari text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql SET default_statistics_target = 10 AS $$
DECLARE
    c        jsonb;
    vnume    text;   -- the value's column
    vt       text;   -- the text's column
    vet      text;   -- the label
    vtip     text;
    vtipfull text;
    vmod     integer;
    vlung    integer;
    vcifre   integer;
    vzec     integer;
    vord     integer;
    vmax     text;
    vref     text;
    vcampuri text := '';
    vzile    text := '';
    vjoin    text := '';
    vvalori  text := '';
    vanaliza text := 'linie';
    vverif   text[] := '{}';
    vsimple  text[] := '{}';  -- the checks of a line alone: (ord, fault, reason) rows
    vmic     boolean;  -- the value is looked up in a small list
    vrau     text[] := '{}';  -- and their faults
    vblocari text[] := '{}';
    vclasa   integer;
    vgrupa   integer;
    vlinie   integer;
    vmotiv   text;
BEGIN
    IF coalesce(btrim(pemitent), '') = '' THEN
        RAISE EXCEPTION 'Operatorul importului nu este completat.';
    END IF;
    IF to_regclass('pg_temp.' || quote_ident(ptabela)) IS NOT NULL THEN
        EXECUTE format('DROP TABLE pg_temp.%I', ptabela);
    END IF;

    FOR c IN SELECT e FROM jsonb_array_elements(pcampuri) e LOOP
        vnume := c->>'nume';
        vet := c->>'eticheta';
        vord := (c->>'nr')::integer * 10;
        vtip := NULL;
        SELECT t.typname, format_type(a.atttypid, a.atttypmod), a.atttypmod INTO vtip, vtipfull, vmod
          FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid
         WHERE a.attrelid = split_part(c->>'coloana', '.', 1)::regclass
           AND a.attname = split_part(c->>'coloana', '.', 2) AND NOT a.attisdropped;

        IF vtip IN ('varchar', 'bpchar', 'text') THEN
            vt := vnume;
            vlung := CASE WHEN vmod > 4 THEN vmod - 4 END;
            IF (c->>'obligatoriu')::boolean THEN
                vrau := vrau || format('i.%I IS NULL%s', vt, coalesce(format(' OR length(i.%I) > %s', vt, vlung), ''));
                vsimple := vsimple || format('(%s, %s, %L)', vord, vrau[cardinality(vrau)],
                                             vet || ' lipseste' || coalesce(' sau are peste ' || o_import_caractere(vlung), ''));
            ELSIF vlung IS NOT NULL THEN
                vrau := vrau || format('length(i.%I) > %s', vt, vlung);
                vsimple := vsimple || format('(%s, %s, %L)', vord + 5, vrau[cardinality(vrau)],
                                             vet || CASE WHEN (c->>'plural')::boolean THEN ' au' ELSE ' are' END
                                                 || ' peste ' || o_import_caractere(vlung));
            END IF;
            IF (c->>'cheie')::boolean THEN
                vanaliza := vanaliza || ', ' || quote_ident(vnume);
            END IF;
        ELSIF vtip IN ('date', 'numeric', 'int2', 'int4', 'int8') THEN
            vt := 't_' || vnume;
            vanaliza := vanaliza || ', ' || quote_ident(vnume);
            IF (c->>'obligatoriu')::boolean THEN
                vrau := vrau || format('i.%I IS NULL', vt);
                vsimple := vsimple || format('(%s, %s, %L)', vord, vrau[cardinality(vrau)], vet || ' lipseste');
            END IF;
        ELSE
            RAISE EXCEPTION 'Importul: coloana % a campului % nu exista sau nu este o zi, un numar sau un text.',
                c->>'coloana', vnume;
        END IF;

        IF vtip = 'date' THEN
            -- A file holds few distinct days: each is read once.
            vzile := vzile || format(', %I AS (SELECT z.t, o_import_text_data(z.t) AS v'
                                     ' FROM (SELECT DISTINCT nullif(btrim(split_part(rand, E''\t'', %s), E'' \r''), '''')'
                                     ' AS t FROM %I) z)', 'z_' || vnume, (c->>'nr')::integer, plucru);
            vjoin := vjoin || format(' LEFT JOIN %1$I ON %1$I.t = f.%2$I', 'z_' || vnume, vt);
            vvalori := vvalori || format(', %I.v AS %I', 'z_' || vnume, vnume);
            vrau := vrau || format('i.%I IS NOT NULL AND i.%I IS NULL', vt, vnume);
            vsimple := vsimple || format('(%s, %s, %L || i.%I || %L)', vord + 1, vrau[cardinality(vrau)],
                                         vet || ' "', vt, '" nu este o data (zz.ll.aaaa)');
        ELSIF vt <> vnume THEN
            IF vtip = 'numeric' AND vmod >= 4 THEN
                vcifre := ((vmod - 4) >> 16) & 65535;
                vzec := (vmod - 4) & 65535;
            ELSIF vtip = 'numeric' THEN
                vcifre := 22;
                vzec := 6;
            ELSE
                vcifre := CASE vtip WHEN 'int2' THEN 4 WHEN 'int4' THEN 9 ELSE 18 END;
                vzec := 0;
            END IF;
            vmax := coalesce(c->>'maxim', CASE WHEN vzec > 0 THEN repeat('9', vcifre - vzec) || '.' || repeat('9', vzec)
                                               ELSE repeat('9', vcifre) END);
            -- The value only when it is written as its column keeps it. A
            -- whole number that may not be negative: only digits, and no
            -- more of them than the column keeps after the leading zeros
            -- (a tenth of the parse's time less than the pattern below).
            IF vzec = 0 AND NOT coalesce((c->>'negativ')::boolean, false) THEN
                vvalori := vvalori || format(
                    ', CASE WHEN translate(f.%1$I, ''0123456789'', '''') = '''' AND length(ltrim(f.%1$I, ''0'')) <= %2$s'
                    ' THEN f.%1$I::%3$s END AS %4$I', vt, greatest(vcifre, 1), vtipfull, vnume);
            ELSE
                vvalori := vvalori || format(
                    ', CASE WHEN f.%1$I ~ %2$L THEN replace(f.%1$I, '','', ''.'')::%3$s END AS %4$I', vt,
                    '^' || CASE WHEN (c->>'negativ')::boolean THEN '-?' ELSE '' END || '0*\d{1,' || greatest(vcifre - vzec, 1)
                        || '}' || CASE WHEN vzec > 0 THEN '([.,]\d{1,' || vzec || '})?' ELSE '' END || '$',
                    vtipfull, vnume);
            END IF;
            -- The lines whose number was not taken, each with its first
            -- fault.
            vrau := vrau || format('i.%1$I IS NOT NULL AND (i.%2$I IS NULL OR i.%2$I > %3$s)', vt, vnume, vmax);
            vsimple := vsimple || format(
                '(%1$s + CASE WHEN i.%2$I !~ %4$L THEN 1 WHEN i.%2$I ~ %6$L THEN 2 WHEN i.%2$I ~ %8$L THEN 3 ELSE 4 END,'
                ' %11$s,'
                ' %3$L || i.%2$I || CASE WHEN i.%2$I !~ %4$L THEN %5$L WHEN i.%2$I ~ %6$L THEN %7$L'
                ' WHEN i.%2$I ~ %8$L THEN %9$L ELSE %10$L END)',
                vord, vt, vet || ' "',
                '^-?\d+([.,]\d+)?$', '" nu este un numar',
                CASE WHEN (c->>'negativ')::boolean THEN '^$' ELSE '^-' END, '" este sub zero',
                '[.,]\d{' || vzec + 1 || ',}$',
                CASE WHEN vzec = 0 THEN '" nu este un numar intreg'
                     ELSE '" are mai mult de ' || vzec || ' zecimale (suma se scrie fara separator de mii)' END,
                '" depaseste ' || vmax, vrau[cardinality(vrau)]);
        END IF;
        IF c ? 'blocheaza' THEN
            vblocari := vblocari || format('SELECT DISTINCT %s, %s FROM pg_temp.%I WHERE %I IS NOT NULL',
                                           ('x' || encode(convert_to(c->>'blocheaza', 'SQL_ASCII'), 'hex'))::bit(32)::integer,
                                           CASE WHEN vt = vnume THEN format('hashtext(%I) & 255', vnume)
                                                ELSE format('(%I %% 1024)::integer', vnume) END,
                                           ptabela, vnume);
        END IF;
        vcampuri := vcampuri || format(', o_import_camp(c, %s) AS %I', (c->>'nr')::integer, vt);

        -- Where the value must be found, or not yet; once per file. A value
        -- that must be found in a small list (classes, groups, places: at
        -- most 32 pages on disk now) is looked up in the one pass of the
        -- line checks above, in the list hashed once: a scan of the lines
        -- for each list cost more than the lookups.
        vref := coalesce(c->>'exista', c->>'nou');
        vmic := c ? 'exista' AND pg_relation_size(split_part(vref, '.', 1)::regclass) <= 32 * 8192;
        IF vmic THEN
            vrau := vrau || format('i.%I IS NOT NULL AND i.%I NOT IN (SELECT r.%I FROM %I r WHERE r.%I IS NOT NULL)',
                                   vnume, vnume, split_part(vref, '.', 2), split_part(vref, '.', 1),
                                   split_part(vref, '.', 2));
            vsimple := vsimple || format('(%s, %s, %L || i.%I || %L)', vord + 6, vrau[cardinality(vrau)],
                                         coalesce(c->>'obiect' || ' ', vet || ' "'), vt,
                                         CASE WHEN c ? 'obiect' THEN '' ELSE '"' END || ' nu exista');
        ELSIF vref IS NOT NULL THEN
            vverif := vverif || format(
                'SELECT i.linie, %s, %L || i.%I || %L FROM pg_temp.%I i'
                ' WHERE i.%I IS NOT NULL AND %s EXISTS (SELECT 1 FROM %I r WHERE r.%I = i.%I)',
                vord + 6, coalesce(c->>'obiect' || ' ', vet || ' "'), vt,
                CASE WHEN c ? 'obiect' THEN '' ELSE '"' END || CASE WHEN c ? 'exista' THEN ' nu exista' ELSE ' exista deja' END,
                ptabela, vnume, CASE WHEN c ? 'exista' THEN 'NOT' ELSE '' END,
                split_part(vref, '.', 1), split_part(vref, '.', 2), vnume);
        END IF;
        IF (c->>'unic')::boolean THEN
            vverif := vverif || format(
                'SELECT i.linie, %s, %L || i.%I || %L FROM pg_temp.%I i'
                ' WHERE EXISTS (SELECT 1 FROM pg_temp.%I j WHERE j.%I = i.%I AND j.linie < i.linie)',
                vord + 7, coalesce(c->>'obiect', vet) || ' ', vt, ' apare de doua ori in fisier', ptabela, ptabela,
                vnume, vnume);
        END IF;
    END LOOP;

    -- The lines are numbered in the order they are read, which is the order
    -- they were written: the callers' work table is a temporary one, which
    -- the server always scans from its first page, in this one session
    -- (sorting the row positions took a third of the parse). The lines are
    -- split in one pass; the few distinct days are read from the work table
    -- beforehand, so that the split lines are not kept aside to be read
    -- twice.
    EXECUTE format('CREATE TEMP TABLE %I ON COMMIT DROP AS'
                   ' %s SELECT f.*%s FROM (SELECT r.linie%s FROM (SELECT (row_number() OVER () + 1)::integer AS linie,'
                   ' string_to_array(rand, E''\t'') AS c, rand FROM %I OFFSET 0) r'
                   ' WHERE btrim(r.rand, E'' \t\r'') <> '''') f%s',
                   ptabela, CASE WHEN vzile <> '' THEN 'WITH ' || substr(vzile, 3) END, vvalori, vcampuri, plucru, vjoin);
    -- The statistics only steer the plans of the checks and writes (how many
    -- lines, notes, assets): a sample of a few thousand lines tells them
    -- (default_statistics_target of the function), in a fifth of the time.
    EXECUTE format('ANALYZE pg_temp.%I (%s)', ptabela, vanaliza);

    IF cardinality(vblocari) > 0 THEN
        FOR vclasa, vgrupa IN EXECUTE format('SELECT DISTINCT k, g FROM (%s) b (k, g) ORDER BY 1, 2',
                                             array_to_string(vblocari, ' UNION ALL ')) LOOP
            PERFORM pg_advisory_xact_lock(vclasa, vgrupa);
        END LOOP;
    END IF;

    -- The checks of a line alone, in one pass over the lines: a line is
    -- looked at closer only when one of them fails.
    IF cardinality(vsimple) > 0 THEN
        vverif := vverif || format(
            'SELECT i.linie, v.ord, v.motiv FROM pg_temp.%I i CROSS JOIN LATERAL (VALUES %s) v (ord, rau, motiv)'
            ' WHERE ((%s)) AND v.rau',
            ptabela, array_to_string(vsimple, ', '), array_to_string(vrau, ') OR ('));
    END IF;
    IF pverificari IS NOT NULL THEN
        vverif := vverif || pverificari;
    END IF;
    EXECUTE format('SELECT linie, motiv FROM (%s) x (linie, ord, motiv) ORDER BY linie, ord LIMIT 1',
                   array_to_string(vverif, ' UNION ALL '))
       INTO vlinie, vmotiv;
    IF vlinie IS NOT NULL THEN
        RAISE EXCEPTION 'Linia %: %', vlinie, vmotiv;
    END IF;
END;
$$;

-- Transfers: file tmpimporttransfer, one line per moved asset, fields
-- separated by tabs (docs/imports.md): data_doc, nr_doc, nr_inv, then the
-- destination place of work, person in charge, internal order, cost place
-- and work point (empty: unchanged), then the note's remark. Lines with the
-- same date and number make one note 'BT_Tav'; each line takes the asset's
-- current place as its source and, for an empty field, as its destination;
-- the lines move the assets (o_doc_bt_tav_loc above).
-- All or nothing: the first bad line raises "Linia N: <reason>" (N counts
-- the file's lines, the heading being line 1).
CREATE FUNCTION o_import_transfer_tavur(pemitent text) RETURNS boolean
LANGUAGE plpgsql SET jit = off SET work_mem = '64MB' AS $$
DECLARE
    vpunct  varchar(50);
    vnr     integer;
BEGIN
    -- Another operator importing a note of the same day and number is
    -- waited for, so that the check below sees it (the notes' class 'KVBN').
    PERFORM o_import_linii(pemitent, 'tmpimporttransfer', 'o_imp_transfer', $c$[
        {"nr": 1, "nume": "data_doc", "eticheta": "data documentului", "coloana": "doc.data_doc", "obligatoriu": true},
        {"nr": 2, "nume": "nr_doc", "eticheta": "numarul documentului", "coloana": "doc.nr_doc", "obligatoriu": true,
         "cheie": true, "blocheaza": "KVBN"},
        {"nr": 3, "nume": "nr_inv", "eticheta": "numarul de inventar", "coloana": "doc_bt_tav.nr_inv",
         "obligatoriu": true, "exista": "tavur.nr_inv", "obiect": "mijlocul fix", "unic": true, "blocheaza": "KVBT"},
        {"nr": 4, "nume": "cod_locm_dest", "eticheta": "locul de munca", "coloana": "doc_bt_tav.cod_locm_dest",
         "exista": "locm.cod_locm"},
        {"nr": 5, "nume": "respons_tav_dest", "eticheta": "responsabilul", "coloana": "doc_bt_tav.respons_tav_dest",
         "exista": "respons_tav.respons_tav"},
        {"nr": 6, "nume": "com_int_dest", "eticheta": "comanda interna", "coloana": "doc_bt_tav.com_int_dest",
         "exista": "com_int.com_int"},
        {"nr": 7, "nume": "loc_chelt_postcalc_dest", "eticheta": "locul de cheltuiala",
         "coloana": "doc_bt_tav.loc_chelt_postcalc_dest", "exista": "loc.loc"},
        {"nr": 8, "nume": "eu_punct_lucru_dest", "eticheta": "punctul de lucru", "coloana": "doc_bt_tav.eu_punct_lucru_dest",
         "exista": "eu_punct_lucru.eu_punct_lucru"},
        {"nr": 9, "nume": "obs_txt", "eticheta": "observatiile", "coloana": "doc.obs_txt", "plural": true}
    ]$c$, $v$
        SELECT i.linie, 35, 'mijlocul fix ' || i.t_nr_inv || ' a iesit din evidenta'
          FROM pg_temp.o_imp_transfer i JOIN tavur t ON t.nr_inv = i.nr_inv WHERE t.data_doc_ies IS NOT NULL
        UNION ALL
        SELECT linie, 38, 'nu este completata nicio destinatie'
          FROM pg_temp.o_imp_transfer
         WHERE coalesce(cod_locm_dest, respons_tav_dest, com_int_dest, loc_chelt_postcalc_dest,
                        eu_punct_lucru_dest) IS NULL
        UNION ALL
        SELECT i.linie, 95, 'bonul de transfer ' || i.nr_doc || ' din ' || to_char(i.data_doc, 'DD.MM.YYYY')
                            || ' exista deja'
          FROM pg_temp.o_imp_transfer i
         WHERE EXISTS (SELECT 1 FROM doc d
                        WHERE d.data_doc = i.data_doc AND d.tip_doc = 'BT_Tav' AND d.nr_doc = i.nr_doc)
    $v$);
    SELECT e.eu_punct_lucru INTO vpunct FROM emitent e WHERE e.emitent = pemitent;

    -- The notes: the operator's work point, else the first asset's; the
    -- first remark given. The lines grouped by note in one unsorted pass:
    -- the least (line number, asset) pair is the note's first line, the
    -- least (line number as ten digits, remark) pair its first remark; only
    -- the first line's asset is read.
    INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, obs_txt, emitent, operator)
    SELECT n.data_doc, 'BT_Tav', n.nr_doc, coalesce(vpunct, t.eu_punct_lucru, ''), n.obs[2], pemitent, pemitent
      FROM (SELECT data_doc, nr_doc, min(ARRAY[linie::numeric, nr_inv]) AS prima,
                   min(ARRAY[to_char(linie, 'FM0000000000') COLLATE "C", obs_txt])
                       FILTER (WHERE obs_txt IS NOT NULL) AS obs
              FROM o_imp_transfer
             GROUP BY data_doc, nr_doc) n
      JOIN tavur t ON t.nr_inv = n.prima[2];

    INSERT INTO doc_bt_tav (data_doc, tip_doc, nr_doc, nr_inv,
                            cod_locm_sursa, cod_locm_dest, respons_tav_sursa, respons_tav_dest,
                            com_int_sursa, com_int_dest, loc_chelt_postcalc_sursa, loc_chelt_postcalc_dest,
                            eu_punct_lucru_sursa, eu_punct_lucru_dest)
    SELECT i.data_doc, 'BT_Tav', i.nr_doc, i.nr_inv,
           t.cod_locm, coalesce(i.cod_locm_dest, t.cod_locm),
           t.respons_tav, coalesce(i.respons_tav_dest, t.respons_tav),
           t.com_int, coalesce(i.com_int_dest, t.com_int),
           t.loc_chelt_postcalc, coalesce(i.loc_chelt_postcalc_dest, t.loc_chelt_postcalc),
           t.eu_punct_lucru, coalesce(i.eu_punct_lucru_dest, t.eu_punct_lucru)
      FROM o_imp_transfer i JOIN tavur t ON t.nr_inv = i.nr_inv;
    -- (in no particular order: every reader of the lines sorts them, and
    -- sorting 100,000 lines by their number first cost a tenth of a second)
    GET DIAGNOSTICS vnr = ROW_COUNT;
    -- The assets move with their lines (o_doc_bt_tav_loc), as for a note
    -- typed on the screen.

    DROP TABLE pg_temp.o_imp_transfer;
    RETURN vnr > 0;
END;
$$;

-- Entries: file tmpimportintrari, one new asset per line (docs/imports.md):
-- nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni (empty:
-- the class's life), val_initiala, data_doc_intr (empty: commissioning
-- day), tip_doc_intr, nr_doc_intr, stare_tav, sursa_tav, tara, cod_locm,
-- respons_tav, eu_punct_lucru, tip_amo, obs. The depreciation accounts come
-- from the asset group; both lives and methods are the same. All or
-- nothing, as the transfers. Without JIT: the line checks are one large
-- query over the lines, whose compilation cost more than a file of 100,000
-- lines takes to check. The assets are written in no particular
-- order (no column takes its value from the order of writing): sorting the
-- checked lines by number first spilled to disk and took a tenth of a
-- second of 100,000 lines.
CREATE FUNCTION o_import_intrari_tavur(pemitent text) RETURNS boolean
LANGUAGE plpgsql SET jit = off AS $$
DECLARE
    vnr    integer;
BEGIN
    PERFORM o_import_linii(pemitent, 'tmpimportintrari', 'o_imp_intrari', $c$[
        {"nr": 1, "nume": "nr_inv", "eticheta": "numarul de inventar", "coloana": "tavur.nr_inv", "obligatoriu": true,
         "nou": "tavur.nr_inv", "obiect": "mijlocul fix", "unic": true, "blocheaza": "KVBT"},
        {"nr": 2, "nume": "den_tav", "eticheta": "denumirea", "coloana": "tavur.den_tav", "obligatoriu": true},
        {"nr": 3, "nume": "cod_clas", "eticheta": "codul de clasificare", "coloana": "tavur.cod_clas", "obligatoriu": true,
         "exista": "cod_clas.cod_clas", "cheie": true},
        {"nr": 4, "nume": "gr_tav", "eticheta": "grupa", "coloana": "tavur.gr_tav", "obligatoriu": true,
         "exista": "gr_tav.gr_tav", "cheie": true},
        {"nr": 5, "nume": "data_pf", "eticheta": "data punerii in functiune", "coloana": "tavur.data_punere_funct",
         "obligatoriu": true},
        {"nr": 6, "nume": "dn", "eticheta": "durata normala in luni", "coloana": "tavur.dn_in_luni", "maxim": 9999},
        {"nr": 7, "nume": "val", "eticheta": "valoarea initiala", "coloana": "tavur.val_initiala"},
        {"nr": 8, "nume": "data_intr", "eticheta": "data intrarii", "coloana": "tavur.data_doc_intr"},
        {"nr": 9, "nume": "tip_doc_intr", "eticheta": "tipul documentului de intrare", "coloana": "tavur.tip_doc_intr"},
        {"nr": 10, "nume": "nr_doc_intr", "eticheta": "numarul documentului de intrare", "coloana": "tavur.nr_doc_intr"},
        {"nr": 11, "nume": "stare_tav", "eticheta": "starea", "coloana": "tavur.stare_tav", "obligatoriu": true,
         "exista": "stare_tav.stare_tav"},
        {"nr": 12, "nume": "sursa_tav", "eticheta": "sursa", "coloana": "tavur.sursa_tav", "obligatoriu": true,
         "exista": "sursa_tav.sursa_tav"},
        {"nr": 13, "nume": "tara", "eticheta": "tara", "coloana": "tavur.tara", "obligatoriu": true},
        {"nr": 14, "nume": "cod_locm", "eticheta": "locul de munca", "coloana": "tavur.cod_locm", "exista": "locm.cod_locm"},
        {"nr": 15, "nume": "respons_tav", "eticheta": "responsabilul", "coloana": "tavur.respons_tav",
         "exista": "respons_tav.respons_tav"},
        {"nr": 16, "nume": "eu_punct_lucru", "eticheta": "punctul de lucru", "coloana": "tavur.eu_punct_lucru",
         "exista": "eu_punct_lucru.eu_punct_lucru"},
        {"nr": 17, "nume": "tip_amo", "eticheta": "metoda de amortizare", "coloana": "tavur.tip_amo",
         "exista": "tip_amo.tip_amo"},
        {"nr": 18, "nume": "obs", "eticheta": "observatiile", "coloana": "tavur.obs", "plural": true}
    ]$c$);

    INSERT INTO tavur (nr_inv, den_tav, cod_clas, gr_tav, data_punere_funct, dn_in_luni, dn_fiscala_in_luni,
                       tip_amo, tip_amo_fiscala, data_sf_amortizare, data_sf_amortizare_fiscala, val_initiala,
                       data_doc_intr, tip_doc_intr, nr_doc_intr, stare_tav, sursa_tav, tara, cod_locm,
                       respons_tav, eu_punct_lucru, conts_db_tav, conta_db_tav, conts_db_amo, conta_db_amo,
                       conts_cr_amo, conta_cr_amo, obs, operator)
    SELECT i.nr_inv, i.den_tav, i.cod_clas, i.gr_tav, i.data_pf, coalesce(i.dn, k.dn_in_luni),
           coalesce(i.dn, k.dn_in_luni), i.tip_amo, i.tip_amo,
           (i.data_pf + make_interval(months => coalesce(i.dn, k.dn_in_luni)))::date,
           (i.data_pf + make_interval(months => coalesce(i.dn, k.dn_in_luni)))::date,
           i.val, coalesce(i.data_intr, i.data_pf), i.tip_doc_intr, i.nr_doc_intr, i.stare_tav, i.sursa_tav,
           i.tara, i.cod_locm, i.respons_tav, i.eu_punct_lucru, g.conts_db_tav, g.conta_db_tav,
           g.conts_db_amo, g.conta_db_amo, g.conts_cr_amo, g.conta_cr_amo, i.obs, pemitent
      FROM o_imp_intrari i
      JOIN cod_clas k ON k.cod_clas = i.cod_clas
      JOIN gr_tav g ON g.gr_tav = i.gr_tav;
    GET DIAGNOSTICS vnr = ROW_COUNT;

    DROP TABLE pg_temp.o_imp_intrari;
    RETURN vnr > 0;
END;
$$;

-- Exits: file tmpimporttavies, one asset per line (docs/imports.md): nr_inv,
-- data_doc_ies, tip_doc_ies, nr_doc_ies, tip_ies_tav. An exit before
-- months already depreciated is refused (o_tavur_iesire_refuz). mesaj counts the
-- assets taken out; an asset already out with the same exit document is
-- left as it is, so a file imported twice changes nothing the second time
-- (mesaj null). All or nothing, as the transfers.
CREATE FUNCTION o_import_tavur_iesiri(pemitent text, OUT mesaj text)
LANGUAGE plpgsql AS $$
DECLARE
    vnr    integer;
BEGIN
    -- A depreciation run computing now is waited for, and a run started
    -- now waits for this import: whichever commits second sees the other.
    LOCK TABLE data_amo IN ROW SHARE MODE;
    PERFORM o_import_linii(pemitent, 'tmpimporttavies', 'o_imp_iesiri', $c$[
        {"nr": 1, "nume": "nr_inv", "eticheta": "numarul de inventar", "coloana": "tavur.nr_inv", "obligatoriu": true,
         "exista": "tavur.nr_inv", "obiect": "mijlocul fix", "unic": true, "blocheaza": "KVBT"},
        {"nr": 2, "nume": "data_ies", "eticheta": "data iesirii", "coloana": "tavur.data_doc_ies", "obligatoriu": true},
        {"nr": 3, "nume": "tip_doc_ies", "eticheta": "tipul documentului de iesire", "coloana": "tavur.tip_doc_ies"},
        {"nr": 4, "nume": "nr_doc_ies", "eticheta": "numarul documentului de iesire", "coloana": "tavur.nr_doc_ies"},
        {"nr": 5, "nume": "tip_ies_tav", "eticheta": "tipul de iesire", "coloana": "tavur.tip_ies_tav",
         "exista": "tip_ies_tav.tip_ies_tav"}
    ]$c$, $v$
        SELECT i.linie, 25, 'data iesirii este inainte de punerea in functiune ('
                            || to_char(t.data_punere_funct, 'DD.MM.YYYY') || ')'
          FROM pg_temp.o_imp_iesiri i JOIN tavur t ON t.nr_inv = i.nr_inv WHERE i.data_ies < t.data_punere_funct
        UNION ALL
        SELECT i.linie, 26, 'mijlocul fix ' || i.t_nr_inv || ' a iesit deja la ' || to_char(t.data_doc_ies, 'DD.MM.YYYY')
          FROM pg_temp.o_imp_iesiri i JOIN tavur t ON t.nr_inv = i.nr_inv
         WHERE t.data_doc_ies IS NOT NULL
           AND (t.data_doc_ies, coalesce(t.tip_doc_ies, ''), coalesce(t.nr_doc_ies, ''))
               IS DISTINCT FROM (i.data_ies, coalesce(i.tip_doc_ies, ''), coalesce(i.nr_doc_ies, ''))
        UNION ALL
        SELECT i.linie, 60, r.motiv
          FROM pg_temp.o_imp_iesiri i JOIN tavur t ON t.nr_inv = i.nr_inv
         CROSS JOIN LATERAL (SELECT o_tavur_iesire_refuz(i.nr_inv, i.data_ies) AS motiv) r
         WHERE t.data_doc_ies IS NULL AND i.data_ies IS NOT NULL AND r.motiv IS NOT NULL
    $v$);

    UPDATE tavur t
       SET data_doc_ies = i.data_ies,
           tip_doc_ies  = i.tip_doc_ies,
           nr_doc_ies   = i.nr_doc_ies,
           tip_ies_tav  = coalesce(i.tip_ies_tav, t.tip_ies_tav)
      FROM o_imp_iesiri i
     WHERE t.nr_inv = i.nr_inv
       AND t.data_doc_ies IS NULL;
    GET DIAGNOSTICS vnr = ROW_COUNT;

    DROP TABLE pg_temp.o_imp_iesiri;
    mesaj := CASE WHEN vnr > 0 THEN 'S-au scos din evidenta ' || vnr || ' mijloace fixe.' END;
END;
$$;

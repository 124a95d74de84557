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
-- deleting it deletes them.
ALTER TABLE doc_bt_tav
    ADD CONSTRAINT doc_bt_tav_doc_fk FOREIGN KEY (data_doc, tip_doc, nr_doc)
        REFERENCES doc (data_doc, tip_doc, nr_doc) ON UPDATE CASCADE ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS doc_tip_doc_data_doc_idx ON doc (tip_doc, data_doc);

-- ---------------------------------------------------------------- the asset's place

-- The place an asset had before its first note, field by field: the
-- asset's fields when the first line that moves that field was written,
-- kept while such lines exist (loc_intrare: one bit per field, 1 cod_locm,
-- 2 respons_tav, 4 com_int, 8 loc_chelt_postcalc, 16 eu_punct_lucru). A
-- field no line moves is its own entry place: the card corrects it there.
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS loc_intrare smallint NOT NULL DEFAULT 0;
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS cod_locm_intrare varchar(10);
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS respons_tav_intrare varchar(100)
    REFERENCES respons_tav (respons_tav) ON UPDATE CASCADE ON DELETE SET NULL;
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS com_int_intrare varchar(25);
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS loc_chelt_postcalc_intrare varchar(25);
ALTER TABLE tavur ADD COLUMN IF NOT EXISTS eu_punct_lucru_intrare varchar(50);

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
-- One statement per writing statement (transition tables), and an asset
-- row is written only when one of its fields really changes. (Compiling
-- the statement to machine code would cost more than running it.)
CREATE FUNCTION o_doc_bt_tav_loc() RETURNS trigger
LANGUAGE plpgsql SET jit = off AS $$
DECLARE
    vvechi text := CASE WHEN TG_OP = 'INSERT' THEN '(SELECT * FROM doc_bt_tav WHERE false) x' ELSE 'rand_vechi' END;
    vnou   text := CASE WHEN TG_OP = 'DELETE' THEN '(SELECT * FROM doc_bt_tav WHERE false) x' ELSE 'rand_nou' END;
    vgrupa integer;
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
    EXECUTE format($q$
    WITH
    -- Which fields the changed lines move, old and new versions, per asset.
    atinse AS (
        SELECT nr_inv,
               bool_or(cod_locm_dest IS NOT NULL AND cod_locm_dest IS DISTINCT FROM cod_locm_sursa) AS m1,
               bool_or(respons_tav_dest IS NOT NULL AND respons_tav_dest IS DISTINCT FROM respons_tav_sursa) AS m2,
               bool_or(com_int_dest IS NOT NULL AND com_int_dest IS DISTINCT FROM com_int_sursa) AS m3,
               bool_or(loc_chelt_postcalc_dest IS NOT NULL
                       AND loc_chelt_postcalc_dest IS DISTINCT FROM loc_chelt_postcalc_sursa) AS m4,
               bool_or(eu_punct_lucru_dest IS NOT NULL AND eu_punct_lucru_dest IS DISTINCT FROM eu_punct_lucru_sursa) AS m5
          FROM (SELECT * FROM %1$s UNION ALL SELECT * FROM %2$s) r
         GROUP BY nr_inv
    ),
    -- Per field they move, the destination of the latest line left that
    -- moves it (null: none left); latest = the note's day, then the order of
    -- entry. The lines come sorted that way, once, and each field takes the
    -- first of its own (an aggregate keeps the order its rows come in).
    x AS (
        SELECT b.nr_inv, b.m1, b.m2, b.m3, b.m4, b.m5,
               (array_agg(b.cod_locm_dest) FILTER (WHERE b.m1 AND b.cod_locm_dest IS NOT NULL
                                              AND b.cod_locm_dest IS DISTINCT FROM b.cod_locm_sursa))[1] AS d1,
               (array_agg(b.respons_tav_dest) FILTER (WHERE b.m2 AND b.respons_tav_dest IS NOT NULL
                                              AND b.respons_tav_dest IS DISTINCT FROM b.respons_tav_sursa))[1] AS d2,
               (array_agg(b.com_int_dest) FILTER (WHERE b.m3 AND b.com_int_dest IS NOT NULL
                                              AND b.com_int_dest IS DISTINCT FROM b.com_int_sursa))[1] AS d3,
               (array_agg(b.loc_chelt_postcalc_dest) FILTER (WHERE b.m4 AND b.loc_chelt_postcalc_dest IS NOT NULL
                                              AND b.loc_chelt_postcalc_dest IS DISTINCT FROM b.loc_chelt_postcalc_sursa))[1] AS d4,
               (array_agg(b.eu_punct_lucru_dest) FILTER (WHERE b.m5 AND b.eu_punct_lucru_dest IS NOT NULL
                                              AND b.eu_punct_lucru_dest IS DISTINCT FROM b.eu_punct_lucru_sursa))[1] AS d5
          FROM (SELECT a.nr_inv, a.m1, a.m2, a.m3, a.m4, a.m5, l.*
                  FROM atinse a
                  LEFT JOIN (SELECT c.cod_locm_sursa, c.cod_locm_dest, c.respons_tav_sursa, c.respons_tav_dest,
                                    c.com_int_sursa, c.com_int_dest, c.loc_chelt_postcalc_sursa,
                                    c.loc_chelt_postcalc_dest, c.eu_punct_lucru_sursa, c.eu_punct_lucru_dest,
                                    c.nr_inv AS l_nr_inv, c.data_doc AS l_data_doc, d.doc_id AS l_doc_id
                               FROM doc_bt_tav c
                               JOIN doc d ON d.data_doc = c.data_doc AND d.tip_doc = c.tip_doc AND d.nr_doc = c.nr_doc) l
                         ON l.l_nr_inv = a.nr_inv
                 WHERE a.m1 OR a.m2 OR a.m3 OR a.m4 OR a.m5
                 ORDER BY a.nr_inv, l.l_data_doc DESC, l.l_doc_id DESC) b
         GROUP BY b.nr_inv, b.m1, b.m2, b.m3, b.m4, b.m5
    ),
    -- The entry place: kept for a field when its first moving line comes
    -- (the field as it was), let go when its last one goes.
    y AS (
        SELECT x.*,
               d1 IS NOT NULL AS r1, d2 IS NOT NULL AS r2, d3 IS NOT NULL AS r3, d4 IS NOT NULL AS r4,
               d5 IS NOT NULL AS r5,
               (CASE WHEN m1 AND d1 IS NOT NULL THEN 1 ELSE 0 END | CASE WHEN m2 AND d2 IS NOT NULL THEN 2 ELSE 0 END
                | CASE WHEN m3 AND d3 IS NOT NULL THEN 4 ELSE 0 END | CASE WHEN m4 AND d4 IS NOT NULL THEN 8 ELSE 0 END
                | CASE WHEN m5 AND d5 IS NOT NULL THEN 16 ELSE 0 END) AS pune,
               (CASE WHEN m1 AND d1 IS NULL THEN 1 ELSE 0 END | CASE WHEN m2 AND d2 IS NULL THEN 2 ELSE 0 END
                | CASE WHEN m3 AND d3 IS NULL THEN 4 ELSE 0 END | CASE WHEN m4 AND d4 IS NULL THEN 8 ELSE 0 END
                | CASE WHEN m5 AND d5 IS NULL THEN 16 ELSE 0 END) AS scoate
          FROM x
    )
    UPDATE tavur t
       SET cod_locm           = o_doc_bt_tav_camp(y.m1, y.r1, y.d1, t.loc_intrare & 1 <> 0, t.cod_locm_intrare, t.cod_locm),
           respons_tav        = o_doc_bt_tav_camp(y.m2, y.r2, y.d2, t.loc_intrare & 2 <> 0, t.respons_tav_intrare,
                                                  t.respons_tav),
           com_int            = o_doc_bt_tav_camp(y.m3, y.r3, y.d3, t.loc_intrare & 4 <> 0, t.com_int_intrare, t.com_int),
           loc_chelt_postcalc = o_doc_bt_tav_camp(y.m4, y.r4, y.d4, t.loc_intrare & 8 <> 0, t.loc_chelt_postcalc_intrare,
                                                  t.loc_chelt_postcalc),
           eu_punct_lucru     = o_doc_bt_tav_camp(y.m5, y.r5, y.d5, t.loc_intrare & 16 <> 0, t.eu_punct_lucru_intrare,
                                                  t.eu_punct_lucru),
           cod_locm_intrare           = CASE WHEN t.loc_intrare & 1 = 0 AND y.pune & 1 <> 0 THEN t.cod_locm
                                             ELSE t.cod_locm_intrare END,
           respons_tav_intrare        = CASE WHEN t.loc_intrare & 2 = 0 AND y.pune & 2 <> 0 THEN t.respons_tav
                                             ELSE t.respons_tav_intrare END,
           com_int_intrare            = CASE WHEN t.loc_intrare & 4 = 0 AND y.pune & 4 <> 0 THEN t.com_int
                                             ELSE t.com_int_intrare END,
           loc_chelt_postcalc_intrare = CASE WHEN t.loc_intrare & 8 = 0 AND y.pune & 8 <> 0 THEN t.loc_chelt_postcalc
                                             ELSE t.loc_chelt_postcalc_intrare END,
           eu_punct_lucru_intrare     = CASE WHEN t.loc_intrare & 16 = 0 AND y.pune & 16 <> 0 THEN t.eu_punct_lucru
                                             ELSE t.eu_punct_lucru_intrare END,
           loc_intrare        = (t.loc_intrare | y.pune) & ~y.scoate
      FROM y
     WHERE t.nr_inv = y.nr_inv
       AND (t.loc_intrare <> (t.loc_intrare | y.pune) & ~y.scoate
            OR (t.cod_locm, t.respons_tav, t.com_int, t.loc_chelt_postcalc, t.eu_punct_lucru)
               IS DISTINCT FROM (
                   o_doc_bt_tav_camp(y.m1, y.r1, y.d1, t.loc_intrare & 1 <> 0, t.cod_locm_intrare, t.cod_locm),
                   o_doc_bt_tav_camp(y.m2, y.r2, y.d2, t.loc_intrare & 2 <> 0, t.respons_tav_intrare, t.respons_tav),
                   o_doc_bt_tav_camp(y.m3, y.r3, y.d3, t.loc_intrare & 4 <> 0, t.com_int_intrare, t.com_int),
                   o_doc_bt_tav_camp(y.m4, y.r4, y.d4, t.loc_intrare & 8 <> 0, t.loc_chelt_postcalc_intrare,
                                     t.loc_chelt_postcalc),
                   o_doc_bt_tav_camp(y.m5, y.r5, y.d5, t.loc_intrare & 16 <> 0, t.eu_punct_lucru_intrare,
                                     t.eu_punct_lucru)))
    $q$, vvechi, vnou);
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

-- An amount of an import file (point or comma as the decimal separator);
-- null when the text is not a number.
CREATE FUNCTION o_import_text_numar(ptext text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN btrim(ptext) ~ '^-?\d{1,16}([.,]\d{1,6})?$'
                THEN replace(btrim(ptext), ',', '.')::numeric END
$$;

-- The text of a field, trimmed; null for an empty or missing field.
CREATE FUNCTION o_import_camp(pcampuri text[], pi integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(btrim(pcampuri[pi], E' \r'), '')
$$;

-- An inventory number of an import file (digits only); null otherwise.
CREATE FUNCTION o_import_text_nr_inv(ptext text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN ptext ~ '^\d{1,19}$' THEN ptext::numeric(19,0) END
$$;

-- The start of every import: the operator is required, and the parsed
-- lines of an earlier import in this transaction are dropped.
CREATE FUNCTION o_import_incepe(pemitent text, ptabela text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF coalesce(btrim(pemitent), '') = '' THEN
        RAISE EXCEPTION 'Operatorul importului nu este completat.';
    END IF;
    IF to_regclass('pg_temp.' || quote_ident(ptabela)) IS NOT NULL THEN
        EXECUTE format('DROP TABLE pg_temp.%I', ptabela);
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
    vlinie  integer;
    vmotiv  text;
    vpunct  varchar(50);
    vnr     integer;
BEGIN
    PERFORM o_import_incepe(pemitent, 'o_imp_transfer');
    SELECT e.eu_punct_lucru INTO vpunct FROM emitent e WHERE e.emitent = pemitent;
    -- A file holds few distinct days: each is read once. The lines are
    -- numbered in the order they are read, which is the order they were
    -- written: the callers' work table is a temporary one, which the server
    -- always scans from its first page, in this one session (sorting the
    -- row positions took a third of this statement).
    CREATE TEMP TABLE o_imp_transfer ON COMMIT DROP AS
    WITH f AS (
        SELECT (row_number() OVER () + 1)::integer AS linie,
               o_import_camp(c, 1) AS t_data_doc,
               o_import_camp(c, 2) AS nr_doc,
               o_import_camp(c, 3) AS t_nr_inv,
               o_import_camp(c, 4) AS cod_locm_dest,
               o_import_camp(c, 5) AS respons_tav_dest,
               o_import_camp(c, 6) AS com_int_dest,
               o_import_camp(c, 7) AS loc_chelt_postcalc_dest,
               o_import_camp(c, 8) AS eu_punct_lucru_dest,
               o_import_camp(c, 9) AS obs_txt
          FROM (SELECT string_to_array(rand, E'\t') AS c FROM tmpimporttransfer OFFSET 0) r
    ),
    zile AS (
        SELECT z.t_data_doc, o_import_text_data(z.t_data_doc) AS data_doc
          FROM (SELECT DISTINCT t_data_doc FROM f) z
    )
    SELECT f.*, zile.data_doc, o_import_text_nr_inv(f.t_nr_inv) AS nr_inv
      FROM f LEFT JOIN zile ON zile.t_data_doc = f.t_data_doc;
    -- The columns the checks and the writes join, group or sort on.
    ANALYZE o_imp_transfer (linie, nr_inv, data_doc, nr_doc);

    SELECT x.linie, x.motiv INTO vlinie, vmotiv
      FROM (
        SELECT linie, 1 AS ord, 'data documentului "' || coalesce(t_data_doc, '') || '" nu este o data (zz.ll.aaaa)' AS motiv
          FROM o_imp_transfer WHERE data_doc IS NULL
        UNION ALL
        SELECT linie, 2, 'numarul documentului lipseste sau are peste 15 caractere'
          FROM o_imp_transfer WHERE nr_doc IS NULL OR length(nr_doc) > 15
        UNION ALL
        SELECT linie, 3, 'numarul de inventar "' || coalesce(t_nr_inv, '') || '" nu este un numar'
          FROM o_imp_transfer WHERE nr_inv IS NULL
        UNION ALL
        SELECT i.linie, 4, 'mijlocul fix ' || i.t_nr_inv || ' nu exista'
          FROM o_imp_transfer i WHERE i.nr_inv IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM tavur t WHERE t.nr_inv = i.nr_inv)
        UNION ALL
        SELECT i.linie, 5, 'mijlocul fix ' || i.t_nr_inv || ' a iesit din evidenta'
          FROM o_imp_transfer i JOIN tavur t ON t.nr_inv = i.nr_inv WHERE t.data_doc_ies IS NOT NULL
        UNION ALL
        SELECT linie, 6, 'nu este completata nicio destinatie'
          FROM o_imp_transfer
         WHERE coalesce(cod_locm_dest, respons_tav_dest, com_int_dest, loc_chelt_postcalc_dest,
                        eu_punct_lucru_dest) IS NULL
        UNION ALL
        SELECT i.linie, 7, 'locul de munca "' || i.cod_locm_dest || '" nu exista'
          FROM o_imp_transfer i WHERE i.cod_locm_dest IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM locm l WHERE l.cod_locm = i.cod_locm_dest)
        UNION ALL
        SELECT i.linie, 8, 'responsabilul "' || i.respons_tav_dest || '" nu exista'
          FROM o_imp_transfer i WHERE i.respons_tav_dest IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM respons_tav r WHERE r.respons_tav = i.respons_tav_dest)
        UNION ALL
        SELECT i.linie, 9, 'comanda interna "' || i.com_int_dest || '" nu exista'
          FROM o_imp_transfer i WHERE i.com_int_dest IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM com_int c WHERE c.com_int = i.com_int_dest)
        UNION ALL
        SELECT i.linie, 10, 'locul de cheltuiala "' || i.loc_chelt_postcalc_dest || '" nu exista'
          FROM o_imp_transfer i WHERE i.loc_chelt_postcalc_dest IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM loc l WHERE l.loc = i.loc_chelt_postcalc_dest)
        UNION ALL
        SELECT i.linie, 11, 'punctul de lucru "' || i.eu_punct_lucru_dest || '" nu exista'
          FROM o_imp_transfer i WHERE i.eu_punct_lucru_dest IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM eu_punct_lucru p WHERE p.eu_punct_lucru = i.eu_punct_lucru_dest)
        UNION ALL
        SELECT i.linie, 12, 'mijlocul fix ' || i.t_nr_inv || ' apare de doua ori in fisier'
          FROM o_imp_transfer i
         WHERE EXISTS (SELECT 1 FROM o_imp_transfer j WHERE j.nr_inv = i.nr_inv AND j.linie < i.linie)
        UNION ALL
        SELECT i.linie, 13, 'bonul de transfer ' || i.nr_doc || ' din ' || to_char(i.data_doc, 'DD.MM.YYYY')
                            || ' exista deja'
          FROM o_imp_transfer i
         WHERE EXISTS (SELECT 1 FROM doc d
                        WHERE d.data_doc = i.data_doc AND d.tip_doc = 'BT_Tav' AND d.nr_doc = i.nr_doc)
        UNION ALL
        SELECT linie, 14, 'observatiile au peste 200 de caractere'
          FROM o_imp_transfer WHERE length(obs_txt) > 200
      ) x
     ORDER BY x.linie, x.ord
     LIMIT 1;
    IF vlinie IS NOT NULL THEN
        RAISE EXCEPTION 'Linia %: %', vlinie, vmotiv;
    END IF;

    -- The notes: the operator's work point, else the first asset's; the
    -- first remark given. One pass over the lines, grouped by note.
    INSERT INTO doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, obs_txt, emitent, operator)
    SELECT n.data_doc, 'BT_Tav', n.nr_doc, coalesce(vpunct, n.punct_sursa, ''), n.obs_txt, pemitent, pemitent
      FROM (SELECT i.data_doc, i.nr_doc,
                   (array_agg(t.eu_punct_lucru ORDER BY i.linie))[1] AS punct_sursa,
                   (array_agg(i.obs_txt ORDER BY i.linie) FILTER (WHERE i.obs_txt IS NOT NULL))[1] AS obs_txt
              FROM o_imp_transfer i JOIN tavur t ON t.nr_inv = i.nr_inv
             GROUP BY i.data_doc, i.nr_doc) n;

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
      FROM o_imp_transfer i JOIN tavur t ON t.nr_inv = i.nr_inv
     ORDER BY i.linie;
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
-- nothing, as the transfers.
CREATE FUNCTION o_import_intrari_tavur(pemitent text) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    vlinie integer;
    vmotiv text;
    vnr    integer;
BEGIN
    PERFORM o_import_incepe(pemitent, 'o_imp_intrari');
    CREATE TEMP TABLE o_imp_intrari ON COMMIT DROP AS
    SELECT f.*,
           o_import_text_nr_inv(f.t_nr_inv) AS nr_inv,
           o_import_text_data(f.t_data_pf) AS data_pf,
           CASE WHEN f.t_dn ~ '^\d{1,4}$' THEN f.t_dn::integer END AS dn,
           o_import_text_numar(f.t_val) AS val,
           o_import_text_data(f.t_data_intr) AS data_intr
      FROM (SELECT (row_number() OVER (ORDER BY ctid) + 1)::integer AS linie,
                   o_import_camp(c, 1)  AS t_nr_inv,
                   o_import_camp(c, 2)  AS den_tav,
                   o_import_camp(c, 3)  AS cod_clas,
                   o_import_camp(c, 4)  AS gr_tav,
                   o_import_camp(c, 5)  AS t_data_pf,
                   o_import_camp(c, 6)  AS t_dn,
                   o_import_camp(c, 7)  AS t_val,
                   o_import_camp(c, 8)  AS t_data_intr,
                   o_import_camp(c, 9)  AS tip_doc_intr,
                   o_import_camp(c, 10) AS nr_doc_intr,
                   o_import_camp(c, 11) AS stare_tav,
                   o_import_camp(c, 12) AS sursa_tav,
                   o_import_camp(c, 13) AS tara,
                   o_import_camp(c, 14) AS cod_locm,
                   o_import_camp(c, 15) AS respons_tav,
                   o_import_camp(c, 16) AS eu_punct_lucru,
                   o_import_camp(c, 17) AS tip_amo,
                   o_import_camp(c, 18) AS obs
              FROM (SELECT ctid, string_to_array(rand, E'\t') AS c FROM tmpimportintrari OFFSET 0) r
            OFFSET 0) f;
    ANALYZE o_imp_intrari;

    SELECT x.linie, x.motiv INTO vlinie, vmotiv
      FROM (
        SELECT linie, 1 AS ord, 'numarul de inventar "' || coalesce(t_nr_inv, '') || '" nu este un numar' AS motiv
          FROM o_imp_intrari WHERE nr_inv IS NULL
        UNION ALL
        SELECT i.linie, 2, 'mijlocul fix ' || i.t_nr_inv || ' exista deja'
          FROM o_imp_intrari i WHERE EXISTS (SELECT 1 FROM tavur t WHERE t.nr_inv = i.nr_inv)
        UNION ALL
        SELECT i.linie, 3, 'mijlocul fix ' || i.t_nr_inv || ' apare de doua ori in fisier'
          FROM o_imp_intrari i
         WHERE EXISTS (SELECT 1 FROM o_imp_intrari j WHERE j.nr_inv = i.nr_inv AND j.linie < i.linie)
        UNION ALL
        SELECT linie, 4, 'denumirea lipseste sau are peste 140 de caractere'
          FROM o_imp_intrari WHERE den_tav IS NULL OR length(den_tav) > 140
        UNION ALL
        SELECT i.linie, 5, 'codul de clasificare "' || coalesce(i.cod_clas, '') || '" nu exista'
          FROM o_imp_intrari i WHERE NOT EXISTS (SELECT 1 FROM cod_clas k WHERE k.cod_clas = i.cod_clas)
        UNION ALL
        SELECT i.linie, 6, 'grupa "' || coalesce(i.gr_tav, '') || '" nu exista'
          FROM o_imp_intrari i WHERE NOT EXISTS (SELECT 1 FROM gr_tav g WHERE g.gr_tav = i.gr_tav)
        UNION ALL
        SELECT linie, 7, 'data punerii in functiune "' || coalesce(t_data_pf, '') || '" nu este o data (zz.ll.aaaa)'
          FROM o_imp_intrari WHERE data_pf IS NULL
        UNION ALL
        SELECT linie, 8, 'durata normala "' || t_dn || '" nu este un numar de luni'
          FROM o_imp_intrari WHERE t_dn IS NOT NULL AND dn IS NULL
        UNION ALL
        SELECT linie, 9, 'valoarea initiala "' || t_val || '" nu este un numar'
          FROM o_imp_intrari WHERE t_val IS NOT NULL AND val IS NULL
        UNION ALL
        SELECT linie, 10, 'data intrarii "' || t_data_intr || '" nu este o data (zz.ll.aaaa)'
          FROM o_imp_intrari WHERE t_data_intr IS NOT NULL AND data_intr IS NULL
        UNION ALL
        SELECT linie, 11, 'tipul sau numarul documentului de intrare este prea lung'
          FROM o_imp_intrari WHERE length(tip_doc_intr) > 7 OR length(nr_doc_intr) > 15
        UNION ALL
        SELECT i.linie, 12, 'starea "' || coalesce(i.stare_tav, '') || '" nu exista'
          FROM o_imp_intrari i WHERE NOT EXISTS (SELECT 1 FROM stare_tav s WHERE s.stare_tav = i.stare_tav)
        UNION ALL
        SELECT i.linie, 13, 'sursa "' || coalesce(i.sursa_tav, '') || '" nu exista'
          FROM o_imp_intrari i WHERE NOT EXISTS (SELECT 1 FROM sursa_tav s WHERE s.sursa_tav = i.sursa_tav)
        UNION ALL
        SELECT linie, 14, 'tara "' || coalesce(tara, '') || '" lipseste sau are peste 3 caractere'
          FROM o_imp_intrari WHERE tara IS NULL OR length(tara) > 3
        UNION ALL
        SELECT i.linie, 15, 'locul de munca "' || i.cod_locm || '" nu exista'
          FROM o_imp_intrari i WHERE i.cod_locm IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM locm l WHERE l.cod_locm = i.cod_locm)
        UNION ALL
        SELECT i.linie, 16, 'responsabilul "' || i.respons_tav || '" nu exista'
          FROM o_imp_intrari i WHERE i.respons_tav IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM respons_tav r WHERE r.respons_tav = i.respons_tav)
        UNION ALL
        SELECT i.linie, 17, 'punctul de lucru "' || i.eu_punct_lucru || '" nu exista'
          FROM o_imp_intrari i WHERE i.eu_punct_lucru IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM eu_punct_lucru p WHERE p.eu_punct_lucru = i.eu_punct_lucru)
        UNION ALL
        SELECT i.linie, 18, 'metoda de amortizare "' || i.tip_amo || '" nu exista'
          FROM o_imp_intrari i WHERE i.tip_amo IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM tip_amo a WHERE a.tip_amo = i.tip_amo)
        UNION ALL
        SELECT linie, 19, 'observatiile au peste 200 de caractere'
          FROM o_imp_intrari WHERE length(obs) > 200
      ) x
     ORDER BY x.linie, x.ord
     LIMIT 1;
    IF vlinie IS NOT NULL THEN
        RAISE EXCEPTION 'Linia %: %', vlinie, vmotiv;
    END IF;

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
      JOIN gr_tav g ON g.gr_tav = i.gr_tav
     ORDER BY i.linie;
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
    vlinie integer;
    vmotiv text;
    vnr    integer;
BEGIN
    PERFORM o_import_incepe(pemitent, 'o_imp_iesiri');
    CREATE TEMP TABLE o_imp_iesiri ON COMMIT DROP AS
    SELECT f.*,
           o_import_text_nr_inv(f.t_nr_inv) AS nr_inv,
           o_import_text_data(f.t_data_ies) AS data_ies
      FROM (SELECT (row_number() OVER (ORDER BY ctid) + 1)::integer AS linie,
                   o_import_camp(c, 1) AS t_nr_inv,
                   o_import_camp(c, 2) AS t_data_ies,
                   o_import_camp(c, 3) AS tip_doc_ies,
                   o_import_camp(c, 4) AS nr_doc_ies,
                   o_import_camp(c, 5) AS tip_ies_tav
              FROM (SELECT ctid, string_to_array(rand, E'\t') AS c FROM tmpimporttavies OFFSET 0) r
            OFFSET 0) f;
    ANALYZE o_imp_iesiri;

    SELECT x.linie, x.motiv INTO vlinie, vmotiv
      FROM (
        SELECT linie, 1 AS ord, 'numarul de inventar "' || coalesce(t_nr_inv, '') || '" nu este un numar' AS motiv
          FROM o_imp_iesiri WHERE nr_inv IS NULL
        UNION ALL
        SELECT i.linie, 2, 'mijlocul fix ' || i.t_nr_inv || ' nu exista'
          FROM o_imp_iesiri i WHERE i.nr_inv IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM tavur t WHERE t.nr_inv = i.nr_inv)
        UNION ALL
        SELECT i.linie, 3, 'mijlocul fix ' || i.t_nr_inv || ' apare de doua ori in fisier'
          FROM o_imp_iesiri i
         WHERE EXISTS (SELECT 1 FROM o_imp_iesiri j WHERE j.nr_inv = i.nr_inv AND j.linie < i.linie)
        UNION ALL
        SELECT linie, 4, 'data iesirii "' || coalesce(t_data_ies, '') || '" nu este o data (zz.ll.aaaa)'
          FROM o_imp_iesiri WHERE data_ies IS NULL
        UNION ALL
        SELECT i.linie, 5, 'data iesirii este inainte de punerea in functiune ('
                           || to_char(t.data_punere_funct, 'DD.MM.YYYY') || ')'
          FROM o_imp_iesiri i JOIN tavur t ON t.nr_inv = i.nr_inv WHERE i.data_ies < t.data_punere_funct
        UNION ALL
        SELECT i.linie, 6, 'mijlocul fix ' || i.t_nr_inv || ' a iesit deja la ' || to_char(t.data_doc_ies, 'DD.MM.YYYY')
          FROM o_imp_iesiri i JOIN tavur t ON t.nr_inv = i.nr_inv
         WHERE t.data_doc_ies IS NOT NULL
           AND (t.data_doc_ies, coalesce(t.tip_doc_ies, ''), coalesce(t.nr_doc_ies, ''))
               IS DISTINCT FROM (i.data_ies, coalesce(i.tip_doc_ies, ''), coalesce(i.nr_doc_ies, ''))
        UNION ALL
        SELECT linie, 7, 'tipul sau numarul documentului de iesire este prea lung'
          FROM o_imp_iesiri WHERE length(tip_doc_ies) > 7 OR length(nr_doc_ies) > 15
        UNION ALL
        SELECT i.linie, 8, 'tipul de iesire "' || i.tip_ies_tav || '" nu exista'
          FROM o_imp_iesiri i WHERE i.tip_ies_tav IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM tip_ies_tav s WHERE s.tip_ies_tav = i.tip_ies_tav)
        UNION ALL
        SELECT i.linie, 9, r.motiv
          FROM o_imp_iesiri i JOIN tavur t ON t.nr_inv = i.nr_inv
         CROSS JOIN LATERAL (SELECT o_tavur_iesire_refuz(i.nr_inv, i.data_ies) AS motiv) r
         WHERE t.data_doc_ies IS NULL AND i.data_ies IS NOT NULL AND r.motiv IS NOT NULL
      ) x
     ORDER BY x.linie, x.ord
     LIMIT 1;
    IF vlinie IS NOT NULL THEN
        RAISE EXCEPTION 'Linia %: %', vlinie, vmotiv;
    END IF;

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

-- The monthly depreciation run as it stood before the run was reworked
-- (amounts computed three times per asset, the asset's key checked row by
-- row by a declared foreign key), kept under another name so that the
-- depreciation benchmark times it beside today's o_mf_calc_amo on the same
-- data, and the tests compare the two runs' rows to the cent. Loaded only
-- into the benchmark's and the tests' copies, never into the databases.
CREATE OR REPLACE FUNCTION o_mf_calc_amo_inainte(pdata_amo timestamp, pemitent text)
RETURNS bigint
SET work_mem = '64MB'  -- a month of every asset, hashed and kept in memory
SET jit = off          -- compiling the expressions costs more than it saves here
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

    -- el holds each asset's month, computed once: what is left and the
    -- months come out of a subquery the planner keeps apart (OFFSET 0), so
    -- the amount functions get plain columns and inline without repeating
    -- a step. The insert writes el; the shares of the revalued additions
    -- read the same rows for those assets only, each share computed once
    -- (cota), so the insert returns nothing.
    WITH
    ad AS (
        SELECT nr_inv, sum(val_adaug) AS adaug
          FROM valad
         WHERE da_nu_calcul_amortizare AND data_adaug < vluna
         GROUP BY nr_inv
    ),
    el AS MATERIALIZED (
        SELECT e.*,
               o_mf_suma_amo(e.tip_amo, e.baza, e.ramas, e.luni_ramase, e.luna_viata) AS val_amortiz,
               o_mf_suma_amo(e.tip_amo_fiscala, e.baza, e.ramas_f, e.luni_ramase_f, e.luna_viata) AS val_fiscala_neplafonata,
               o_mf_suma_amo(NULL, e.baza, e.ramas_l, e.luni_ramase, e.luna_viata) AS val_amortiz_liniara
          FROM (SELECT nr_inv, tip_amo, tip_amo_fiscala, conts_db_amo, conta_db_amo, conts_cr_amo, conta_cr_amo,
                     plafon_f, baza,
                     baza - amortizat   AS ramas,
                     baza - amortizat_f AS ramas_f,
                     baza - amortizat_l AS ramas_l,
                     luni_ramase, luni_ramase_f, luna_viata
                FROM (
                  SELECT t.nr_inv,
                         t.tip_amo,
                         t.tip_amo_fiscala,
                         t.conts_db_amo, t.conta_db_amo, t.conts_cr_amo, t.conta_cr_amo,
                         t.val_amortizare_lunara_deductibila AS plafon_f,
                         -- (a part that is absent is not added: every numeric step
                         -- allocates, and as a rule an asset has no addition and no
                         -- row after the stored month)
                         CASE WHEN ad.adaug IS NULL THEN t.val_initiala ELSE t.val_initiala + ad.adaug END AS baza,
                         CASE WHEN n.nr_inv IS NULL THEN coalesce(b.val_amortiz, 0)
                              ELSE coalesce(b.val_amortiz, 0) + coalesce(n.val_amortiz, 0) END                 AS amortizat,
                         CASE WHEN n.nr_inv IS NULL THEN coalesce(b.val_amortiz_fiscala, 0)
                              ELSE coalesce(b.val_amortiz_fiscala, 0) + coalesce(n.val_amortiz_fiscala, 0) END AS amortizat_f,
                         CASE WHEN n.nr_inv IS NULL THEN coalesce(b.val_amortiz_liniara, 0)
                              ELSE coalesce(b.val_amortiz_liniara, 0) + coalesce(n.val_amortiz_liniara, 0) END AS amortizat_l,
                         o_mf_luna(t.data_sf_amortizare) - vidx + 1   AS luni_ramase,
                         coalesce(o_mf_luna(t.data_sf_amortizare_fiscala) - vidx + 1, 0) AS luni_ramase_f,
                         vidx - o_mf_luna(t.data_punere_funct)        AS luna_viata
                    FROM tavur t
                    -- what is done: the sums of tav_amo_total, read as two joins so
                    -- that the stored part is hashed and the register streams past it
                    LEFT JOIN tav_amo_total_baza b ON b.nr_inv = t.nr_inv
                    LEFT JOIN (SELECT nr_inv, sum(val_amortiz) AS val_amortiz, sum(val_amortiz_fiscala) AS val_amortiz_fiscala,
                                      sum(val_amortiz_liniara) AS val_amortiz_liniara
                                 FROM tav_amo
                                WHERE data_incep > o_tav_amo_total_luna()
                                GROUP BY nr_inv) n ON n.nr_inv = t.nr_inv
                    LEFT JOIN ad ON ad.nr_inv = t.nr_inv
                   WHERE t.stare_tav IN (SELECT s.stare_tav FROM stare_tav s WHERE s.da_nu_amortiz)
                     AND t.data_punere_funct < vluna
                     AND (t.data_doc_intr <= vsf OR (t.data_doc_intr IS NULL AND t.data_punere_funct <= vsf))
                     AND (t.data_doc_ies IS NULL OR t.data_doc_ies >= vluna)
                     AND t.val_initiala IS NOT NULL
                ) s
                OFFSET 0) e
         WHERE (e.luni_ramase >= 1 AND (e.ramas > 0 OR e.ramas_l > 0))
            OR (e.luni_ramase_f >= 1 AND e.ramas_f > 0)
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
    reev AS (
        SELECT r.nr_inv, r.data_adaug,
               sum(r.val_amortiz)         AS amortizat,
               sum(r.val_amortiz_fiscala) AS amortizat_f
          FROM valad_reev_amo r
         GROUP BY r.nr_inv, r.data_adaug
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
          LEFT JOIN reev ON reev.nr_inv = v.nr_inv AND reev.data_adaug = v.data_adaug
         WHERE v.da_nu_reevaluare AND v.da_nu_calcul_amortizare AND v.data_adaug < vluna
    )
    INSERT INTO valad_reev_amo (nr_inv, data_adaug, data_incep, val_amortiz, val_amortiz_fiscala)
    SELECT nr_inv, data_adaug, vluna, val_amortiz, val_amortiz_fiscala
      FROM cota
     WHERE val_amortiz <> 0 OR val_amortiz_fiscala <> 0;

    INSERT INTO data_amo (data_amo, data_timp_crt, emitent) VALUES (vluna, now(), pemitent);
    RETURN 0;
END;
$$;

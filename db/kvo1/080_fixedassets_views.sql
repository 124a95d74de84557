-- Fixed assets: the register views. They read the report period from the
-- one-row table data_list (data_incep .. data_sf) and pass once, grouped,
-- over the depreciation rows and the value additions.
--
-- Depreciation is counted by month: a row belongs to the period when its
-- month lies between the month of data_incep and the month of data_sf (so a
-- period ending on any day of a month takes that month whole). Entries,
-- additions and exits are counted by day, both ends of the period included.
-- An asset without data_doc_intr counts as entered on its commissioning date.

-- Places of work (locm) and cost-tracked objects (obiect_urm_chelt) belong
-- to the master data (065_nomenclature.sql); the views read den_locm and an
-- asset's cost-tracked object from them.

-- Each asset's depreciation on the three bases before the month pluna_incep
-- (*_inc) and from it to the month pluna_sf (*_per). When the asset's state
-- at the first day of pluna_incep's quarter, or of the next quarter, is
-- kept (tav_amo_total_trim: that day is not after the stored month) and
-- that reads fewer months, the only rows read are those between that day
-- and pluna_incep and those between the stored month and pluna_sf: a list
-- from a quarter's first month sums no row before it, one from another
-- month one month of rows. A side whose rows all fall on one date (as a
-- rule: one month) has at most one row per asset (the primary key): its
-- rows are joined as they are, not grouped first (grouping 100,000 assets
-- had cost more than the rest of the function).
-- Otherwise the rows are read on the shorter side of the period: either
-- those up to pluna_sf, or those from pluna_incep on, the months before it
-- being what is left of the asset's sums in tav_amo_total (as a rule the
-- period is recent: one month, or the months of the current year). In the
-- usual case no row lies after the period, and the rows after the month
-- stored in tav_amo_total_baza (as a rule the newest computed month) lie
-- within it: then the period's rows are read once, those up to the stored
-- month taken from the stored part, the others added to the period only,
-- and one join with the stored part gives the rest. The amounts are summed
-- as whole cents (numeric(18,2) times 100 is a whole number), which costs
-- less than a numeric sum and gives the same value, to the cent, with two
-- decimals. The sums of a single grouped pass stay in memory; the plan is
-- made with the period's own dates.
-- Given pnr_inv (some assets' numbers; NULL: every asset), only those assets'
-- rows are summed, through the key of tav_amo: a sheet of one asset costs
-- what a direct sum of its rows costs.
CREATE FUNCTION o_tavur_amo_sume(pluna_incep date, pluna_sf date, pnr_inv numeric[] DEFAULT NULL)
RETURNS TABLE (nr_inv numeric(19,0), amo_inc numeric, amo_per numeric, amo_f_inc numeric, amo_f_per numeric,
               amo_l_inc numeric, amo_l_per numeric)
LANGUAGE plpgsql STABLE
SET work_mem = '64MB'
SET jit = off
ROWS 100000
AS $$
DECLARE
    vprima  date;
    vultima date;
    vluna   date;
    vtrim   date;
    vi      text;
    vm      text;
BEGIN
    IF pnr_inv IS NOT NULL THEN
        RETURN QUERY
        SELECT a.nr_inv,
               sum((a.val_amortiz * 100)::bigint)         FILTER (WHERE a.data_incep <  pluna_incep) * 0.01,
               sum((a.val_amortiz * 100)::bigint)         FILTER (WHERE a.data_incep >= pluna_incep) * 0.01,
               sum((a.val_amortiz_fiscala * 100)::bigint) FILTER (WHERE a.data_incep <  pluna_incep) * 0.01,
               sum((a.val_amortiz_fiscala * 100)::bigint) FILTER (WHERE a.data_incep >= pluna_incep) * 0.01,
               sum((a.val_amortiz_liniara * 100)::bigint) FILTER (WHERE a.data_incep <  pluna_incep) * 0.01,
               sum((a.val_amortiz_liniara * 100)::bigint) FILTER (WHERE a.data_incep >= pluna_incep) * 0.01
          FROM tav_amo a
         WHERE a.nr_inv = ANY (pnr_inv) AND a.data_incep <= pluna_sf
         GROUP BY a.nr_inv;
        RETURN;
    END IF;
    SELECT min(a.data_incep), max(a.data_incep) INTO vprima, vultima FROM tav_amo a;
    IF vprima IS NULL THEN
        RETURN;
    END IF;
    SELECT l.luna INTO vluna FROM tav_amo_total_luna l;
    -- the first day of pluna_incep's quarter, or of the next one when that is nearer
    vtrim := make_date(date_part('year', pluna_incep)::integer,
                       (date_part('month', pluna_incep)::integer - 1) / 3 * 3 + 1, 1);
    IF (vtrim + interval '3 months')::date <= vluna
       AND (vtrim + interval '3 months')::date - pluna_incep < pluna_incep - vtrim THEN
        vtrim := (vtrim + interval '3 months')::date;
    END IF;
    IF vtrim <= vluna
       AND abs(pluna_incep - vtrim) + abs(pluna_sf - vluna) < least(vultima - pluna_incep, pluna_sf - vprima) THEN
        -- each side grouped by asset, unless its rows share one date
        SELECT CASE WHEN min(a.data_incep) = max(a.data_incep) THEN '' ELSE 'sum' END INTO vi
          FROM tav_amo a WHERE a.data_incep >= least(pluna_incep, vtrim) AND a.data_incep < greatest(pluna_incep, vtrim);
        SELECT CASE WHEN min(a.data_incep) = max(a.data_incep) THEN '' ELSE 'sum' END INTO vm
          FROM tav_amo a WHERE a.data_incep > least(pluna_sf, vluna) AND a.data_incep <= greatest(pluna_sf, vluna);
        RETURN QUERY EXECUTE format($q$
        -- before the period: the state at the quarter's first day and the
        -- rows from that day to the period, or less those from the period
        -- to that day (i); within it: the stored part less those, plus the
        -- rows after the stored month up to the period's end, or less those
        -- after the period's end up to the stored month (m: the sign
        -- multiplies the whole cents)
        WITH s AS (
            SELECT n.nr_inv, n.val_amortiz, n.val_amortiz_fiscala, n.val_amortiz_liniara
              FROM tav_amo_total_trim n WHERE n.data_trim = $4),
        i AS (
            SELECT a.nr_inv,
                   %1$s((a.val_amortiz * 100)::bigint)::numeric * CASE WHEN $4 <= $1 THEN 1 ELSE -1 END         AS a,
                   %1$s((a.val_amortiz_fiscala * 100)::bigint)::numeric * CASE WHEN $4 <= $1 THEN 1 ELSE -1 END AS f,
                   %1$s((a.val_amortiz_liniara * 100)::bigint)::numeric * CASE WHEN $4 <= $1 THEN 1 ELSE -1 END AS l
              FROM tav_amo a WHERE a.data_incep >= least($1, $4) AND a.data_incep < greatest($1, $4)
             %2$s),
        m AS (
            SELECT a.nr_inv,
                   %3$s(CASE WHEN a.data_incep > $3 THEN 1 ELSE -1 END * (a.val_amortiz * 100)::bigint)::numeric         AS a,
                   %3$s(CASE WHEN a.data_incep > $3 THEN 1 ELSE -1 END * (a.val_amortiz_fiscala * 100)::bigint)::numeric AS f,
                   %3$s(CASE WHEN a.data_incep > $3 THEN 1 ELSE -1 END * (a.val_amortiz_liniara * 100)::bigint)::numeric AS l
              FROM tav_amo a WHERE a.data_incep > least($2, $3) AND a.data_incep <= greatest($2, $3)
             %4$s)
        SELECT coalesce(t.nr_inv, s.nr_inv, i.nr_inv, m.nr_inv)::numeric(19,0),
               nullif(coalesce(s.val_amortiz, 0) + coalesce(i.a, 0) * 0.01, 0),
               nullif(coalesce(t.val_amortiz, 0) - coalesce(s.val_amortiz, 0)
                      + (coalesce(m.a, 0) - coalesce(i.a, 0)) * 0.01, 0),
               nullif(coalesce(s.val_amortiz_fiscala, 0) + coalesce(i.f, 0) * 0.01, 0),
               nullif(coalesce(t.val_amortiz_fiscala, 0) - coalesce(s.val_amortiz_fiscala, 0)
                      + (coalesce(m.f, 0) - coalesce(i.f, 0)) * 0.01, 0),
               nullif(coalesce(s.val_amortiz_liniara, 0) + coalesce(i.l, 0) * 0.01, 0),
               nullif(coalesce(t.val_amortiz_liniara, 0) - coalesce(s.val_amortiz_liniara, 0)
                      + (coalesce(m.l, 0) - coalesce(i.l, 0)) * 0.01, 0)
          FROM tav_amo_total_baza t
          FULL JOIN s ON s.nr_inv = t.nr_inv
          FULL JOIN i ON i.nr_inv = coalesce(t.nr_inv, s.nr_inv)
          FULL JOIN m ON m.nr_inv = coalesce(t.nr_inv, s.nr_inv, i.nr_inv)$q$,
            vi, CASE WHEN vi = '' THEN '' ELSE 'GROUP BY a.nr_inv' END,
            vm, CASE WHEN vm = '' THEN '' ELSE 'GROUP BY a.nr_inv' END)
        USING pluna_incep, pluna_sf, vluna, vtrim;
    ELSIF vultima - pluna_incep < pluna_sf - vprima AND vultima <= pluna_sf
       AND NOT EXISTS (SELECT 1 FROM tav_amo a WHERE a.data_incep > vluna AND a.data_incep < pluna_incep) THEN
        RETURN QUERY EXECUTE $q$
        -- the period's rows up to the stored month, and those after it
        WITH p AS (
            SELECT a.nr_inv,
                   sum((a.val_amortiz * 100)::bigint)         AS a,
                   sum((a.val_amortiz_fiscala * 100)::bigint) AS f,
                   sum((a.val_amortiz_liniara * 100)::bigint) AS l
              FROM tav_amo a WHERE a.data_incep BETWEEN $1 AND $3 GROUP BY a.nr_inv),
        n AS (
            SELECT a.nr_inv,
                   sum((a.val_amortiz * 100)::bigint)         AS a,
                   sum((a.val_amortiz_fiscala * 100)::bigint) AS f,
                   sum((a.val_amortiz_liniara * 100)::bigint) AS l
              FROM tav_amo a WHERE a.data_incep > $3 GROUP BY a.nr_inv)
        -- nothing before the period reads as none (NULL), as when the rows are summed
        SELECT coalesce(t.nr_inv, p.nr_inv, n.nr_inv)::numeric(19,0),
               nullif(coalesce(t.val_amortiz, 0) - coalesce(p.a, 0) * 0.01, 0),
               CASE WHEN p.a IS NULL THEN n.a WHEN n.a IS NULL THEN p.a ELSE p.a + n.a END * 0.01,
               nullif(coalesce(t.val_amortiz_fiscala, 0) - coalesce(p.f, 0) * 0.01, 0),
               CASE WHEN p.f IS NULL THEN n.f WHEN n.f IS NULL THEN p.f ELSE p.f + n.f END * 0.01,
               nullif(coalesce(t.val_amortiz_liniara, 0) - coalesce(p.l, 0) * 0.01, 0),
               CASE WHEN p.l IS NULL THEN n.l WHEN n.l IS NULL THEN p.l ELSE p.l + n.l END * 0.01
          FROM tav_amo_total_baza t
          FULL JOIN p ON p.nr_inv = t.nr_inv
          FULL JOIN n ON n.nr_inv = coalesce(t.nr_inv, p.nr_inv)$q$
        USING pluna_incep, pluna_sf, vluna;
    ELSIF vultima - pluna_incep < pluna_sf - vprima THEN
        RETURN QUERY EXECUTE $q$
        WITH p AS (
            SELECT a.nr_inv,
                   sum((a.val_amortiz * 100)::bigint) * 0.01         AS a,
                   sum((a.val_amortiz_fiscala * 100)::bigint) * 0.01 AS f,
                   sum((a.val_amortiz_liniara * 100)::bigint) * 0.01 AS l
              FROM tav_amo a WHERE a.data_incep BETWEEN $1 AND $2 GROUP BY a.nr_inv),
        -- rows after the period
        d AS (
            SELECT a.nr_inv,
                   sum((a.val_amortiz * 100)::bigint) * 0.01         AS a,
                   sum((a.val_amortiz_fiscala * 100)::bigint) * 0.01 AS f,
                   sum((a.val_amortiz_liniara * 100)::bigint) * 0.01 AS l
              FROM tav_amo a WHERE a.data_incep > $2 GROUP BY a.nr_inv)
        SELECT coalesce(t.nr_inv, p.nr_inv, d.nr_inv)::numeric(19,0),
               nullif(coalesce(t.val_amortiz, 0) - coalesce(p.a, 0) - coalesce(d.a, 0), 0), p.a,
               nullif(coalesce(t.val_amortiz_fiscala, 0) - coalesce(p.f, 0) - coalesce(d.f, 0), 0), p.f,
               nullif(coalesce(t.val_amortiz_liniara, 0) - coalesce(p.l, 0) - coalesce(d.l, 0), 0), p.l
          FROM tav_amo_total t
          FULL JOIN p ON p.nr_inv = t.nr_inv
          FULL JOIN d ON d.nr_inv = coalesce(t.nr_inv, p.nr_inv)$q$
        USING pluna_incep, pluna_sf;
    ELSE
        RETURN QUERY EXECUTE $q$
        SELECT a.nr_inv,
               sum((a.val_amortiz * 100)::bigint)         FILTER (WHERE a.data_incep <  $1) * 0.01,
               sum((a.val_amortiz * 100)::bigint)         FILTER (WHERE a.data_incep >= $1) * 0.01,
               sum((a.val_amortiz_fiscala * 100)::bigint) FILTER (WHERE a.data_incep <  $1) * 0.01,
               sum((a.val_amortiz_fiscala * 100)::bigint) FILTER (WHERE a.data_incep >= $1) * 0.01,
               sum((a.val_amortiz_liniara * 100)::bigint) FILTER (WHERE a.data_incep <  $1) * 0.01,
               sum((a.val_amortiz_liniara * 100)::bigint) FILTER (WHERE a.data_incep >= $1) * 0.01
          FROM tav_amo a
         WHERE a.data_incep <= $2
         GROUP BY a.nr_inv$q$
        USING pluna_incep, pluna_sf;
    END IF;
END
$$;

-- One row per asset entered by data_sf and not exited before data_incep:
-- the asset's columns, the period values and the balances at the end of the
-- period (the asset's own values; exits are told apart by
-- view_tavur_amo_bal). *_inc_per = before the period, *_per = within it,
-- *_sold = at its end; three depreciation bases: accounting (val_amortiz),
-- fiscal and straight line.
--
-- The rows are those of o_tavur_amo(NULL); o_tavur_amo(pnr_inv) gives the
-- same rows of the assets numbered in pnr_inv only, their sums read from
-- those assets' rows alone. The function is plain SQL, so the planner takes
-- its body into the query: with NULL every test on the asset falls away and
-- the register is read in one grouped pass as before. ptoate says whether
-- every asset is read (pnr_inv then unused) or only those of pnr_inv; left
-- out, it follows pnr_inv IS NULL. A caller whose plan is made once for any
-- pnr_inv (o_tavur_amo_fisa) passes false: with the choice a constant, the
-- plan reads the chosen assets through the keys whatever their numbers.
CREATE TYPE tavur_amo_rand AS (
    nr_inv numeric(19,0),
    den_tav character varying(140),
    den_gr_tav character varying(80),
    data_doc_intr date,
    val_initiala numeric(18,2),
    val_inventar_sold numeric,
    dn_in_luni integer,
    sum_val_amortiz_per numeric,
    val_amortizare_sold numeric,
    rest_amortiz_sold numeric,
    proc_uzura numeric,
    cod_locm character varying(10),
    sursa_tav character varying(20),
    respons_tav character varying(100),
    gr_tav character varying(2),
    cod_clas character varying(40),
    tip_doc_intr character varying(7),
    nr_doc_intr character varying(15),
    data_pvr date,
    nr_doc_pvr character varying(15),
    emitent_pvr character varying(100),
    data_punere_funct date,
    dn_fiscala_in_luni integer,
    data_sf_amortizare date,
    data_sf_amortizare_fiscala date,
    moneda character varying(3),
    val_initiala_mon numeric(18,2),
    stare_tav character varying(15),
    tara character varying(3),
    da_nu_investitie boolean,
    tip_amo character varying(10),
    operator character varying(100),
    cod_actbaza character varying(10),
    cod_catalog character varying(40),
    data_ob_inv date,
    data_doc_ies date,
    tip_doc_ies character varying(7),
    nr_doc_ies character varying(15),
    tip_ies_tav character varying(30),
    loc_chelt_postcalc character varying(25),
    gr_chelt_ven_postc character varying(25),
    com_int character varying(25),
    conts_db_amo character varying(7),
    conta_db_amo character varying(25),
    conts_cr_amo character varying(7),
    conta_cr_amo character varying(25),
    conts_db_tav character varying(7),
    conta_db_tav character varying(25),
    obs character varying(200),
    producator character varying(100),
    eu_punct_lucru character varying(50),
    val_initiala_inc_per numeric,
    val_initiala_per numeric,
    sum_val_amortiz_inc_per numeric,
    sum_val_adaug_inc_per numeric,
    sum_val_adaug_per numeric,
    den_locm character varying(80),
    an_intr integer,
    luna_intr integer,
    an_ies integer,
    luna_ies integer,
    data_incep date,
    data_sf date,
    val_adaug_sold numeric,
    sum_val_amortiz_fiscala_inc_per numeric,
    sum_val_amortiz_liniara_inc_per numeric,
    sum_val_amortiz_fiscala_per numeric,
    sum_val_amortiz_liniara_per numeric,
    val_amortizare_fiscala_sold numeric,
    val_amortizare_liniara_sold numeric,
    rest_amortiz_fiscala_sold numeric,
    rest_amortiz_liniara_sold numeric,
    tip_tavur character varying(100),
    sursa_finantare character varying(20),
    tip_obiect_urm_chelt text,
    nr_obiect text,
    da_nu_ob_inv boolean
);

CREATE FUNCTION o_tavur_amo(pnr_inv numeric[], ptoate boolean DEFAULT NULL)
RETURNS SETOF tavur_amo_rand
LANGUAGE sql STABLE
AS $f$
WITH per AS (
    SELECT data_incep, data_sf,
           date_trunc('month', data_incep)::date AS luna_incep,
           date_trunc('month', data_sf)::date    AS luna_sf
      FROM data_list_curent
),
amo AS (
    SELECT s.* FROM per p CROSS JOIN LATERAL o_tavur_amo_sume(p.luna_incep, p.luna_sf, pnr_inv) s
),
ad AS (
    SELECT v.nr_inv,
           sum(v.val_adaug) FILTER (WHERE v.data_adaug <  p.data_incep) AS adaug_inc,
           sum(v.val_adaug) FILTER (WHERE v.data_adaug >= p.data_incep) AS adaug_per
      FROM valad v
      JOIN per p ON v.data_adaug <= p.data_sf
     WHERE coalesce(ptoate, pnr_inv IS NULL) OR v.nr_inv = ANY (pnr_inv)
     GROUP BY v.nr_inv
),
ob AS (
    SELECT DISTINCT ON (o.nr_inv) o.nr_inv, o.tip_obiect_urm_chelt, o.nr_obiect
      FROM obiect_urm_chelt o
     WHERE o.nr_inv IS NOT NULL AND (coalesce(ptoate, pnr_inv IS NULL) OR o.nr_inv = ANY (pnr_inv))
     ORDER BY o.nr_inv, o.discontinued, o.nr_obiect
),
b AS (
    SELECT t.*,
           p.data_incep AS p_data_incep,
           p.data_sf    AS p_data_sf,
           coalesce(t.data_doc_intr, t.data_punere_funct) AS data_intrare,
           coalesce(t.val_initiala, 0)    AS vi,
           coalesce(ad.adaug_inc, 0)      AS adaug_inc,
           coalesce(ad.adaug_per, 0)      AS adaug_per,
           coalesce(amo.amo_inc, 0)       AS amo_inc,
           coalesce(amo.amo_per, 0)       AS amo_per,
           coalesce(amo.amo_f_inc, 0)     AS amo_f_inc,
           coalesce(amo.amo_f_per, 0)     AS amo_f_per,
           coalesce(amo.amo_l_inc, 0)     AS amo_l_inc,
           coalesce(amo.amo_l_per, 0)     AS amo_l_per,
           g.den_gr_tav,
           l.den_locm,
           ob.tip_obiect_urm_chelt,
           ob.nr_obiect,
           coalesce(t.val_initiala, 0) + coalesce(ad.adaug_inc, 0) + coalesce(ad.adaug_per, 0) AS inv_sold,
           coalesce(amo.amo_inc, 0) + coalesce(amo.amo_per, 0)       AS amo_sold,
           coalesce(amo.amo_f_inc, 0) + coalesce(amo.amo_f_per, 0)   AS amo_f_sold,
           coalesce(amo.amo_l_inc, 0) + coalesce(amo.amo_l_per, 0)   AS amo_l_sold
      FROM tavur t
     CROSS JOIN per p
      LEFT JOIN amo ON amo.nr_inv = t.nr_inv
      LEFT JOIN ad ON ad.nr_inv = t.nr_inv
      LEFT JOIN gr_tav g ON g.gr_tav = t.gr_tav
      LEFT JOIN locm l ON l.cod_locm = t.cod_locm
      LEFT JOIN ob ON ob.nr_inv = t.nr_inv
     WHERE coalesce(t.data_doc_intr, t.data_punere_funct) <= p.data_sf
       AND (t.data_doc_ies IS NULL OR t.data_doc_ies >= p.data_incep)
       AND (coalesce(ptoate, pnr_inv IS NULL) OR t.nr_inv = ANY (pnr_inv))
    OFFSET 0  -- the sums above once per asset, not once per column that uses them
)
SELECT b.nr_inv,
       b.den_tav,
       b.den_gr_tav,
       b.data_doc_intr,
       b.val_initiala,
       b.inv_sold                                                         AS val_inventar_sold,
       b.dn_in_luni,
       b.amo_per                                                          AS sum_val_amortiz_per,
       b.amo_sold                                                         AS val_amortizare_sold,
       b.inv_sold - b.amo_sold                                            AS rest_amortiz_sold,
       round(b.amo_sold * 100 / nullif(b.inv_sold, 0), 2)                AS proc_uzura,
       b.cod_locm,
       b.sursa_tav,
       b.respons_tav,
       b.gr_tav,
       b.cod_clas,
       b.tip_doc_intr,
       b.nr_doc_intr,
       b.data_pvr,
       b.nr_doc_pvr,
       b.emitent_pvr,
       b.data_punere_funct,
       b.dn_fiscala_in_luni,
       b.data_sf_amortizare,
       b.data_sf_amortizare_fiscala,
       b.moneda,
       b.val_initiala_mon,
       b.stare_tav,
       b.tara,
       b.da_nu_investitie,
       b.tip_amo,
       b.operator,
       b.cod_actbaza,
       b.cod_catalog,
       b.data_ob_inv,
       b.data_doc_ies,
       b.tip_doc_ies,
       b.nr_doc_ies,
       b.tip_ies_tav,
       b.loc_chelt_postcalc,
       b.gr_chelt_ven_postc,
       b.com_int,
       b.conts_db_amo,
       b.conta_db_amo,
       b.conts_cr_amo,
       b.conta_cr_amo,
       b.conts_db_tav,
       b.conta_db_tav,
       b.obs,
       b.producator,
       b.eu_punct_lucru,
       CASE WHEN b.data_intrare < b.p_data_incep THEN b.vi ELSE 0 END  AS val_initiala_inc_per,
       CASE WHEN b.data_intrare >= b.p_data_incep THEN b.vi ELSE 0 END AS val_initiala_per,
       b.amo_inc                                                          AS sum_val_amortiz_inc_per,
       b.adaug_inc                                                        AS sum_val_adaug_inc_per,
       b.adaug_per                                                        AS sum_val_adaug_per,
       b.den_locm,
       date_part('year', b.data_doc_intr)::integer                        AS an_intr,
       date_part('month', b.data_doc_intr)::integer                       AS luna_intr,
       date_part('year', b.data_doc_ies)::integer                         AS an_ies,
       date_part('month', b.data_doc_ies)::integer                        AS luna_ies,
       b.p_data_incep                                                     AS data_incep,
       b.p_data_sf                                                        AS data_sf,
       b.adaug_inc + b.adaug_per                                          AS val_adaug_sold,
       b.amo_f_inc                                                        AS sum_val_amortiz_fiscala_inc_per,
       b.amo_l_inc                                                        AS sum_val_amortiz_liniara_inc_per,
       b.amo_f_per                                                        AS sum_val_amortiz_fiscala_per,
       b.amo_l_per                                                        AS sum_val_amortiz_liniara_per,
       b.amo_f_sold                                                       AS val_amortizare_fiscala_sold,
       b.amo_l_sold                                                       AS val_amortizare_liniara_sold,
       b.inv_sold - b.amo_f_sold                                          AS rest_amortiz_fiscala_sold,
       b.inv_sold - b.amo_l_sold                                          AS rest_amortiz_liniara_sold,
       b.tip_tavur,
       b.sursa_finantare,
       b.tip_obiect_urm_chelt,
       b.nr_obiect,
       (b.data_ob_inv IS NOT NULL AND b.data_ob_inv <= b.p_data_sf)       AS da_nu_ob_inv
  FROM b
$f$;

CREATE VIEW view_tavur_amo AS
SELECT * FROM o_tavur_amo(NULL);

-- The asset sheet's rows: o_tavur_amo(pnr_inv), its plan made once per
-- connection. Planning the register's query for one asset cost about five
-- times reading that asset's rows. Here the statement is planned on the
-- first call and the plan kept for any assets (plan_cache_mode: the kept
-- plan always, where the server's own choice would plan each call anew for
-- its assets; every scan goes through the assets' keys, so one plan fits
-- them all), and so is the asset query of o_tavur_amo_sume within it;
-- later calls only run them. jit off as in o_tavur_amo_sume: a sheet never
-- gains from compiling its plan. NULL: every asset, planned as the view
-- (its rows pass through the function's store).
CREATE FUNCTION o_tavur_amo_fisa(pnr_inv numeric[])
RETURNS SETOF tavur_amo_rand
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan
SET jit = off
ROWS 10
AS $$
BEGIN
    IF pnr_inv IS NULL THEN
        RETURN QUERY SELECT * FROM o_tavur_amo(NULL, true);
    ELSE
        RETURN QUERY SELECT * FROM o_tavur_amo(pnr_inv, false);
    END IF;
END
$$;

-- The register balance: every column of view_tavur_amo plus, for the
-- inventory value and each depreciation base, the value at the start of the
-- period, what came in within it, what left with the assets that exited in
-- it, and the value at its end: start + within - exits = end.
CREATE VIEW view_tavur_amo_bal AS
SELECT v.*,
       v.val_initiala_inc_per + v.sum_val_adaug_inc_per                   AS val_inventar_inc_per,
       v.val_initiala_per + v.sum_val_adaug_per                           AS val_inventar_per,
       CASE WHEN x.iesit THEN v.val_inventar_sold ELSE 0 END              AS val_inventar_ies_in_per,
       CASE WHEN x.iesit THEN 0 ELSE v.val_inventar_sold END              AS val_inventar_sf_per,
       CASE WHEN x.iesit THEN v.val_amortizare_sold ELSE 0 END            AS val_amo_ies_in_per,
       CASE WHEN x.iesit THEN 0 ELSE v.val_amortizare_sold END            AS val_amo_sf_per,
       CASE WHEN x.iesit THEN v.val_amortizare_fiscala_sold ELSE 0 END    AS val_amo_fiscala_ies_in_per,
       CASE WHEN x.iesit THEN 0 ELSE v.val_amortizare_fiscala_sold END    AS val_amo_fiscala_sf_per,
       CASE WHEN x.iesit THEN v.val_amortizare_liniara_sold ELSE 0 END    AS val_amo_liniara_ies_in_per,
       CASE WHEN x.iesit THEN 0 ELSE v.val_amortizare_liniara_sold END    AS val_amo_liniara_sf_per,
       CASE WHEN x.iesit THEN 0 ELSE v.rest_amortiz_sold END              AS rest_amortiz_sf_per
  FROM view_tavur_amo v
 CROSS JOIN LATERAL (SELECT v.data_doc_ies IS NOT NULL AND v.data_doc_ies <= v.data_sf AS iesit) x;

-- Entries register, one row per asset: its entry (data_intrare, val_intrare)
-- and exit (data_doc_ies), with its inventory value, depreciation and value
-- left at the end of the period of data_list. Union-compatible with
-- view_tav_valad_curent, whose rows are the value additions.
CREATE VIEW view_tav_curent AS
WITH per AS (
    SELECT data_incep, data_sf, date_trunc('month', data_sf)::date AS luna_sf FROM data_list_curent
),
amo AS (
    SELECT a.nr_inv, sum(a.val_amortiz) AS amo, sum(a.val_amortiz_fiscala) AS amo_f
      FROM tav_amo a
      JOIN per p ON a.data_incep <= p.luna_sf
     GROUP BY a.nr_inv
),
ad AS (
    SELECT v.nr_inv, sum(v.val_adaug) AS adaug
      FROM valad v
      JOIN per p ON v.data_adaug <= p.data_sf
     GROUP BY v.nr_inv
)
SELECT t.nr_inv, t.den_tav, t.gr_tav, g.den_gr_tav, t.cod_clas, t.tip_tavur, t.stare_tav, t.sursa_tav,
       t.cod_locm, l.den_locm, t.respons_tav, t.eu_punct_lucru, t.loc_chelt_postcalc, t.com_int,
       t.data_doc_intr, t.tip_doc_intr, t.nr_doc_intr, t.data_punere_funct, t.dn_in_luni,
       t.data_sf_amortizare, t.tip_amo, t.moneda,
       t.conts_db_tav, t.conta_db_tav, t.conts_db_amo, t.conta_db_amo, t.conts_cr_amo, t.conta_cr_amo,
       t.data_doc_ies, t.tip_doc_ies, t.nr_doc_ies, t.tip_ies_tav,
       t.obs::varchar(200)                                            AS obs,
       'Intrare'::varchar(20)                                         AS tip_intrare,
       coalesce(t.data_doc_intr, t.data_punere_funct)                 AS data_intrare,
       extract(year FROM coalesce(t.data_doc_intr, t.data_punere_funct))::integer  AS an_intr,
       extract(month FROM coalesce(t.data_doc_intr, t.data_punere_funct))::integer AS luna_intr,
       extract(year FROM t.data_doc_ies)::integer                     AS an_ies,
       extract(month FROM t.data_doc_ies)::integer                    AS luna_ies,
       t.val_initiala::numeric(18,2)                                  AS val_intrare,
       t.val_initiala_mon::numeric(18,2)                              AS val_intrare_mon,
       (coalesce(t.val_initiala, 0) + coalesce(ad.adaug, 0))::numeric(18,2) AS val_inventar,
       coalesce(amo.amo, 0)::numeric(18,2)                            AS val_amortiz,
       coalesce(amo.amo_f, 0)::numeric(18,2)                          AS val_amortiz_fiscala,
       (coalesce(t.val_initiala, 0) + coalesce(ad.adaug, 0) - coalesce(amo.amo, 0))::numeric(18,2) AS rest_amortiz,
       p.data_incep, p.data_sf
  FROM tavur t
 CROSS JOIN per p
  LEFT JOIN amo ON amo.nr_inv = t.nr_inv
  LEFT JOIN ad ON ad.nr_inv = t.nr_inv
  LEFT JOIN gr_tav g ON g.gr_tav = t.gr_tav
  LEFT JOIN locm l ON l.cod_locm = t.cod_locm;

-- Value additions as entries, one row per addition (tip_intrare 'Adaugare',
-- or 'Reevaluare' for a revaluation), with the asset's columns. The entries
-- register lists these rows beside the assets of view_tav_curent: val_intrare
-- is what the addition brought in; the asset's figures at the end of the
-- period (val_inventar, val_amortiz, rest_amortiz: the asset's row of
-- view_tav_curent, additions and all depreciation included) stand once per
-- asset, on its own entry row when the asset entered within the period of
-- data_list, else on its first addition of the period; the other addition
-- rows leave them empty, so that a register's totals count every asset once.
CREATE VIEW view_tav_valad_curent AS
WITH per AS (
    SELECT data_incep, data_sf FROM data_list_curent
),
-- the first addition of each asset within the period
prima AS (
    SELECT v.nr_inv, min(v.data_adaug) AS data_adaug
      FROM valad v
      JOIN per p ON v.data_adaug BETWEEN p.data_incep AND p.data_sf
     GROUP BY v.nr_inv
)
SELECT c.nr_inv, c.den_tav, c.gr_tav, c.den_gr_tav, c.cod_clas, c.tip_tavur, c.stare_tav, c.sursa_tav,
       c.cod_locm, c.den_locm, c.respons_tav, c.eu_punct_lucru, c.loc_chelt_postcalc, c.com_int,
       c.data_doc_intr, c.tip_doc_intr, c.nr_doc_intr, c.data_punere_funct, c.dn_in_luni,
       c.data_sf_amortizare, c.tip_amo, c.moneda,
       c.conts_db_tav, c.conta_db_tav, c.conts_db_amo, c.conta_db_amo, c.conts_cr_amo, c.conta_cr_amo,
       c.data_doc_ies, c.tip_doc_ies, c.nr_doc_ies, c.tip_ies_tav,
       v.obs::varchar(200)                                            AS obs,
       (CASE WHEN v.da_nu_reevaluare THEN 'Reevaluare' ELSE 'Adaugare' END)::varchar(20) AS tip_intrare,
       v.data_adaug                                                   AS data_intrare,
       extract(year FROM v.data_adaug)::integer                       AS an_intr,
       extract(month FROM v.data_adaug)::integer                      AS luna_intr,
       c.an_ies,
       c.luna_ies,
       v.val_adaug::numeric(18,2)                                     AS val_intrare,
       v.val_adaug_mon::numeric(18,2)                                 AS val_intrare_mon,
       CASE WHEN x.poarta THEN c.val_inventar END                     AS val_inventar,
       CASE WHEN x.poarta THEN c.val_amortiz END                      AS val_amortiz,
       CASE WHEN x.poarta THEN c.val_amortiz_fiscala END              AS val_amortiz_fiscala,
       CASE WHEN x.poarta THEN c.rest_amortiz END                     AS rest_amortiz,
       c.data_incep, c.data_sf
  FROM valad v
  JOIN view_tav_curent c ON c.nr_inv = v.nr_inv
  LEFT JOIN prima ON prima.nr_inv = v.nr_inv
 CROSS JOIN LATERAL (SELECT v.data_adaug = prima.data_adaug
                            AND c.data_intrare NOT BETWEEN c.data_incep AND c.data_sf AS poarta) x;

-- Assets, values added and depreciation at data_sf of data_list: the assets
-- entered by that day and not exited before it, with the first month of
-- depreciation, the depreciation of data_sf's month and the accumulated
-- depreciation up to that month.
CREATE VIEW view_tavur_vqm AS
WITH per AS (
    SELECT data_sf, date_trunc('month', data_sf)::date AS luna_sf FROM data_list_curent
),
amo AS (
    SELECT a.nr_inv,
           sum(a.val_amortiz)                                       AS amo,
           sum(a.val_amortiz) FILTER (WHERE a.data_incep = p.luna_sf) AS amo_luna
      FROM tav_amo a
      JOIN per p ON a.data_incep <= p.luna_sf
     GROUP BY a.nr_inv
)
SELECT t.nr_inv,
       t.eu_punct_lucru,
       t.loc_chelt_postcalc,
       t.com_int,
       t.den_tav,
       t.gr_tav,
       t.data_doc_intr,
       t.nr_doc_intr,
       t.val_initiala,
       t.data_punere_funct,
       t.dn_in_luni,
       (date_trunc('month', t.data_punere_funct) + interval '1 month')::date AS data_incep_amortiz,
       t.data_sf_amortizare,
       coalesce(amo.amo_luna, 0)::numeric(18,2)                              AS amortiz_lunara,
       coalesce(amo.amo, 0)::numeric(18,2)                                   AS amortiz_cumulata,
       t.data_doc_ies,
       t.conts_db_amo,
       t.conta_db_amo,
       t.conts_cr_amo,
       t.conta_cr_amo,
       t.conts_db_tav,
       t.conta_db_tav,
       p.data_sf
  FROM tavur t
 CROSS JOIN per p
  LEFT JOIN amo ON amo.nr_inv = t.nr_inv
 WHERE coalesce(t.data_doc_intr, t.data_punere_funct) <= p.data_sf
   AND (t.data_doc_ies IS NULL OR t.data_doc_ies >= p.data_sf);

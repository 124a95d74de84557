-- Partner-side reports: the partner's credit limits, the document columns
-- the outstanding amounts show, the stock and book columns of the products
-- sold.
ALTER TABLE partener ADD COLUMN IF NOT EXISTS val_creditare_client numeric(18, 2);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS val_creditare_furnizor numeric(18, 2);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_tva_la_incasare boolean NOT NULL DEFAULT false;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_emitere date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS obs_txt text;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_stocabil boolean NOT NULL DEFAULT true;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS an_aparitie_carte integer;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS isbn_carte varchar(20);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS proc_discont_emitent numeric(9, 4) NOT NULL DEFAULT 0;
-- The cancellation mark and a delivery note's invoice, read by the products
-- sold (the ledger and the customer documents use them too).
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_anulare timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_doc_factura date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS tip_doc_factura varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS nr_doc_factura varchar(15);

-- (the partners' bank accounts, partener_banca, are defined in 110_partner.sql)

-- The current state of every document not cancelled (every settlement up
-- to today, bills not cashed yet as forecast movements): the columns as
-- before, then the document's rate, work points, due date, the partner's
-- credit limits and place, the document group, the order and the posting
-- account, and the revaluation rate: the currency's rate at data_list_curent.data_sf.
CREATE OR REPLACE VIEW view_doc_com_rest_curent_cu_previz AS
WITH alloc AS (
    SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com,
           sum(CASE WHEN ef.data_incasare_efect IS NULL OR ef.data_incasare_efect <= current_date
                    THEN f.val_com ELSE 0 END) AS val_inc,
           sum(CASE WHEN ef.data_incasare_efect > current_date THEN f.val_com ELSE 0 END) AS val_previz
      FROM doc_fin_net f
      LEFT JOIN (SELECT data_doc, tip_doc, nr_doc, data_incasare_efect FROM doc
                  WHERE data_incasare_efect IS NOT NULL) ef
             ON ef.data_doc = f.data_doc_fin AND ef.tip_doc = f.tip_doc_fin AND ef.nr_doc = f.nr_doc_fin
     GROUP BY f.data_doc_com, f.tip_doc_com, f.nr_doc_com),
per AS (SELECT data_sf FROM data_list_curent LIMIT 1)
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, p.gr_partener, d.moneda, d.val_mon,
       CASE WHEN t.urm_incasare THEN coalesce(a.val_inc, 0) ELSE 0 END AS val_mon_inc,
       CASE WHEN t.urm_plata THEN coalesce(a.val_inc, 0) ELSE 0 END AS val_mon_pl,
       CASE WHEN t.urm_incasare THEN coalesce(a.val_previz, 0) ELSE 0 END AS val_mon_inc_previz,
       CASE WHEN t.urm_plata THEN coalesce(a.val_previz, 0) ELSE 0 END AS val_mon_pl_previz,
       (d.val_mon - coalesce(a.val_inc, 0) - coalesce(a.val_previz, 0)) AS rest_mon_com,
       t.urm_incasare, t.urm_plata,
       coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS curs,
       d.partener_punct_lucru, d.data_scadenta,
       p.val_creditare_client, p.val_creditare_furnizor,
       d.gr_doc, d.emitent,
       extract(year FROM d.data_doc)::integer AS an_doc, extract(month FROM d.data_doc)::integer AS luna_doc,
       o_curs_la_data(d.moneda, (SELECT per.data_sf FROM per)) AS curs_reevaluare,
       d.com_int, d.eu_punct_lucru, d.loc, d.magazie_sursa, d.comisionar, d.conts_doc, d.conta_doc,
       p.localit, p.adr_judet AS judet, p.judet_ro AS zona
  FROM doc d
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.urm_plata)
  LEFT JOIN alloc a ON a.data_doc_com = d.data_doc AND a.tip_doc_com = d.tip_doc AND a.nr_doc_com = d.nr_doc
  LEFT JOIN partener p ON p.partener = d.partener
 WHERE d.data_anulare IS NULL;

-- The client ledger of one partner, in a temporary table of the caller's
-- session (fisa_client): each sales document with its value, each
-- collection on it with its amount, by currency and date, and the running
-- balance of the currency (amounts of different currencies are never
-- added). Cancelled documents and their collections count nowhere. Returns
-- the number of rows.
CREATE OR REPLACE FUNCTION o_fisa_client(ppartener varchar) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    nr integer;
BEGIN
    DROP TABLE IF EXISTS pg_temp.fisa_client;
    CREATE TEMP TABLE fisa_client (
        data_doc    date,
        tip_doc     varchar(7),
        nr_doc      varchar(15),
        val_mon     numeric(18, 2),
        data_inc    date,
        tip_doc_inc varchar(7),
        nr_doc_inc  varchar(15),
        val_mon_inc numeric(18, 2),
        data_sort   date,
        sold        numeric(18, 2),
        sort_doc    integer,
        rand        bigint NOT NULL,
        moneda      varchar(3)
    );
    INSERT INTO pg_temp.fisa_client
    WITH m AS (
        SELECT d.data_doc, d.tip_doc, d.nr_doc, d.val_mon, NULL::date AS data_inc, NULL::varchar AS tip_doc_inc,
               NULL::varchar AS nr_doc_inc, NULL::numeric AS val_mon_inc, d.data_doc AS data_sort, 1 AS sort_doc,
               coalesce(d.moneda, 'Lei') AS moneda
          FROM doc d
          JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.urm_incasare
         WHERE d.partener = ppartener AND d.data_anulare IS NULL
        UNION ALL
        SELECT f.data_doc_com, f.tip_doc_com, f.nr_doc_com, NULL, f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
               f.val_com, f.data_doc_fin, 2, coalesce(d.moneda, 'Lei')
          FROM doc_fin_activ f
          JOIN doc d ON d.data_doc = f.data_doc_com AND d.tip_doc = f.tip_doc_com AND d.nr_doc = f.nr_doc_com
          JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.urm_incasare
         WHERE d.partener = ppartener AND d.data_anulare IS NULL),
    r AS (
        SELECT m.*,
               row_number() OVER (ORDER BY moneda, data_sort, sort_doc, data_doc, tip_doc, nr_doc, data_inc,
                                           tip_doc_inc, nr_doc_inc) AS rand
          FROM m)
    SELECT data_doc, tip_doc, nr_doc, val_mon, data_inc, tip_doc_inc, nr_doc_inc, val_mon_inc, data_sort,
           sum(coalesce(val_mon, 0) - coalesce(val_mon_inc, 0)) OVER (PARTITION BY moneda ORDER BY rand
                                                                      ROWS UNBOUNDED PRECEDING),
           sort_doc, rand, moneda
      FROM r
     ORDER BY rand;
    GET DIAGNOSTICS nr = ROW_COUNT;
    RETURN nr;
END
$$;

-- Legal-person partners whose fiscal code is a personal code (13 digits),
-- among those entered or with documents in the period, in a temporary
-- table of the caller's session (corectie_pj). Returns the number of rows.
CREATE OR REPLACE FUNCTION o_corectare_da_nu_persoana_juridica(pdata_incep timestamptz, pdata_sf timestamptz)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    nr integer;
BEGIN
    DROP TABLE IF EXISTS pg_temp.corectie_pj;
    CREATE TEMP TABLE corectie_pj (
        partener                varchar(100),
        cod_cci                 varchar(20),
        da_nu_persoana_juridica boolean
    );
    INSERT INTO pg_temp.corectie_pj
    SELECT p.partener, p.cod_cci, p.da_nu_persoana_juridica
      FROM partener p
     WHERE p.da_nu_persoana_juridica
       AND btrim(p.cod_cci) ~ '^[1-9][0-9]{12}$'
       AND (p.data_ins BETWEEN pdata_incep::date AND pdata_sf::date
            OR EXISTS (SELECT 1 FROM doc d WHERE d.partener = p.partener
                          AND d.data_doc BETWEEN pdata_incep::date AND pdata_sf::date))
     ORDER BY p.partener;
    GET DIAGNOSTICS nr = ROW_COUNT;
    RETURN nr;
END
$$;

-- Article movements by partner, sales only: every line of a sales document
-- and of a delivery note to the partner (not cancelled). cant_vandut is
-- what the invoices sold, cant_e_retur what came back on them (negative
-- lines), cant_livrat what left the warehouse (the delivery notes, and the
-- invoices that no delivery note went before), cant_pe_traseu what was
-- delivered on a note with no live invoice (none named, or the one it
-- names cancelled or missing).
CREATE OR REPLACE VIEW view_qn_fisamag AS
SELECT d.partener, dp.articol, a.cod_art,
       (CASE WHEN d.tip_doc = 'AVZ_C' THEN dp.cant
             WHEN av.facturat THEN 0
             ELSE greatest(dp.cant, 0) END)::numeric(18, 5) AS cant_livrat,
       (CASE WHEN d.tip_doc = 'AVZ_C' THEN 0 ELSE greatest(dp.cant, 0) END)::numeric(18, 5) AS cant_vandut,
       (CASE WHEN d.tip_doc = 'AVZ_C' THEN 0 ELSE greatest(-dp.cant, 0) END)::numeric(18, 5) AS cant_e_retur,
       (CASE WHEN d.tip_doc = 'AVZ_C' AND NOT av.factura_activa THEN dp.cant ELSE 0 END)::numeric(18, 5)
           AS cant_pe_traseu,
       cast(dp.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)) AS numeric(18, 5)) AS pret_vanz_lei,
       dp.proc_discont_emitent,
       d.data_doc, d.tip_doc, d.nr_doc, a.producator, a.an_aparitie_carte, a.isbn_carte, dp.proc_tva,
       d.partener_punct_lucru, t.den_tip_doc AS tip,
       'Iesire'::varchar(10) AS tip_doc_fel,
       d.gr_doc, d.magazie_sursa AS magazie, dp.scv
  FROM doc_poz dp
  JOIN doc d ON d.data_doc = dp.data_doc AND d.tip_doc = dp.tip_doc AND d.nr_doc = dp.nr_doc
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.urm_incasare OR t.tip_doc = 'AVZ_C')
  LEFT JOIN articol a ON a.articol = dp.articol
 CROSS JOIN LATERAL (
    SELECT EXISTS (SELECT 1 FROM doc n
                    WHERE n.tip_doc = 'AVZ_C' AND n.data_anulare IS NULL AND n.data_doc_factura = d.data_doc
                      AND n.tip_doc_factura = d.tip_doc AND n.nr_doc_factura = d.nr_doc) AS facturat,
           -- a delivery note's invoice, not cancelled
           d.tip_doc = 'AVZ_C' AND EXISTS (SELECT 1 FROM doc f
                                            WHERE f.data_doc = d.data_doc_factura AND f.tip_doc = d.tip_doc_factura
                                              AND f.nr_doc = d.nr_doc_factura AND f.data_anulare IS NULL)
               AS factura_activa) av
 WHERE d.data_anulare IS NULL;

-- Stock: the document types that move stock, the stock columns of document
-- lines, the lots each exit consumes (doc_poz_stoc), the warehouses kept at
-- partners' work points, and the views of the stock lists.
--
-- The model: a line of a document type marked stoc_intrare enters a lot into
-- the document's warehouse (a transfer, marked both stoc_intrare and
-- stoc_iesire, into its magazie_dest) at the line's price and stock
-- account. An exit consumes lots: one doc_poz_stoc row per lot and exit line,
-- with the quantity taken from that lot; it leaves at the lot's price and
-- stock account. Values are rounded to the cent per movement, so opening +
-- entries - exits = closing holds to the cent.

-- ---------------------------------------------------------------- tables

ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS stoc_intrare boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS stoc_iesire boolean NOT NULL DEFAULT false;

-- Receiving warehouse of a transfer; the kind of a receipt ('Adaos Comercial':
-- goods priced at retail with the markup); the transfer type of an entry.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS magazie_dest varchar(5);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS tip_doc_fel varchar(30);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS tip_transfer_marfa varchar(25);

-- Stock columns of a line: the stock account and the corresponding account,
-- order, cost place, expense group, the line's lot (a production lot on a
-- production note, a supplier lot on a receipt), expiry and the retail price
-- with VAT given on a receipt.
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts_stoc varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta_stoc varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts_coresp varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta_coresp varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS com_int varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS loc varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS gr_chelt_ven_postc varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS lot varchar(30);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS data_expirare date;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS pret_amanunt numeric(18, 5);

-- Article prices and units the current-stock lists read.
ALTER TABLE articol ADD COLUMN IF NOT EXISTS proc_tva numeric(9, 4) NOT NULL DEFAULT 19;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_vanz_lei numeric(18, 5);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_ridicata numeric(18, 5);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_amanunt numeric(18, 5);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS ordin_pret varchar(30);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS data_pret date;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS stoc_min numeric(18, 5);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS um_coresp varchar(10);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS coef_um_coresp numeric(18, 6);

-- The lots an exit consumed: entry line (…_i), exit line (…_e), the
-- quantity taken, the lot consumed and, for a consumption made for a
-- production, the production lot it served (bsi).
CREATE TABLE doc_poz_stoc (
    id_doc_poz_stoc bigserial PRIMARY KEY,
    data_doc_i date           NOT NULL,
    tip_doc_i  varchar(7)     NOT NULL,
    nr_doc_i   varchar(15)    NOT NULL,
    scv_i      integer        NOT NULL,
    data_doc_e date           NOT NULL,
    tip_doc_e  varchar(7)     NOT NULL,
    nr_doc_e   varchar(15)    NOT NULL,
    scv_e      integer        NOT NULL,
    cant       numeric(18, 5) NOT NULL CHECK (cant > 0),
    lot        varchar(30),
    bsi        varchar(30),
    FOREIGN KEY (data_doc_i, tip_doc_i, nr_doc_i, scv_i) REFERENCES doc_poz (data_doc, tip_doc, nr_doc, scv)
        ON UPDATE CASCADE ON DELETE CASCADE,
    FOREIGN KEY (data_doc_e, tip_doc_e, nr_doc_e, scv_e) REFERENCES doc_poz (data_doc, tip_doc, nr_doc, scv)
        ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE INDEX doc_poz_stoc_i_idx ON doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i);
CREATE INDEX doc_poz_stoc_e_idx ON doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e);
CREATE INDEX doc_poz_stoc_bsi_idx ON doc_poz_stoc (bsi) WHERE bsi IS NOT NULL;

CREATE INDEX IF NOT EXISTS doc_data_doc_idx ON doc (data_doc);
CREATE INDEX IF NOT EXISTS doc_magazie_sursa_idx ON doc (magazie_sursa);
CREATE INDEX IF NOT EXISTS doc_poz_articol_idx ON doc_poz (articol);
CREATE INDEX IF NOT EXISTS doc_poz_tip_doc_data_idx ON doc_poz (tip_doc, data_doc);
-- An article is bought at a few prices, into one or two stock accounts, not
-- at every price any article has: the stock balances group the lines on
-- these columns, and without this the planner multiplies their separate
-- counts of values (200 articles x 50 prices: 10,000 groups where there are
-- a few hundred) and sorts where one hashed pass would do.
CREATE STATISTICS IF NOT EXISTS doc_poz_articol_pret_stat (ndistinct) ON articol, pret, conts_stoc, conta_stoc FROM doc_poz;

-- Work points of partners; magazie_pl: the warehouse kept at that work point.
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS localit varchar(30);
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS adresa varchar(100);
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS magazie_pl varchar(5);
ALTER TABLE partener_punct_lucru ADD COLUMN IF NOT EXISTS discontinued boolean NOT NULL DEFAULT false;
CREATE INDEX IF NOT EXISTS partener_punct_lucru_magazie_pl_idx ON partener_punct_lucru (magazie_pl);

-- ---------------------------------------------------------------- movements

-- The stock movements of the days pdata_incep .. pdata_sf: entries ('I') of
-- entry lines, exits ('E') of consumed lots; a cancelled document moves
-- nothing. data_doc_i ... scv_i name the lot (an entry names itself). Exits
-- take the lot's price and stock account and the exit line's corresponding
-- account. Plain SQL, so that it is expanded into the query that reads it: the days
-- bound each branch in its own date index, and the reader's conditions
-- (warehouse, document type, article) reach each branch too.
CREATE TYPE t_stoc_miscare AS (
    data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer, magazie_sursa varchar(5),
    articol varchar(100), pret numeric(18, 5), cant numeric(18, 5), valoare_stoc numeric, ie varchar(1),
    data_doc_i date, tip_doc_i varchar(7), nr_doc_i varchar(15), scv_i integer,
    conts_stoc varchar(7), conta_stoc varchar(25), conts_coresp varchar(7), conta_coresp varchar(25),
    partener varchar(100), com_int varchar(25), loc varchar(50), gr_chelt_ven_postc varchar(25), lot varchar,
    data_expirare date, tip_transfer_marfa varchar(25));

-- The entries of the days pdata_incep .. pdata_sf.
CREATE FUNCTION o_stoc_intrari(pdata_incep date, pdata_sf date) RETURNS SETOF t_stoc_miscare
LANGUAGE sql STABLE AS $$
SELECT p.data_doc, p.tip_doc, p.nr_doc, p.scv,
       CASE WHEN t.stoc_iesire THEN d.magazie_dest ELSE d.magazie_sursa END AS magazie_sursa,
       p.articol, p.pret, p.cant, round(p.cant * p.pret, 2) AS valoare_stoc, 'I'::varchar(1) AS ie,
       p.data_doc AS data_doc_i, p.tip_doc AS tip_doc_i, p.nr_doc AS nr_doc_i, p.scv AS scv_i,
       p.conts_stoc, p.conta_stoc, p.conts_coresp, p.conta_coresp,
       d.partener, coalesce(p.com_int, d.com_int) AS com_int, coalesce(p.loc, d.loc) AS loc,
       p.gr_chelt_ven_postc, p.lot, p.data_expirare, d.tip_transfer_marfa
FROM doc_poz p
JOIN doc d ON d.data_doc = p.data_doc AND d.tip_doc = p.tip_doc AND d.nr_doc = p.nr_doc
JOIN tip_doc t ON t.tip_doc = p.tip_doc
WHERE t.stoc_intrare AND d.data_anulare IS NULL AND p.data_doc BETWEEN pdata_incep AND pdata_sf
$$;

-- The exits of the days pdata_incep .. pdata_sf: one row per lot consumed.
-- The exit line (e) and its document (d) always exist (doc_poz_stoc's
-- keys reference doc_poz, doc_poz's reference doc): they are left joins, so
-- that a reader that needs no column of the exit line (the balances) does
-- not read it at all, and so that the planner sizes the join of the lots
-- with their documents as one document per lot (an inner join on the three
-- key columns is taken for a few rows and then looked up row by row). The
-- document's cancellation is tested in the WHERE clause: a row without its
-- document cannot occur.
CREATE FUNCTION o_stoc_iesiri(pdata_incep date, pdata_sf date) RETURNS SETOF t_stoc_miscare
LANGUAGE sql STABLE AS $$
SELECT s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e, d.magazie_sursa,
       i.articol, i.pret, s.cant, round(s.cant * i.pret, 2), 'E'::varchar(1),
       s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i,
       i.conts_stoc, i.conta_stoc, e.conts_coresp, e.conta_coresp,
       d.partener, coalesce(e.com_int, d.com_int), coalesce(e.loc, d.loc),
       e.gr_chelt_ven_postc, coalesce(s.lot, i.lot), i.data_expirare, d.tip_transfer_marfa
FROM doc_poz_stoc s
LEFT JOIN doc d ON d.data_doc = s.data_doc_e AND d.tip_doc = s.tip_doc_e AND d.nr_doc = s.nr_doc_e
LEFT JOIN doc_poz e ON e.data_doc = s.data_doc_e AND e.tip_doc = s.tip_doc_e AND e.nr_doc = s.nr_doc_e
                   AND e.scv = s.scv_e
JOIN doc_poz i ON i.data_doc = s.data_doc_i AND i.tip_doc = s.tip_doc_i AND i.nr_doc = s.nr_doc_i AND i.scv = s.scv_i
WHERE d.data_anulare IS NULL AND s.data_doc_e BETWEEN pdata_incep AND pdata_sf
$$;

-- Both, entries first. The movements are defined once, in the two functions
-- above; the balances read each of them on its own (each summed before the
-- two are put together).
CREATE FUNCTION o_stoc_miscari(pdata_incep date, pdata_sf date) RETURNS SETOF t_stoc_miscare
LANGUAGE sql STABLE AS $$
SELECT * FROM o_stoc_intrari(pdata_incep, pdata_sf)
UNION ALL
SELECT * FROM o_stoc_iesiri(pdata_incep, pdata_sf)
$$;

-- Every stock movement, whatever its date.
CREATE VIEW view_stoc_miscari AS
SELECT * FROM o_stoc_miscari('-infinity', 'infinity');

-- The movements of the period data_incep .. data_sf (both days included):
-- debit and credit accounts (an entry debits the stock account, an exit
-- credits it), quantities and values split by direction. Only the period's
-- lines are read (joined to the period row afterwards, every movement ever
-- made was read and then filtered).
CREATE VIEW view_stoc_misc AS
SELECT m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.magazie_sursa, g.den_magazie,
       m.articol, a.cod_art, a.um, a.grupa_articol, m.pret, m.cant, m.valoare_stoc, m.ie,
       CASE WHEN m.ie = 'I' THEN m.cant ELSE 0 END AS cant_i,
       CASE WHEN m.ie = 'E' THEN m.cant ELSE 0 END AS cant_e,
       CASE WHEN m.ie = 'I' THEN m.valoare_stoc ELSE 0 END AS valoare_stoc_i,
       CASE WHEN m.ie = 'E' THEN m.valoare_stoc ELSE 0 END AS valoare_stoc_e,
       m.data_doc_i, m.tip_doc_i, m.nr_doc_i, m.scv_i,
       g.eu_punct_lucru, m.partener, m.com_int, m.loc, m.gr_chelt_ven_postc, m.lot,
       CASE WHEN m.ie = 'I' THEN m.conts_stoc ELSE m.conts_coresp END AS conts_db,
       CASE WHEN m.ie = 'I' THEN m.conta_stoc ELSE m.conta_coresp END AS conta_db,
       CASE WHEN m.ie = 'I' THEN m.conts_coresp ELSE m.conts_stoc END AS conts_cr,
       CASE WHEN m.ie = 'I' THEN m.conta_coresp ELSE m.conta_stoc END AS conta_cr,
       m.conts_stoc, m.conta_stoc, m.conts_coresp, m.conta_coresp,
       l.data_incep, l.data_sf
FROM (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1) l
CROSS JOIN LATERAL o_stoc_miscari(l.data_incep, l.data_sf) m
LEFT JOIN magazie g ON g.magazie = m.magazie_sursa
LEFT JOIN articol a ON a.articol = m.articol;

-- The same with the order's name (order, destination and transfer lists).
CREATE VIEW view_stoc_misc_e AS
SELECT v.*, c.den_comanda
FROM view_stoc_misc v
LEFT JOIN com_int c ON c.com_int = v.com_int;

-- ---------------------------------------------------------------- balances

-- Balance per warehouse, stock account, article, unit and price: the opening
-- before data_incep, entries and exits from data_incep to data_sf, the
-- closing at data_sf; the last exit up to data_sf; retail price of the article.
-- The entries and the exits are each summed on their own (one hashed pass
-- over each, grouped on the columns of its own tables, which the planner
-- sizes from their statistics: a few groups), and only those sums are put
-- together and summed again: a grouping over the union of the two would be
-- sized with no statistics at all, taken for tens of thousands of groups
-- and sorted on disk. The article's and warehouse's columns (each a function
-- of its key) are joined to the groups. A sum with nothing to add is 0, as
-- a sum of zeros was: the figures and their scale are those of one grouped
-- pass over the movements.
CREATE OR REPLACE VIEW view_stoc_la_data_balanta_ampuc AS
WITH b AS (
    SELECT 'I'::varchar(1) AS ie, m.magazie_sursa, m.conts_stoc, m.conta_stoc, m.articol, m.pret,
           sum(m.cant) FILTER (WHERE m.data_doc < l.data_incep) AS cant_init,
           sum(m.valoare_stoc) FILTER (WHERE m.data_doc < l.data_incep) AS valoare_init,
           sum(m.cant) FILTER (WHERE m.data_doc >= l.data_incep) AS cant_per,
           sum(m.valoare_stoc) FILTER (WHERE m.data_doc >= l.data_incep) AS valoare_per,
           NULL::date AS data_ultima_iesire, l.data_incep, l.data_sf
    FROM o_stoc_intrari('-infinity', 'infinity') m
    CROSS JOIN (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1) l
    WHERE m.data_doc <= l.data_sf
    GROUP BY m.pret, m.articol, m.magazie_sursa, m.conts_stoc, m.conta_stoc, l.data_incep, l.data_sf
    UNION ALL
    SELECT 'E'::varchar(1) AS ie, m.magazie_sursa, m.conts_stoc, m.conta_stoc, m.articol, m.pret,
           -sum(m.cant) FILTER (WHERE m.data_doc < l.data_incep) AS cant_init,
           -sum(m.valoare_stoc) FILTER (WHERE m.data_doc < l.data_incep) AS valoare_init,
           sum(m.cant) FILTER (WHERE m.data_doc >= l.data_incep) AS cant_per,
           sum(m.valoare_stoc) FILTER (WHERE m.data_doc >= l.data_incep) AS valoare_per,
           max(m.data_doc) AS data_ultima_iesire, l.data_incep, l.data_sf
    FROM o_stoc_iesiri('-infinity', 'infinity') m
    CROSS JOIN (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1) l
    WHERE m.data_doc <= l.data_sf
    GROUP BY m.pret, m.articol, m.magazie_sursa, m.conts_stoc, m.conta_stoc, l.data_incep, l.data_sf)
SELECT m.magazie_sursa, m.conts_stoc, m.conta_stoc, m.articol, a.um, m.pret,
       a.cod_art, a.grupa_articol, a.pret_amanunt, g.eu_punct_lucru,
       m.cant_sold_init, m.valoare_sold_init, m.cant_i, m.valoare_stoc_i, m.cant_e, m.valoare_stoc_e,
       m.cant_sold_init + m.cant_i - m.cant_e AS cant_sold_final,
       m.valoare_sold_init + m.valoare_stoc_i - m.valoare_stoc_e AS valoare_stoc_final,
       m.data_ultima_iesire, m.data_incep, m.data_sf
FROM (
    SELECT b.magazie_sursa, b.conts_stoc, b.conta_stoc, b.articol, b.pret,
           coalesce(sum(b.cant_init), 0) AS cant_sold_init,
           coalesce(sum(b.valoare_init), 0) AS valoare_sold_init,
           coalesce(sum(b.cant_per) FILTER (WHERE b.ie = 'I'), 0) AS cant_i,
           coalesce(sum(b.valoare_per) FILTER (WHERE b.ie = 'I'), 0) AS valoare_stoc_i,
           coalesce(sum(b.cant_per) FILTER (WHERE b.ie = 'E'), 0) AS cant_e,
           coalesce(sum(b.valoare_per) FILTER (WHERE b.ie = 'E'), 0) AS valoare_stoc_e,
           max(b.data_ultima_iesire) AS data_ultima_iesire, b.data_incep, b.data_sf
    FROM b
    GROUP BY b.pret, b.articol, b.magazie_sursa, b.conts_stoc, b.conta_stoc, b.data_incep, b.data_sf) m
LEFT JOIN magazie g ON g.magazie = m.magazie_sursa
LEFT JOIN articol a ON a.articol = m.articol;

-- The balance with the date of the last exit (stock by date of exit): the
-- days since the last exit up to data_sf, the whole data_sf - data_incep + 1
-- when nothing left in the period or before it.
CREATE VIEW view_stoc_la_data_balanta_data_ies AS
SELECT b.*, b.data_sf - coalesce(b.data_ultima_iesire, b.data_incep - 1) AS zile_de_la_iesire
FROM view_stoc_la_data_balanta_ampuc b;

-- Stock card lines: per warehouse, account, article, unit and price, one
-- opening line (sortare 0) and one line per movement of the period (sortare 1).
CREATE VIEW view_stoc_la_data_balanta_fisa AS
SELECT b.magazie_sursa, b.conts_stoc, b.conta_stoc, b.articol, b.um, b.pret, b.cod_art, b.eu_punct_lucru,
       0 AS sortare, NULL::date AS data_doc, NULL::varchar(7) AS tip_doc, NULL::varchar(15) AS nr_doc,
       NULL::varchar(25) AS com_int,
       b.cant_sold_init, b.valoare_sold_init, 0::numeric AS cant_i, 0::numeric AS valoare_stoc_i,
       0::numeric AS cant_e, 0::numeric AS valoare_stoc_e, b.data_incep, b.data_sf
FROM view_stoc_la_data_balanta_ampuc b
WHERE b.cant_sold_init <> 0 OR b.valoare_sold_init <> 0
UNION ALL
SELECT v.magazie_sursa, v.conts_stoc, v.conta_stoc, v.articol, v.um, v.pret, v.cod_art, v.eu_punct_lucru,
       1, v.data_doc, v.tip_doc, v.nr_doc, v.com_int,
       0, 0, v.cant_i, v.valoare_stoc_i, v.cant_e, v.valoare_stoc_e, v.data_incep, v.data_sf
FROM view_stoc_misc v;

-- The stock card lines with the warehouse's name (the cards' workbook).
CREATE VIEW view_stoc_la_data_balanta_gest AS
SELECT f.*, g.den_magazie,
       coalesce(f.cant_sold_init, 0) + coalesce(f.cant_i, 0) - coalesce(f.cant_e, 0) AS cant_linie,
       coalesce(f.valoare_sold_init, 0) + coalesce(f.valoare_stoc_i, 0) - coalesce(f.valoare_stoc_e, 0) AS valoare_linie
FROM view_stoc_la_data_balanta_fisa f
LEFT JOIN magazie g ON g.magazie = f.magazie_sursa;

-- ---------------------------------------------------------------- stock at a date

-- Every lot still in stock at data_sf: the entry line, its quantity, what
-- was taken from it up to data_sf and what is left, at the lot's price. The
-- value left is the lot's value less the values its exits were booked at
-- (each rounded, as in view_stoc_miscari), so that the stock at a date
-- equals the stock balance and the stock account: 10 at 12.345 less 3 is
-- 123.45 - 37.04 = 86.41, not 7 x 12.345 = 86.42.
CREATE VIEW view_stoc_la_data AS
WITH l AS (SELECT data_sf FROM data_list_curent LIMIT 1),
iesiri AS (
    SELECT s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i, sum(s.cant) AS cant_iesita,
           sum(round(s.cant * i.pret, 2)) AS valoare_iesita
    FROM doc_poz_stoc s CROSS JOIN l
    JOIN doc_poz i ON i.data_doc = s.data_doc_i AND i.tip_doc = s.tip_doc_i AND i.nr_doc = s.nr_doc_i AND i.scv = s.scv_i
    WHERE s.data_doc_e <= l.data_sf
      AND NOT EXISTS (SELECT 1 FROM doc x WHERE x.data_anulare IS NOT NULL AND x.data_doc = s.data_doc_e
                         AND x.tip_doc = s.tip_doc_e AND x.nr_doc = s.nr_doc_e)
    GROUP BY s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
SELECT m.magazie_sursa, g.den_magazie, g.eu_punct_lucru, g.tip_mag, g.aq,
       m.data_doc, m.tip_doc, m.nr_doc, m.scv, m.articol, a.cod_art, a.um, a.grupa_articol,
       m.pret, m.cant, coalesce(x.cant_iesita, 0) AS cant_scazuta,
       m.cant - coalesce(x.cant_iesita, 0) AS cant_sold,
       m.valoare_stoc - coalesce(x.valoare_iesita, 0) AS valoare_sold,
       m.partener, m.conts_stoc AS conts_db, m.conta_stoc AS conta_db, m.lot, m.data_expirare,
       m.tip_transfer_marfa, l.data_sf
FROM view_stoc_miscari m
CROSS JOIN l
LEFT JOIN iesiri x ON x.data_doc_i = m.data_doc AND x.tip_doc_i = m.tip_doc AND x.nr_doc_i = m.nr_doc AND x.scv_i = m.scv
LEFT JOIN magazie g ON g.magazie = m.magazie_sursa
LEFT JOIN articol a ON a.articol = m.articol
WHERE m.ie = 'I' AND m.data_doc <= l.data_sf AND m.cant - coalesce(x.cant_iesita, 0) <> 0;

-- Per warehouse and article (all prices), with the article's sale prices.
CREATE VIEW view_stoc_la_data_amu AS
SELECT s.magazie_sursa, s.den_magazie, s.eu_punct_lucru, s.articol, s.cod_art, s.um, s.grupa_articol,
       a.pret_vanz_lei, a.pret_amanunt, a.proc_tva,
       sum(s.cant_sold) AS cant_sold, sum(s.valoare_sold) AS valoare_sold,
       round(sum(s.cant_sold) * coalesce(a.pret_vanz_lei, 0), 2) AS valoare_vanz_lei,
       round(sum(s.cant_sold) * coalesce(a.pret_amanunt, 0), 2) AS valoare_amanunt,
       s.data_sf
FROM view_stoc_la_data s
LEFT JOIN articol a ON a.articol = s.articol
GROUP BY s.magazie_sursa, s.den_magazie, s.eu_punct_lucru, s.articol, s.cod_art, s.um, s.grupa_articol,
         a.pret_vanz_lei, a.pret_amanunt, a.proc_tva, s.data_sf;

-- Per warehouse, supplier, article, unit and price.
CREATE VIEW view_stoc_la_data_ampu AS
SELECT s.magazie_sursa, s.den_magazie, s.eu_punct_lucru, s.partener, s.articol, s.cod_art, s.um, s.pret,
       sum(s.cant_sold) AS cant_sold, sum(s.valoare_sold) AS valoare_sold, s.data_sf
FROM view_stoc_la_data s
GROUP BY s.magazie_sursa, s.den_magazie, s.eu_punct_lucru, s.partener, s.articol, s.cod_art, s.um, s.pret, s.data_sf;

-- Value per warehouse and supplier.
CREATE VIEW view_stoc_la_data_mp AS
SELECT s.magazie_sursa, s.den_magazie, s.eu_punct_lucru, s.partener,
       sum(s.valoare_sold) AS valoare_sold, s.data_sf
FROM view_stoc_la_data s
GROUP BY s.magazie_sursa, s.den_magazie, s.eu_punct_lucru, s.partener, s.data_sf;

-- Per warehouse, stock account, article, unit and price, with the article's
-- prices and their VAT-inclusive values (the native dataset's columns).
CREATE VIEW view_stoc_la_data_ampuc AS
SELECT s.articol::varchar(80) AS articol,
       s.magazie_sursa::varchar(5) AS magazie_sursa,
       s.pret::double precision AS pret,
       s.um::varchar(4) AS um,
       s.eu_punct_lucru::varchar(50) AS eu_punct_lucru,
       s.conts_db::varchar(7) AS conts_db,
       s.conta_db::varchar(25) AS conta_db,
       sum(s.cant)::double precision AS cant,
       0::double precision AS cant_refuzata,
       sum(s.cant_scazuta)::double precision AS cant_scazuta,
       sum(s.cant_sold)::double precision AS cant_sold,
       s.data_sf,
       sum(s.valoare_sold) AS valoare_sold,
       s.cod_art::text AS cod_art,
       s.grupa_articol::varchar(30) AS grupa_articol,
       a.proc_tva::double precision AS proc_tva,
       a.pret_vanz_lei::double precision AS pret_vanz_lei,
       a.pret_ridicata::double precision AS pret_ridicata,
       a.pret_amanunt::double precision AS pret_amanunt,
       a.ordin_pret::varchar(30) AS ordin_pret,
       a.data_pret,
       a.stoc_min::double precision AS stoc_min,
       s.den_magazie::varchar(50) AS den_magazie,
       s.aq,
       s.tip_mag::varchar(15) AS tip_mag,
       round(s.pret * (1 + a.proc_tva / 100), 5)::numeric(18, 5) AS pret_tva,
       round(coalesce(a.pret_vanz_lei, 0) * (1 + a.proc_tva / 100), 5)::numeric(18, 5) AS pret_vanz_lei_tva,
       round(coalesce(a.pret_ridicata, 0) * (1 + a.proc_tva / 100), 5)::numeric(18, 5) AS pret_ridicata_tva,
       round(coalesce(a.pret_amanunt, 0), 5)::numeric(18, 5) AS pret_amanunt_tva,
       round(sum(s.cant_sold) * coalesce(a.pret_vanz_lei, 0), 5)::numeric(18, 5) AS valoare_vanz_lei,
       round(sum(s.cant_sold) * coalesce(a.pret_ridicata, 0), 5)::numeric(18, 5) AS valoare_ridicata,
       round(sum(s.cant_sold) * coalesce(a.pret_amanunt, 0) / (1 + a.proc_tva / 100), 5)::numeric(18, 5) AS valoare_amanunt,
       round(sum(s.valoare_sold) * (1 + a.proc_tva / 100), 2) AS valoare_sold_tva,
       round(sum(s.cant_sold) * coalesce(a.pret_vanz_lei, 0) * (1 + a.proc_tva / 100), 2) AS valoare_vanz_lei_tva,
       round(sum(s.cant_sold) * coalesce(a.pret_ridicata, 0) * (1 + a.proc_tva / 100), 2) AS valoare_ridicata_tva,
       round(sum(s.cant_sold) * coalesce(a.pret_amanunt, 0), 2) AS valoare_amanunt_tva
FROM view_stoc_la_data s
LEFT JOIN articol a ON a.articol = s.articol
GROUP BY s.articol, s.magazie_sursa, s.pret, s.um, s.eu_punct_lucru, s.conts_db, s.conta_db, s.data_sf,
         s.cod_art, s.grupa_articol, a.proc_tva, a.pret_vanz_lei, a.pret_ridicata, a.pret_amanunt, a.ordin_pret,
         a.data_pret, a.stoc_min, s.den_magazie, s.aq, s.tip_mag;

-- ---------------------------------------------------------------- ageing

-- Age bands of the stock at data_sf by the lot's entry date.
CREATE VIEW view_stoc_la_data_vechime AS
SELECT s.*, s.data_sf - s.data_doc AS zile_vechime,
       CASE WHEN s.data_sf - s.data_doc <= 30 THEN '1. 0-30 zile'
            WHEN s.data_sf - s.data_doc <= 90 THEN '2. 31-90 zile'
            WHEN s.data_sf - s.data_doc <= 180 THEN '3. 91-180 zile'
            WHEN s.data_sf - s.data_doc <= 365 THEN '4. 181-365 zile'
            ELSE '5. peste 365 zile' END::varchar(20) AS per_vechime
FROM view_stoc_la_data s;

CREATE VIEW view_stoc_la_data_per_vechime AS
SELECT v.articol, v.cod_art, v.um, v.per_vechime, v.magazie_sursa, v.eu_punct_lucru,
       sum(v.cant_sold) AS cant_sold, sum(v.valoare_sold) AS valoare_sold, v.data_sf
FROM view_stoc_la_data_vechime v
GROUP BY v.articol, v.cod_art, v.um, v.per_vechime, v.magazie_sursa, v.eu_punct_lucru, v.data_sf;

CREATE VIEW view_stoc_la_data_per_vechime_mag_cont AS
SELECT v.magazie_sursa, v.den_magazie, v.conts_db, v.conta_db, v.per_vechime, v.articol, v.cod_art, v.um,
       v.eu_punct_lucru, sum(v.cant_sold) AS cant_sold, sum(v.valoare_sold) AS valoare_sold, v.data_sf
FROM view_stoc_la_data_vechime v
GROUP BY v.magazie_sursa, v.den_magazie, v.conts_db, v.conta_db, v.per_vechime, v.articol, v.cod_art, v.um,
         v.eu_punct_lucru, v.data_sf;

-- By entry type (the type of the entry document) and transfer type.
CREATE VIEW view_stoc_la_data_per_vechime_qn AS
SELECT v.tip_doc AS tip_intrare, coalesce(v.tip_transfer_marfa, '')::varchar(25) AS tip_transfer,
       v.articol, v.cod_art, v.um, v.per_vechime, v.magazie_sursa, v.eu_punct_lucru,
       sum(v.cant_sold) AS cant_sold, sum(v.valoare_sold) AS valoare_sold, v.data_sf
FROM view_stoc_la_data_vechime v
GROUP BY v.tip_doc, v.tip_transfer_marfa, v.articol, v.cod_art, v.um, v.per_vechime, v.magazie_sursa,
         v.eu_punct_lucru, v.data_sf;

-- ---------------------------------------------------------------- receipts' markup

-- Receipt lines of the period with their retail value, the VAT it holds and
-- the markup: retail - VAT - purchase value.
CREATE VIEW view_nir_adaos_comercial AS
SELECT g.eu_punct_lucru, d.magazie_sursa, g.den_magazie, p.proc_tva, p.data_doc, p.tip_doc, p.nr_doc, p.scv,
       d.tip_doc_fel, d.partener, coalesce(p.com_int, d.com_int) AS com_int, p.conts_stoc,
       p.articol, a.cod_art, a.um, p.cant, p.pret, p.pret_amanunt,
       round(p.cant * p.pret, 2) AS valoare_achizitie,
       round(p.cant * coalesce(p.pret_amanunt, 0), 2) AS valoare_amanunt,
       round(round(p.cant * coalesce(p.pret_amanunt, 0), 2) * p.proc_tva / (100 + p.proc_tva), 2) AS tva_neexigibil,
       round(p.cant * coalesce(p.pret_amanunt, 0), 2)
         - round(round(p.cant * coalesce(p.pret_amanunt, 0), 2) * p.proc_tva / (100 + p.proc_tva), 2)
         - round(p.cant * p.pret, 2) AS adaos,
       l.data_incep, l.data_sf
FROM doc_poz p
JOIN doc d ON d.data_doc = p.data_doc AND d.tip_doc = p.tip_doc AND d.nr_doc = p.nr_doc
CROSS JOIN (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1) l
LEFT JOIN magazie g ON g.magazie = d.magazie_sursa
LEFT JOIN articol a ON a.articol = p.articol
WHERE p.data_doc BETWEEN l.data_incep AND l.data_sf AND d.data_anulare IS NULL;

-- Purchase and sales VAT journals and the purchase lists of a period.
--
-- Each journal is computed once per document over every date
-- (view_jurnal_cump2007_doc, view_jurnal_vinz2007_doc); the period views
-- take the rows of data_list's data_incep .. data_sf (both days included),
-- and the group journals of the management database read the same
-- all-dates views of each member company through its foreign tables.
-- A base is classified by the rate row of cota_tva in force on the
-- document's day.

-- The standard rate before 2010-07-01 and from 2010-07-01 (the other bounds
-- are the purchase journals' rows).
INSERT INTO cota_tva (data_valabilitate, proc_tva, categorie_tva) VALUES
    ('2000-01-01', 19, 'mare'), ('2000-01-01', 9, 'mica'), ('2008-12-01', 5, 'mai_mica'),
    ('2010-07-01', 24, 'mare'), ('2010-07-01', 9, 'mica'), ('2010-07-01', 5, 'mai_mica'),
    ('2025-08-01', 21, 'mare'), ('2025-08-01', 11, 'mica')
ON CONFLICT DO NOTHING;

-- The sales journal a document type goes to ('Intern', 'Intracomunitar',
-- 'Export'); null for documents that are not sales invoices.
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS tip_jurnal_vanz varchar(30);
-- The invoice a document is based on (the lei invoice of a foreign-currency
-- customer invoice names it).
ALTER TABLE doc ADD COLUMN IF NOT EXISTS tip_doc_baza varchar(7);
-- The goods and VAT parts of a document's value.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS val_mon_marfa numeric(18, 2);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS val_mon_tva numeric(18, 2);
-- The journals of VAT on payment / collection read the earlier documents
-- with that VAT as well as those of the period.
CREATE INDEX IF NOT EXISTS doc_tva_la_incasare_idx ON doc (data_doc) WHERE da_nu_tva_la_incasare;

-- Each rate of cota_tva with the days it is in force: from its row's
-- data_valabilitate up to (without) the next row of the same rate,
-- data_valabilitate_urm ('infinity' for the last one). A line of a day is
-- classified by the period of its rate that holds the day, joined once by
-- range instead of a search of cota_tva per line.
CREATE OR REPLACE VIEW view_cota_tva_perioada AS
SELECT c.proc_tva, c.categorie_tva, c.data_valabilitate,
       coalesce(lead(c.data_valabilitate) OVER (PARTITION BY c.proc_tva ORDER BY c.data_valabilitate),
                'infinity'::date) AS data_valabilitate_urm
  FROM cota_tva c;

-- The intervals in which no row of cota_tva comes into force, each with the
-- rates in force over it and their categories (cote[i] is of categorii[i];
-- nr_categorii[i] is that category as a number: 1 'mare', 2 'mica',
-- 3 'mai_mica'). The journals join a document to its interval once and
-- classify each of its lines by the position of the line's rate in cote (no
-- position: not taxable).
CREATE OR REPLACE VIEW view_cota_tva_interval AS
SELECT z.data_valabilitate, z.data_valabilitate_urm,
       array_agg(c.proc_tva ORDER BY c.proc_tva) AS cote,
       array_agg(c.categorie_tva ORDER BY c.proc_tva) AS categorii,
       array_agg(CASE c.categorie_tva WHEN 'mare' THEN 1 WHEN 'mica' THEN 2 WHEN 'mai_mica' THEN 3 END
                 ORDER BY c.proc_tva) AS nr_categorii
  FROM (SELECT x.data_valabilitate,
               coalesce(lead(x.data_valabilitate) OVER (ORDER BY x.data_valabilitate), 'infinity'::date)
                   AS data_valabilitate_urm
          FROM (SELECT DISTINCT data_valabilitate FROM cota_tva) x) z
  JOIN view_cota_tva_perioada c ON z.data_valabilitate >= c.data_valabilitate
                                AND z.data_valabilitate < c.data_valabilitate_urm
 GROUP BY z.data_valabilitate, z.data_valabilitate_urm;

-- The lines of one document as both VAT journals read them: the VAT
-- treatment as a number (tt: 0 normal, 1 reverse charge 'TAXINV', 2 special
-- scheme 'REGSPEC', 3 exempt 'SCUTIT', 4 any other), the rate, the line's
-- account, its base in lei at the rate pcurs (the amount as it stands, not
-- multiplied, for lei or a rate of 1; rounded to the cent), the category of
-- its rate as a number (its position in pcote picks it from pnr_categorii,
-- see view_cota_tva_interval; none: not a rate in force) and the VAT of the
-- rounded base. Called with columns of the journal's document it is inlined
-- into the journal's query (a plain SQL body, STABLE, not STRICT), so the
-- lines are read by the document's key as before. The table is named with
-- its schema: the group journals read the journals through postgres_fdw,
-- whose sessions search pg_catalog only.
CREATE OR REPLACE FUNCTION o_jurnal_linii(pdata_doc date, ptip_doc varchar, pnr_doc varchar, pcurs numeric,
                                          pcote numeric[], pnr_categorii integer[])
RETURNS TABLE (tt integer, proc_tva numeric, conts varchar, baza numeric, categorie integer, tva numeric)
LANGUAGE sql STABLE AS $$
    SELECT b.tt, b.proc_tva, b.conts, b.baza, b.categorie, round(b.baza * b.proc_tva / 100, 2)
      FROM (SELECT CASE coalesce(p.tip_tratare_tva, 'NORMAL') WHEN 'NORMAL' THEN 0 WHEN 'TAXINV' THEN 1
                        WHEN 'REGSPEC' THEN 2 WHEN 'SCUTIT' THEN 3 ELSE 4 END AS tt,
                   p.proc_tva::numeric AS proc_tva, p.conts::varchar AS conts,
                   round(CASE WHEN pcurs IS NULL OR pcurs = 1 THEN p.cant * p.pret ELSE p.cant * p.pret * pcurs END, 2)
                       AS baza,
                   pnr_categorii[array_position(pcote, p.proc_tva::numeric)] AS categorie
              FROM public.doc_poz p
             WHERE p.data_doc = pdata_doc AND p.tip_doc = ptip_doc AND p.nr_doc = pnr_doc
            -- each line's amounts and category computed once, not in every sum that reads them
            OFFSET 0) b
$$;

-- ---------------------------------------------------------------- purchases

-- One row per purchase line of any date: base and VAT in lei (the VAT of the
-- rounded base), the bucket of its rate on the document's day.
CREATE OR REPLACE VIEW view_jurnal_cump_poz_doc AS
SELECT d.data_doc, d.tip_doc, d.nr_doc, p.scv,
       d.eu_punct_lucru,
       t.tip_jurnal_cump AS tip_jurnal_c,
       d.partener, d.com_int, d.da_nu_tva_la_incasare,
       coalesce(p.tip_tratare_tva, 'NORMAL') AS tip_tratare_tva,
       p.proc_tva,
       round(p.cant * p.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2) AS baza,
       round(round(p.cant * p.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2) * p.proc_tva / 100, 2) AS tva,
       c.categorie_tva,
       d.loc, d.partener_punct_lucru, p.conts
  FROM doc d
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.tip_jurnal_cump IS NOT NULL
  JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
  LEFT JOIN view_cota_tva_perioada c ON c.proc_tva = p.proc_tva AND d.data_doc >= c.data_valabilitate
        AND d.data_doc < c.data_valabilitate_urm
 WHERE d.data_anulare IS NULL;

-- The lines of the report period (the same columns as before).
CREATE OR REPLACE VIEW view_jurnal_cump_poz AS
SELECT v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.eu_punct_lucru, v.tip_jurnal_c, v.partener, v.com_int,
       v.da_nu_tva_la_incasare, v.tip_tratare_tva, v.proc_tva, v.baza, v.tva, v.categorie_tva,
       data_list_curent.data_incep, data_list_curent.data_sf
  FROM data_list_curent
  JOIN view_jurnal_cump_poz_doc v ON v.data_doc BETWEEN data_list_curent.data_incep AND data_list_curent.data_sf;

-- One row per purchase document of any date with the journal's amounts
-- (see the buckets of view_jurnal_cump2007), the acquisition kind (goods or
-- services), the purpose (resale: stock accounts 371, else own needs), the
-- rate group (highest rate of the document), the special scheme (margin,
-- 'REGSPEC') and the art. 150 purchases (reverse charge from abroad). The
-- lines of each document are summed beside it (no sort of a period's lines),
-- each classified through the document's interval of view_cota_tva_interval.
-- A document goes to one journal type, so each line is given once the
-- column its base and VAT go to (coloana) and one sum per column serves
-- every type: 1-3 the standard, reduced and second reduced rate of an
-- internal or import purchase, 1 also the taxed lines of an intra-community
-- purchase and every line of an intra-community service; 4 the base not
-- taxable (internal: neimpozabile, import: val_neimp_tara_import, intra-
-- community: exempt or at rate 0). The reverse charge sums serve both the
-- reverse charge and the art. 150 columns.
CREATE OR REPLACE VIEW view_jurnal_cump2007_doc AS
SELECT d.eu_punct_lucru, t.tip_jurnal_cump AS tip_jurnal_c, d.data_doc, d.tip_doc, d.nr_doc, d.partener, pa.cod_cci,
       d.com_int, d.da_nu_tva_la_incasare,
       s.val_doc,
       (CASE WHEN t.ii THEN s.baza1 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_baza_mare,
       (CASE WHEN t.ii THEN s.tva1 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_tva_mare,
       (CASE WHEN t.ii THEN s.baza2 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_baza_mica,
       (CASE WHEN t.ii THEN s.tva2 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_tva_mica,
       (CASE WHEN t.ii THEN s.baza3 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_baza_mai_mica,
       (CASE WHEN t.ii THEN s.tva3 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_tva_mai_mica,
       (CASE WHEN t.jurnal = 4 THEN s.baza4 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_neimp_tara_import,
       (CASE WHEN t.jurnal = 1 THEN s.baza4 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS neimpozabile,
       (CASE WHEN t.jurnal = 2 THEN s.baza1 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_baza_intracomunitara,
       (CASE WHEN t.jurnal = 2 THEN s.tva1 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_tva_intracomunitara,
       (CASE WHEN t.jurnal = 2 THEN s.baza4 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_neimp_intracomunitara,
       (CASE WHEN t.jurnal = 3 THEN s.baza1 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_baza_intracomunitara_servicii,
       (CASE WHEN t.jurnal = 3 THEN s.tva1 ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_tva_intracomunitara_servicii,
       (CASE WHEN t.ii THEN s.baza_taxinv ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_baza_taxa_inversa,
       (CASE WHEN t.ii THEN s.tva_taxinv ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_tva_taxa_inversa,
       d.loc::varchar(50) AS loc, d.partener_punct_lucru::varchar(50) AS partener_punct_lucru,
       s.gr_proc_tva,
       (CASE WHEN t.jurnal = 3 THEN 'Servicii' ELSE 'Bunuri' END)::varchar(20) AS tip_achizitie,
       s.tip_jurnal_nevoi,
       s.baza_regspec::numeric(18, 2) AS val_baza_regim_special, s.tva_regspec::numeric(18, 2) AS val_tva_regim_special,
       (CASE WHEN t.jurnal IN (3, 4) THEN s.baza_taxinv ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_baza_art_150,
       (CASE WHEN t.jurnal IN (3, 4) THEN s.tva_taxinv ELSE 0::numeric(18, 2) END)::numeric(18, 2) AS val_tva_art_150
  FROM doc d
  -- the journal type of each document type as a number, once per type
  JOIN (SELECT t.tip_doc, t.tip_jurnal_cump, x.jurnal, x.jurnal IN (1, 4) AS ii
          FROM tip_doc t
         CROSS JOIN LATERAL (SELECT CASE t.tip_jurnal_cump WHEN 'Intern' THEN 1 WHEN 'Intracomunitar' THEN 2
                                    WHEN 'IntracomunitarServicii' THEN 3 WHEN 'Import' THEN 4 ELSE 0 END AS jurnal) x
         WHERE t.tip_jurnal_cump IS NOT NULL
        OFFSET 0) t ON t.tip_doc = d.tip_doc
  LEFT JOIN view_cota_tva_interval r ON d.data_doc >= r.data_valabilitate AND d.data_doc < r.data_valabilitate_urm
 CROSS JOIN LATERAL (
    -- the document's lines summed (none: no row), each column sum in the journal's money type once: the
    -- journal columns above only choose among them
    SELECT sum(l.baza + CASE WHEN t.ii AND l.tt <> 1 THEN l.tva ELSE 0 END)::numeric(18, 2) AS val_doc,
           coalesce(sum(l.baza) FILTER (WHERE l.coloana = 1), 0)::numeric(18, 2) AS baza1,
           coalesce(sum(l.tva) FILTER (WHERE l.coloana = 1), 0)::numeric(18, 2) AS tva1,
           coalesce(sum(l.baza) FILTER (WHERE l.coloana = 2), 0)::numeric(18, 2) AS baza2,
           coalesce(sum(l.tva) FILTER (WHERE l.coloana = 2), 0)::numeric(18, 2) AS tva2,
           coalesce(sum(l.baza) FILTER (WHERE l.coloana = 3), 0)::numeric(18, 2) AS baza3,
           coalesce(sum(l.tva) FILTER (WHERE l.coloana = 3), 0)::numeric(18, 2) AS tva3,
           coalesce(sum(l.baza) FILTER (WHERE l.coloana = 4), 0)::numeric(18, 2) AS baza4,
           coalesce(sum(l.baza) FILTER (WHERE l.tt = 1), 0)::numeric(18, 2) AS baza_taxinv,
           coalesce(sum(l.tva) FILTER (WHERE l.tt = 1), 0)::numeric(18, 2) AS tva_taxinv,
           coalesce(sum(l.baza) FILTER (WHERE l.tt = 2), 0) AS baza_regspec,
           coalesce(sum(l.tva) FILTER (WHERE l.tt = 2), 0) AS tva_regspec,
           max(l.proc_tva)::numeric(9, 4) AS gr_proc_tva,
           (CASE WHEN bool_or(coalesce(l.conts, '') LIKE '371%') THEN 'Revanzare' ELSE 'Nevoi proprii' END)
               ::varchar(20) AS tip_jurnal_nevoi
      FROM (SELECT b.*,
                   CASE WHEN t.ii THEN
                            -- taxed at a rate in force (its category is the column); not taxable (exempt, or
                            -- a rate not in force); reverse charge and special scheme have sums of their own
                            CASE WHEN b.tt IN (1, 2) THEN NULL
                                 WHEN b.tt = 3 OR b.categorie IS NULL THEN 4
                                 ELSE b.categorie END
                        WHEN t.jurnal = 2 THEN
                            CASE WHEN b.tt = 3 OR b.proc_tva = 0 THEN 4 ELSE 1 END
                        WHEN t.jurnal = 3 THEN 1 END AS coloana
              -- (a treatment other than the three counts as normal)
              FROM o_jurnal_linii(d.data_doc, d.tip_doc, d.nr_doc, d.curs, r.cote, r.nr_categorii) b
            OFFSET 0) l
    HAVING count(*) > 0) s
  LEFT JOIN partener pa ON pa.partener = d.partener
 WHERE d.data_anulare IS NULL;

-- The purchase journal of the report period: the columns it had first, then
-- those of the printed journal and its workbook.
CREATE OR REPLACE VIEW view_jurnal_cump2007 AS
SELECT j.eu_punct_lucru, j.tip_jurnal_c, j.data_doc, j.tip_doc, j.nr_doc, j.partener, j.cod_cci,
       j.com_int, j.da_nu_tva_la_incasare, dl.data_incep, dl.data_sf,
       j.val_doc, j.val_baza_mare, j.val_tva_mare, j.val_baza_mica, j.val_tva_mica, j.val_baza_mai_mica,
       j.val_tva_mai_mica, j.val_neimp_tara_import, j.neimpozabile, j.val_baza_intracomunitara,
       j.val_tva_intracomunitara, j.val_neimp_intracomunitara, j.val_baza_intracomunitara_servicii,
       j.val_tva_intracomunitara_servicii, j.val_baza_taxa_inversa, j.val_tva_taxa_inversa,
       j.loc, j.partener_punct_lucru, j.gr_proc_tva, j.tip_achizitie, j.tip_jurnal_nevoi,
       j.val_baza_regim_special, j.val_tva_regim_special, j.val_baza_art_150, j.val_tva_art_150,
       dl.data_incep AS data_incep_list, dl.data_sf AS data_sf_list
  FROM data_list_curent dl
 CROSS JOIN LATERAL (SELECT * FROM view_jurnal_cump2007_doc d
                      WHERE d.data_doc BETWEEN dl.data_incep AND dl.data_sf OFFSET 0) j;

-- The journal before 2007: the same documents and amounts.
CREATE OR REPLACE VIEW view_jurnal_cump AS
SELECT * FROM view_jurnal_cump2007;

-- The purchases of the research orders (internal orders under 'CERCETARE'),
-- with their journal type as tip_jurnal_ovelt and what was paid on each
-- document up to the end of the period.
CREATE OR REPLACE VIEW view_jurnal_cump_plati_cercetare AS
SELECT j.eu_punct_lucru, j.tip_jurnal_c AS tip_jurnal_ovelt, j.data_doc, j.tip_doc, j.nr_doc, j.partener, j.cod_cci,
       j.com_int, ci.com_int_sup, j.da_nu_tva_la_incasare, j.data_incep, j.data_sf,
       j.val_doc, j.val_baza_mare, j.val_tva_mare, j.val_baza_mica, j.val_tva_mica, j.val_baza_mai_mica,
       j.val_tva_mai_mica, j.val_neimp_tara_import, j.neimpozabile, j.val_baza_intracomunitara,
       j.val_tva_intracomunitara, j.val_neimp_intracomunitara, j.val_baza_intracomunitara_servicii,
       j.val_tva_intracomunitara_servicii, j.val_baza_taxa_inversa, j.val_tva_taxa_inversa,
       coalesce(pl.val_platit, 0)::numeric(18, 2) AS val_platit,
       pl.data_ultima_plata
  FROM view_jurnal_cump2007 j
  JOIN com_int ci ON ci.com_int = j.com_int AND upper(ci.com_int_sup) = 'CERCETARE'
  LEFT JOIN LATERAL (
      SELECT sum(f.val_com) AS val_platit, max(f.data_doc_fin) AS data_ultima_plata
        FROM doc_fin_activ f
       WHERE f.data_doc_com = j.data_doc AND f.tip_doc_com = j.tip_doc AND f.nr_doc_com = j.nr_doc
         AND f.data_doc_fin <= j.data_sf) pl ON true;

-- The part of an amount of a document (its VAT at one rate in lei, its base
-- in lei) that `pplatit` of the document's value `pval_doc` stands for, both
-- in the document's currency (a payment is made in the invoice's currency):
-- the amount in the ratio paid / value, rounded as a whole, the whole amount
-- once the value is paid. A payment's share is the difference of this part
-- after and before it, so the shares of successive payments add up to the
-- amount exactly: the last one takes the remainder. The VAT-on-payment and
-- VAT-on-collection journals release VAT by it.
CREATE OR REPLACE FUNCTION o_parte_platita(pvaloare numeric, pval_doc numeric, pplatit numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN coalesce(pval_doc, 0) = 0 OR coalesce(pplatit, 0) = 0 THEN 0::numeric
                WHEN pplatit / pval_doc >= 1 THEN coalesce(pvaloare, 0)
                WHEN pplatit / pval_doc <= 0 THEN 0::numeric
                ELSE round(coalesce(pvaloare, 0) * pplatit / pval_doc, 2) END
$$;

-- The share of the amount that one payment stands for: the part after it
-- less the part before it.
CREATE OR REPLACE FUNCTION o_parte_din_plata(pvaloare numeric, pval_doc numeric, pinainte numeric, pdupa numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT o_parte_platita(pvaloare, pval_doc, pdupa) - o_parte_platita(pvaloare, pval_doc, pinainte)
$$;

-- The settlements of the documents with VAT on payment or collection (not
-- cancelled, of any date), in the order they count (from the later of the
-- settlement's day and the document's: data_efect), with what was paid on
-- the document before each and with it (rn: the settlement's place). The
-- journals of VAT on payment and on collection release VAT by these sums.
CREATE OR REPLACE VIEW view_plati_tva_la_incasare AS
SELECT p.*, sum(p.val_com) OVER w - p.val_com AS platit_inainte_de_ea, sum(p.val_com) OVER w AS platit_cu_ea,
       row_number() OVER w AS rn
  FROM (SELECT d.data_doc, d.tip_doc, d.nr_doc, f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, f.val_com,
               greatest(f.data_doc_fin, d.data_doc) AS data_efect
          FROM doc d
          JOIN doc_fin_activ f ON f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc AND f.nr_doc_com = d.nr_doc
         WHERE d.da_nu_tva_la_incasare AND d.data_anulare IS NULL) p
WINDOW w AS (PARTITION BY p.data_doc, p.tip_doc, p.nr_doc
             ORDER BY p.data_efect, p.data_doc_fin, p.tip_doc_fin, p.nr_doc_fin ROWS UNBOUNDED PRECEDING);

-- The value a document's settlements are measured against: its value in its
-- own currency (doc.val_mon, what its payments are made in), else, for a
-- document with no value typed, its value in lei from the journal.
CREATE OR REPLACE FUNCTION o_valoare_de_platit(pdata_doc date, ptip_doc varchar, pnr_doc varchar, pval_doc_lei numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT nullif(d.val_mon, 0) FROM doc d
                      WHERE d.data_doc = pdata_doc AND d.tip_doc = ptip_doc AND d.nr_doc = pnr_doc), pval_doc_lei)
$$;

-- The lines of the journals of VAT on payment (purchases) and on collection
-- (sales) that one document gives in the period pincep .. psf, the one
-- definition both journals are built on. The document is given by its key,
-- whether it has VAT on payment (pla_plata), its value in its currency
-- (pvaloare, see o_valoare_de_platit) and its bases and VAT per rate in lei
-- (pbaze, ptva: the same rates in the same order). Rows (tip_rand):
--   'Factura'   the document, when it is of the period: factura 1, its
--               amounts count on this row only; a document without VAT on
--               payment makes its whole VAT due here (baze_ded, tva_ded);
--   ptip_plata  ('Plata', 'Incasare') each settlement counted in the period
--               (from the later of its own day and the document's) on a
--               document with VAT on payment: the amount (in the document's
--               currency) and, per rate, the base and VAT in lei it makes
--               due: that share of them, the last settlement taking the
--               remainder;
--   'Sold 4428' an earlier document with VAT on payment whose VAT is not yet
--               wholly due and that nothing settled in the period.
-- Account 4428 (VAT not yet due) per such document: its VAT on its
-- 'Factura' row (rulaj_4428_factura), each settlement's VAT on its row
-- (rulaj_4428_plata), the opening (before pincep) and the closing (at psf)
-- on the document's first row of the period: opening + document - settled =
-- closing, to the cent, and a wholly settled document leaves nothing.
CREATE OR REPLACE FUNCTION o_tva_la_plata_randuri(
    pdata_doc date, ptip_doc varchar, pnr_doc varchar, pla_plata boolean, pvaloare numeric,
    pbaze numeric[], ptva numeric[], pincep date, psf date, ptip_plata varchar)
RETURNS TABLE (tip_rand varchar, factura numeric, data_doc_fin date, nr_doc_fin varchar, val_platita numeric,
               baze_ded numeric[], tva_ded numeric[], sold_initial_4428 numeric, rulaj_4428_factura numeric,
               rulaj_4428_plata numeric, sold_final_4428 numeric)
LANGUAGE sql STABLE AS $$
WITH p AS (
    -- the document's settlements up to the end of the period
    SELECT v.data_doc_fin, v.nr_doc_fin, v.val_com, v.platit_inainte_de_ea, v.platit_cu_ea, v.rn,
           v.data_efect >= pincep AS in_perioada
      FROM view_plati_tva_la_incasare v
     WHERE pla_plata AND v.data_doc = pdata_doc AND v.tip_doc = ptip_doc AND v.nr_doc = pnr_doc
       AND v.data_doc_fin <= psf),
s AS (
    -- settled before the period, up to its end, the first settlement of the period, and the VAT
    -- still not due after each of the two sums
    SELECT a.*,
           (SELECT coalesce(sum(t - o_parte_platita(t, pvaloare, a.inainte)), 0) FROM unnest(ptva) t) AS rest_inainte,
           (SELECT coalesce(sum(t - o_parte_platita(t, pvaloare, a.final)), 0) FROM unnest(ptva) t) AS rest_final
      FROM (SELECT coalesce(sum(p.val_com) FILTER (WHERE NOT p.in_perioada), 0) AS inainte,
                   coalesce(sum(p.val_com), 0) AS final,
                   min(p.rn) FILTER (WHERE p.in_perioada) AS rn_prima
              FROM p) a),
r AS (
    SELECT 'Factura'::varchar AS tip_rand, 1::numeric AS factura, NULL::date AS data_doc_fin,
           NULL::varchar AS nr_doc_fin, NULL::numeric AS val_platita,
           CASE WHEN pla_plata THEN array_fill(0::numeric, ARRAY[cardinality(pbaze)]) ELSE pbaze END AS baze_ded,
           CASE WHEN pla_plata THEN array_fill(0::numeric, ARRAY[cardinality(ptva)]) ELSE ptva END AS tva_ded,
           true AS primul
     WHERE pdata_doc >= pincep
    UNION ALL
    SELECT ptip_plata, 0, p.data_doc_fin, p.nr_doc_fin, p.val_com,
           ARRAY(SELECT o_parte_din_plata(u.x, pvaloare, p.platit_inainte_de_ea, p.platit_cu_ea)
                   FROM unnest(pbaze) WITH ORDINALITY u(x, i) ORDER BY u.i),
           ARRAY(SELECT o_parte_din_plata(u.x, pvaloare, p.platit_inainte_de_ea, p.platit_cu_ea)
                   FROM unnest(ptva) WITH ORDINALITY u(x, i) ORDER BY u.i),
           pdata_doc < pincep AND p.rn = s.rn_prima
      FROM p, s
     WHERE p.in_perioada
    UNION ALL
    SELECT 'Sold 4428', 0, NULL, NULL, NULL, array_fill(0::numeric, ARRAY[cardinality(pbaze)]),
           array_fill(0::numeric, ARRAY[cardinality(ptva)]), true
      FROM s
     WHERE pla_plata AND pdata_doc < pincep AND s.rn_prima IS NULL AND s.rest_inainte <> 0)
SELECT r.tip_rand, r.factura, r.data_doc_fin, r.nr_doc_fin, r.val_platita, r.baze_ded, r.tva_ded,
       CASE WHEN pla_plata AND r.primul AND pdata_doc < pincep THEN s.rest_inainte ELSE 0 END,
       CASE WHEN pla_plata AND r.factura = 1 THEN (SELECT coalesce(sum(t), 0) FROM unnest(ptva) t) ELSE 0 END,
       CASE WHEN pla_plata AND r.tip_rand = ptip_plata THEN (SELECT coalesce(sum(t), 0) FROM unnest(r.tva_ded) t)
            ELSE 0 END,
       CASE WHEN pla_plata AND r.primul THEN s.rest_final ELSE 0 END
  FROM r, s
$$;

-- The journal of VAT on payment (and its summary), one row per line of the
-- journal (tip_rand, see o_tva_la_plata_randuri): 'Factura' each purchase
-- document of the period, 'Plata' each payment counted in the period on a
-- document with VAT on payment, of any date, with the base and VAT per rate
-- that it makes deductible, 'Sold 4428' an earlier such document that
-- nothing paid in the period. Documents with VAT on payment are under
-- tip_jurnal_c 'Deductibile'. Account 4428 (VAT not yet deductible): debited
-- with the documents' VAT, credited with what the payments make deductible.
CREATE OR REPLACE VIEW view_jurnal_cump_plati AS
WITH dl AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT j.eu_punct_lucru,
       (CASE WHEN j.da_nu_tva_la_incasare THEN 'Deductibile' ELSE j.tip_jurnal_c END)::varchar(30) AS tip_jurnal_c,
       j.tip_jurnal_c AS tip_jurnal_doc,
       j.data_doc, j.tip_doc, j.nr_doc, j.partener, j.cod_cci, j.com_int, j.da_nu_tva_la_incasare,
       -- the document's amounts on its 'Factura' row only
       (j.val_doc * r.factura)::numeric(18, 2) AS val_doc, (j.val_baza_mare * r.factura)::numeric(18, 2) AS val_baza_mare,
       (j.val_tva_mare * r.factura)::numeric(18, 2) AS val_tva_mare, (j.val_baza_mica * r.factura)::numeric(18, 2) AS val_baza_mica,
       (j.val_tva_mica * r.factura)::numeric(18, 2) AS val_tva_mica,
       (j.val_baza_mai_mica * r.factura)::numeric(18, 2) AS val_baza_mai_mica,
       (j.val_tva_mai_mica * r.factura)::numeric(18, 2) AS val_tva_mai_mica,
       (j.val_neimp_tara_import * r.factura)::numeric(18, 2) AS val_neimp_tara_import,
       (j.neimpozabile * r.factura)::numeric(18, 2) AS neimpozabile,
       (j.val_baza_intracomunitara * r.factura)::numeric(18, 2) AS val_baza_intracomunitara,
       (j.val_tva_intracomunitara * r.factura)::numeric(18, 2) AS val_tva_intracomunitara,
       (j.val_neimp_intracomunitara * r.factura)::numeric(18, 2) AS val_neimp_intracomunitara,
       (j.val_baza_intracomunitara_servicii * r.factura)::numeric(18, 2) AS val_baza_intracomunitara_servicii,
       (j.val_tva_intracomunitara_servicii * r.factura)::numeric(18, 2) AS val_tva_intracomunitara_servicii,
       (j.val_baza_taxa_inversa * r.factura)::numeric(18, 2) AS val_baza_taxa_inversa,
       (j.val_tva_taxa_inversa * r.factura)::numeric(18, 2) AS val_tva_taxa_inversa,
       j.loc, j.partener_punct_lucru, j.gr_proc_tva, j.tip_achizitie, j.tip_jurnal_nevoi,
       (j.val_baza_regim_special * r.factura)::numeric(18, 2) AS val_baza_regim_special,
       (j.val_tva_regim_special * r.factura)::numeric(18, 2) AS val_tva_regim_special,
       (j.val_baza_art_150 * r.factura)::numeric(18, 2) AS val_baza_art_150,
       (j.val_tva_art_150 * r.factura)::numeric(18, 2) AS val_tva_art_150,
       (CASE WHEN j.da_nu_tva_la_incasare THEN 'La plata' ELSE 'La factura' END)::varchar(20) AS tip_deductibilitate,
       r.data_doc_fin, r.nr_doc_fin::varchar(15) AS nr_doc_fin, r.val_platita::numeric(18, 2) AS val_platita,
       (r.tva_ded[1] + r.tva_ded[2] + r.tva_ded[3])::numeric(18, 2) AS val_tva_deductibila,
       r.sold_initial_4428::numeric(18, 2) AS sold_initial_4428, r.rulaj_4428_factura::numeric(18, 2) AS rulaj_db_4428,
       r.rulaj_4428_plata::numeric(18, 2) AS rulaj_cr_4428, r.sold_final_4428::numeric(18, 2) AS sold_final_4428,
       dl.data_incep AS data_incep_list, dl.data_sf AS data_sf_list,
       r.tip_rand::varchar(10) AS tip_rand,
       r.baze_ded[1]::numeric(18, 2) AS val_baza_deductibila_mare, r.tva_ded[1]::numeric(18, 2) AS val_tva_deductibila_mare,
       r.baze_ded[2]::numeric(18, 2) AS val_baza_deductibila_mica, r.tva_ded[2]::numeric(18, 2) AS val_tva_deductibila_mica,
       r.baze_ded[3]::numeric(18, 2) AS val_baza_deductibila_mai_mica,
       r.tva_ded[3]::numeric(18, 2) AS val_tva_deductibila_mai_mica
  FROM dl
  -- the documents of the period, and the earlier ones with VAT on payment
 CROSS JOIN LATERAL (SELECT * FROM view_jurnal_cump2007_doc d
                      WHERE d.data_doc <= dl.data_sf AND (d.data_doc >= dl.data_incep OR d.da_nu_tva_la_incasare)
                     OFFSET 0) j
 CROSS JOIN LATERAL o_tva_la_plata_randuri(
        j.data_doc, j.tip_doc, j.nr_doc, j.da_nu_tva_la_incasare,
        o_valoare_de_platit(j.data_doc, j.tip_doc, j.nr_doc, j.val_doc),
        ARRAY[j.val_baza_mare, j.val_baza_mica, j.val_baza_mai_mica], ARRAY[j.val_tva_mare, j.val_tva_mica, j.val_tva_mai_mica],
        dl.data_incep, dl.data_sf, 'Plata') r;

-- (view_doc_poz, the lines of the period with the purchase columns too, is
-- defined in 151_customer_documents.sql)

-- The purchase lines with their VAT (the ledger sheets of the VAT accounts).
CREATE OR REPLACE VIEW view_doc_poz_tva AS
SELECT v.*, (v.val_poz_lei + v.val_poz_tva_lei)::numeric(18, 2) AS val_poz_cu_tva_lei
  FROM view_doc_poz v;

-- Supplier documents of the period with each payment made on them up to the
-- end of the period (one row per payment, none of a cancelled payment; a
-- document without one has a row with no payment). val_mon repeats on each
-- payment row: totals of documents sum val_mon_unic (the value on the
-- document's first row only).
CREATE OR REPLACE VIEW view_fact_plati AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda AS moneda_com, d.val_mon, d.data_scadenta,
       d.conts_doc, d.conta_doc, f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
       coalesce(f.val_com, 0)::numeric(18, 2) AS val_platit,
       (d.val_mon - coalesce(sum(f.val_com) OVER (PARTITION BY d.data_doc, d.tip_doc, d.nr_doc), 0))::numeric(18, 2)
           AS rest_plata,
       t.urm_plata, l.data_incep AS data_incep_list, l.data_sf AS data_sf_list,
       (CASE WHEN row_number() OVER (PARTITION BY d.data_doc, d.tip_doc, d.nr_doc
                                     ORDER BY f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin) = 1
             THEN d.val_mon ELSE 0 END)::numeric(18, 2) AS val_mon_unic
  FROM doc d
  JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.urm_plata
  LEFT JOIN doc_fin_activ f ON f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc AND f.nr_doc_com = d.nr_doc
                     AND f.data_doc_fin <= l.data_sf
 WHERE d.data_anulare IS NULL;

-- Purchases per day of the period (value, VAT, documents).
CREATE OR REPLACE VIEW view_zentrola AS
SELECT v.data_doc, sum(v.val_poz_lei)::numeric(18, 2) AS val_poz_lei, sum(v.val_poz_tva_lei)::numeric(18, 2)
           AS val_poz_tva_lei,
       sum(v.val_poz_tot)::numeric(18, 2) AS val_poz_tot, count(DISTINCT (v.tip_doc, v.nr_doc)) AS nr_documente,
       v.data_incep_list, v.data_sf_list
  FROM view_doc_poz v
 WHERE v.urm_plata
 GROUP BY v.data_doc, v.data_incep_list, v.data_sf_list;

-- Purchases per document of the period.
CREATE OR REPLACE VIEW view_zentrola_det AS
SELECT v.data_doc, v.tip_doc, v.nr_doc, v.partener, sum(v.val_poz_lei)::numeric(18, 2) AS val_poz_lei,
       sum(v.val_poz_tva_lei)::numeric(18, 2) AS val_poz_tva_lei, sum(v.val_poz_tot)::numeric(18, 2) AS val_poz_tot,
       v.data_incep_list, v.data_sf_list
  FROM view_doc_poz v
 WHERE v.urm_plata
 GROUP BY v.data_doc, v.tip_doc, v.nr_doc, v.partener, v.data_incep_list, v.data_sf_list;

-- Intra-community acquisitions ('A', goods; 'AS', services) and deliveries
-- ('L') of the period, per document, with the partner's fiscal code.
CREATE OR REPLACE VIEW view_AIC_LIC AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT (CASE t.tip_jurnal_cump WHEN 'Intracomunitar' THEN 'A' ELSE 'AS' END)::varchar(2) AS tipTranzactie,
       pa.cod_cci AS codFiscal, d.partener, d.data_doc, d.tip_doc, d.nr_doc,
       sum(round(p.cant * p.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2))::numeric(18, 2) AS baza,
       l.data_incep AS data_incep_list, l.data_sf AS data_sf_list
  FROM doc d
  JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.tip_jurnal_cump IN ('Intracomunitar', 'IntracomunitarServicii')
  JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
  LEFT JOIN partener pa ON pa.partener = d.partener
 WHERE d.data_anulare IS NULL
 GROUP BY 1, 2, d.partener, d.data_doc, d.tip_doc, d.nr_doc, l.data_incep, l.data_sf
UNION ALL
SELECT 'L', pa.cod_cci, d.partener, d.data_doc, d.tip_doc, d.nr_doc,
       sum(round(p.cant * p.pret * coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), 2))::numeric(18, 2),
       l.data_incep, l.data_sf
  FROM doc d
  JOIN l ON d.data_doc BETWEEN l.data_incep AND l.data_sf
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.tip_jurnal_vanz = 'Intracomunitar'
  JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
  LEFT JOIN partener pa ON pa.partener = d.partener
 WHERE d.data_anulare IS NULL
 GROUP BY pa.cod_cci, d.partener, d.data_doc, d.tip_doc, d.nr_doc, l.data_incep, l.data_sf;

-- Supplier postings of the period (credit of the supplier accounts 40x)
-- with their checks: eroare1 no partner, eroare2 no document of that key,
-- eroare3 a partner that is not a supplier.
CREATE OR REPLACE VIEW view_contab_furn AS
WITH l AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT c.conts_cr AS conts_doc, c.conta_cr AS conta_doc, c.conts_db AS conts_coresp, c.conta_db AS conta_coresp,
       c.partener, c.data_doc, c.tip_doc, c.nr_doc, c.valoare_lei,
       (CASE WHEN c.partener IS NULL THEN 'Fara partener' END)::varchar(50) AS eroare1,
       (CASE WHEN d.nr_doc IS NULL THEN 'Fara document' END)::varchar(50) AS eroare2,
       (CASE WHEN c.partener IS NOT NULL AND NOT coalesce(pa.da_nu_furnizor, false) THEN 'Nu este furnizor' END)
           ::varchar(50) AS eroare3,
       l.data_incep AS data_incep_list, l.data_sf AS data_sf_list
  FROM doc_contare c
  JOIN l ON c.data_doc BETWEEN l.data_incep AND l.data_sf
  LEFT JOIN doc d ON d.data_doc = c.data_doc AND d.tip_doc = c.tip_doc AND d.nr_doc = c.nr_doc
  LEFT JOIN partener pa ON pa.partener = c.partener
 WHERE c.conts_cr LIKE '40%';

-- ---------------------------------------------------------------- sales

-- One row per sales invoice of any date (types with tip_jurnal_vanz, not
-- cancelled), amounts in lei at the document's rate: bases and VAT at the
-- standard (1), reduced (2) and second reduced (3) rate in force on the
-- document's day, reverse charge, special scheme ('REGSPEC'), intra-
-- community deliveries (12), exports (13), exempt with deduction ('SCUTIT',
-- 14), not taxable (a rate not in force); gr_proc_tva the highest rate. The
-- lines of each invoice are summed beside it, as in view_jurnal_cump2007_doc,
-- each line given once the column its base goes to (coloana): 1-3 taxed at
-- the standard, reduced and second reduced rate, 4 the base of columns 12,
-- 13 and 14 (the invoice's journal type tells which), 5 not taxable.
CREATE OR REPLACE VIEW view_jurnal_vinz2007_doc AS
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, pa.cod_cci,
       s.val_doc,
       s.baza1::numeric(18, 2) AS val_baza1, s.tva1::numeric(18, 2) AS val_tva1,
       s.baza2::numeric(18, 2) AS val_baza2, s.tva2::numeric(18, 2) AS val_tva2,
       s.baza3::numeric(18, 2) AS val_baza3, s.tva3::numeric(18, 2) AS val_tva3,
       s.baza_taxinv::numeric(18, 2) AS val_baza_taxa_inversa,
       (s.baza_regspec + s.tva_regspec)::numeric(18, 2) AS val_regim_special,
       s.baza_regspec::numeric(18, 2) AS val_baza_regim_special, s.tva_regspec::numeric(18, 2) AS val_tva_regim_special,
       (CASE WHEN t.jurnal = 2 THEN s.baza4 ELSE 0 END)::numeric(18, 2) AS val_coloana12,
       (CASE WHEN t.jurnal = 3 THEN s.baza4 ELSE 0 END)::numeric(18, 2) AS val_coloana13,
       (CASE WHEN t.jurnal = 1 THEN s.baza4 ELSE 0 END)::numeric(18, 2) AS val_coloana14,
       0::numeric(18, 2) AS val_coloana15, 0::numeric(18, 2) AS val_coloana16, 0::numeric(18, 2) AS val_coloana17,
       s.baza5::numeric(18, 2) AS neimpozabile, s.gr_proc_tva,
       d.eu_punct_lucru, d.partener_punct_lucru, d.magazie_sursa, d.da_nu_tva_la_incasare
  FROM doc d
  -- the journal type of each document type as a number, once per type
  JOIN (SELECT t.tip_doc, CASE t.tip_jurnal_vanz WHEN 'Intern' THEN 1 WHEN 'Intracomunitar' THEN 2
                               WHEN 'Export' THEN 3 ELSE 0 END AS jurnal
          FROM tip_doc t
         WHERE t.tip_jurnal_vanz IS NOT NULL
        OFFSET 0) t ON t.tip_doc = d.tip_doc
  LEFT JOIN view_cota_tva_interval r ON d.data_doc >= r.data_valabilitate AND d.data_doc < r.data_valabilitate_urm
  -- the document's rate, else the last one published up to its day (the
  -- group journals read this view from another database: no function)
 CROSS JOIN LATERAL (
      SELECT coalesce(d.curs, (SELECT cu.curs_bnr::numeric FROM curs cu WHERE cu.moneda = d.moneda
                                  AND cu.data_curs <= d.data_doc ORDER BY cu.data_curs DESC LIMIT 1), 1) AS curs
      -- once per invoice, a value its lines read (o_jurnal_linii is inlined with it)
      OFFSET 0) k
 CROSS JOIN LATERAL (
    -- the document's lines summed (none: no row)
    SELECT sum(q.baza + CASE WHEN q.coloana <= 3 OR q.tt = 2 THEN q.tva ELSE 0 END)::numeric(18, 2) AS val_doc,
           coalesce(sum(q.baza) FILTER (WHERE q.coloana = 1), 0) AS baza1,
           coalesce(sum(q.tva) FILTER (WHERE q.coloana = 1), 0) AS tva1,
           coalesce(sum(q.baza) FILTER (WHERE q.coloana = 2), 0) AS baza2,
           coalesce(sum(q.tva) FILTER (WHERE q.coloana = 2), 0) AS tva2,
           coalesce(sum(q.baza) FILTER (WHERE q.coloana = 3), 0) AS baza3,
           coalesce(sum(q.tva) FILTER (WHERE q.coloana = 3), 0) AS tva3,
           coalesce(sum(q.baza) FILTER (WHERE q.coloana = 4), 0) AS baza4,
           coalesce(sum(q.baza) FILTER (WHERE q.coloana = 5), 0) AS baza5,
           coalesce(sum(q.baza) FILTER (WHERE q.tt = 1), 0) AS baza_taxinv,
           coalesce(sum(q.baza) FILTER (WHERE q.tt = 2), 0) AS baza_regspec,
           coalesce(sum(q.tva) FILTER (WHERE q.tt = 2), 0) AS tva_regspec,
           max(q.proc_tva)::numeric(9, 4) AS gr_proc_tva
      FROM (SELECT b.*,
                   -- an internal invoice's line: exempt (14), taxed at a rate in force, else not taxable;
                   -- every line of the other types goes to the type's column
                   CASE WHEN t.jurnal <> 1 OR b.tt = 3 THEN 4
                        WHEN b.tt <> 0 THEN NULL
                        ELSE coalesce(b.categorie, 5) END AS coloana
              FROM o_jurnal_linii(d.data_doc, d.tip_doc, d.nr_doc, k.curs, r.cote, r.nr_categorii) b
            OFFSET 0) q
    HAVING count(*) > 0) s
  LEFT JOIN partener pa ON pa.partener = d.partener
 WHERE d.data_anulare IS NULL;

-- The sales journal of the report period.
CREATE OR REPLACE VIEW view_jurnal_vinz2007 AS
SELECT j.*, dl.data_incep AS data_incep_list, dl.data_sf AS data_sf_list
  FROM data_list_curent dl
 CROSS JOIN LATERAL (SELECT * FROM view_jurnal_vinz2007_doc d
                      WHERE d.data_doc BETWEEN dl.data_incep AND dl.data_sf OFFSET 0) j;

-- The journal before 2007: the same invoices and amounts.
CREATE OR REPLACE VIEW view_jurnal_vinz AS
SELECT * FROM view_jurnal_vinz2007;

-- The journal of VAT on collection, one row per line of the journal
-- (tip_rand, see o_tva_la_plata_randuri), as the journal of VAT on payment:
-- 'Factura' each sales invoice of the period with its amounts (the VAT of an
-- invoice with VAT on collection is not due on it); 'Incasare' each
-- collection counted in the period on an invoice with VAT on collection, of
-- any date: the amount collected and the VAT it makes due; 'Sold 4428' an
-- earlier such invoice that nothing collected in the period. Account 4428
-- (VAT not yet due): credited with the invoices' VAT, debited with what the
-- collections make due.
CREATE OR REPLACE VIEW view_jurnal_vinz_incas AS
WITH dl AS (SELECT * FROM data_list_curent LIMIT 1)
SELECT j.data_doc, j.tip_doc, j.nr_doc, j.partener, j.cod_cci,
       -- the invoice's amounts on its 'Factura' row only
       (j.val_doc * r.factura)::numeric(18, 2) AS val_doc,
       (j.val_baza1 * r.factura)::numeric(18, 2) AS val_baza1, (j.val_tva1 * r.factura)::numeric(18, 2) AS val_tva1,
       (j.val_baza2 * r.factura)::numeric(18, 2) AS val_baza2, (j.val_tva2 * r.factura)::numeric(18, 2) AS val_tva2,
       (j.val_baza3 * r.factura)::numeric(18, 2) AS val_baza3, (j.val_tva3 * r.factura)::numeric(18, 2) AS val_tva3,
       (j.val_baza_taxa_inversa * r.factura)::numeric(18, 2) AS val_baza_taxa_inversa,
       (j.val_regim_special * r.factura)::numeric(18, 2) AS val_regim_special,
       (j.val_baza_regim_special * r.factura)::numeric(18, 2) AS val_baza_regim_special,
       (j.val_tva_regim_special * r.factura)::numeric(18, 2) AS val_tva_regim_special,
       (j.val_coloana12 * r.factura)::numeric(18, 2) AS val_coloana12, (j.val_coloana13 * r.factura)::numeric(18, 2) AS val_coloana13,
       (j.val_coloana14 * r.factura)::numeric(18, 2) AS val_coloana14, (j.val_coloana15 * r.factura)::numeric(18, 2) AS val_coloana15,
       (j.val_coloana16 * r.factura)::numeric(18, 2) AS val_coloana16, (j.val_coloana17 * r.factura)::numeric(18, 2) AS val_coloana17,
       (j.neimpozabile * r.factura)::numeric(18, 2) AS neimpozabile,
       j.gr_proc_tva, j.eu_punct_lucru, j.partener_punct_lucru, j.magazie_sursa, j.da_nu_tva_la_incasare,
       r.data_doc_fin, r.nr_doc_fin::varchar(15) AS nr_doc_fin, coalesce(r.val_platita, 0)::numeric(18, 2) AS val_incasata,
       (r.tva_ded[1] + r.tva_ded[2] + r.tva_ded[3])::numeric(18, 2) AS val_tva_exigibila,
       dl.data_incep AS data_incep_list, dl.data_sf AS data_sf_list,
       r.tip_rand::varchar(10) AS tip_rand,
       r.sold_initial_4428::numeric(18, 2) AS sold_initial_4428, r.rulaj_4428_factura::numeric(18, 2) AS rulaj_cr_4428,
       r.rulaj_4428_plata::numeric(18, 2) AS rulaj_db_4428, r.sold_final_4428::numeric(18, 2) AS sold_final_4428
  FROM dl
  -- the invoices of the period, and the earlier ones with VAT on collection
 CROSS JOIN LATERAL (SELECT * FROM view_jurnal_vinz2007_doc d
                      WHERE d.data_doc <= dl.data_sf AND (d.data_doc >= dl.data_incep OR d.da_nu_tva_la_incasare)
                     OFFSET 0) j
 CROSS JOIN LATERAL o_tva_la_plata_randuri(
        j.data_doc, j.tip_doc, j.nr_doc, j.da_nu_tva_la_incasare,
        o_valoare_de_platit(j.data_doc, j.tip_doc, j.nr_doc, j.val_doc),
        ARRAY[j.val_baza1, j.val_baza2, j.val_baza3], ARRAY[j.val_tva1, j.val_tva2, j.val_tva3],
        dl.data_incep, dl.data_sf, 'Incasare') r;

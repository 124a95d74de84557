-- Purchase journals of the new report launcher: one row per purchase
-- document of the report period (data_list_curent.data_incep .. data_sf, both
-- days included), per own work point and journal type, with the VAT
-- buckets of the purchase journal.

-- VAT rates by the day they come into force. A line's rate is classified
-- (standard 'mare', reduced 'mica', second reduced 'mai_mica') by the latest
-- row of that rate in force on the document's day; a rate with no such row
-- counts as not taxable.
CREATE TABLE IF NOT EXISTS cota_tva (
    data_valabilitate date         NOT NULL,
    proc_tva          numeric(9, 4) NOT NULL,
    categorie_tva     varchar(10)  NOT NULL CHECK (categorie_tva IN ('mare', 'mica', 'mai_mica')),
    PRIMARY KEY (data_valabilitate, proc_tva)
);
INSERT INTO cota_tva (data_valabilitate, proc_tva, categorie_tva) VALUES
    ('2016-01-01', 20, 'mare'), ('2016-01-01', 9, 'mica'), ('2016-01-01', 5, 'mai_mica'),
    ('2017-01-01', 19, 'mare'), ('2017-01-01', 9, 'mica'), ('2017-01-01', 5, 'mai_mica'),
    ('2025-08-01', 21, 'mare'), ('2025-08-01', 11, 'mica')
ON CONFLICT DO NOTHING;

-- The purchase journal a document type goes to: 'Intern', 'Import',
-- 'Intracomunitar' (goods) or 'IntracomunitarServicii'; null for the
-- documents that are not purchases.
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS tip_jurnal_cump varchar(30);
-- VAT due at payment (cash accounting): such documents stay out of the
-- journal of invoices.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_tva_la_incasare boolean NOT NULL DEFAULT false;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS com_int varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS eu_punct_lucru varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS curs numeric(18, 6);
-- The VAT treatment of a line (tip_tratare_tva: 'NORMAL' when empty,
-- 'SCUTIT' exempt, 'TAXINV' reverse charge).
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS proc_tva numeric(9, 4) NOT NULL DEFAULT 0;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS tip_tratare_tva varchar(10);

-- One row per purchase line of the period: its base and VAT in lei (to the
-- cent, the VAT of the rounded base) and the bucket of its rate.
CREATE OR REPLACE VIEW view_jurnal_cump_poz AS
SELECT d.data_doc, d.tip_doc, d.nr_doc, p.scv,
       d.eu_punct_lucru,
       t.tip_jurnal_cump AS tip_jurnal_c,
       d.partener, d.com_int, d.da_nu_tva_la_incasare,
       coalesce(p.tip_tratare_tva, 'NORMAL') AS tip_tratare_tva,
       p.proc_tva,
       round(p.cant * p.pret * coalesce(d.curs, 1), 2) AS baza,
       round(round(p.cant * p.pret * coalesce(d.curs, 1), 2) * p.proc_tva / 100, 2) AS tva,
       c.categorie_tva,
       data_list_curent.data_incep, data_list_curent.data_sf
  FROM data_list_curent
  JOIN doc d ON d.data_doc BETWEEN data_list_curent.data_incep AND data_list_curent.data_sf
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND t.tip_jurnal_cump IS NOT NULL
  JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
  LEFT JOIN LATERAL (
      SELECT ct.categorie_tva
        FROM cota_tva ct
       WHERE ct.proc_tva = p.proc_tva AND ct.data_valabilitate <= d.data_doc
       ORDER BY ct.data_valabilitate DESC
       LIMIT 1) c ON true;

-- The sixteen amounts of a document from its lines (see the buckets below).
-- Domestic and import lines: taxable ones by the bucket of their rate,
-- exempt ones (or of a rate not in force) as not taxable; reverse charge in
-- its own pair. Intra-community goods with a rate as the intra-community
-- pair (VAT self-assessed), without one as not taxable intra-community;
-- intra-community services in their pair. The document's value holds the
-- VAT paid to the supplier only (not the self-assessed one).
CREATE OR REPLACE VIEW view_jurnal_cump2007 AS
SELECT l.eu_punct_lucru, l.tip_jurnal_c, l.data_doc, l.tip_doc, l.nr_doc, l.partener, pa.cod_cci,
       l.com_int, l.da_nu_tva_la_incasare, l.data_incep, l.data_sf,
       sum(l.baza + CASE WHEN l.tip_jurnal_c IN ('Intern', 'Import') AND l.tip_tratare_tva <> 'TAXINV'
                         THEN l.tva ELSE 0 END)::numeric(18, 2) AS val_doc,
       sum(CASE WHEN l.taxabil AND l.categorie_tva = 'mare' THEN l.baza ELSE 0 END)::numeric(18, 2) AS val_baza_mare,
       sum(CASE WHEN l.taxabil AND l.categorie_tva = 'mare' THEN l.tva ELSE 0 END)::numeric(18, 2) AS val_tva_mare,
       sum(CASE WHEN l.taxabil AND l.categorie_tva = 'mica' THEN l.baza ELSE 0 END)::numeric(18, 2) AS val_baza_mica,
       sum(CASE WHEN l.taxabil AND l.categorie_tva = 'mica' THEN l.tva ELSE 0 END)::numeric(18, 2) AS val_tva_mica,
       sum(CASE WHEN l.taxabil AND l.categorie_tva = 'mai_mica' THEN l.baza ELSE 0 END)::numeric(18, 2)
           AS val_baza_mai_mica,
       sum(CASE WHEN l.taxabil AND l.categorie_tva = 'mai_mica' THEN l.tva ELSE 0 END)::numeric(18, 2)
           AS val_tva_mai_mica,
       sum(CASE WHEN l.tip_jurnal_c = 'Import' AND l.neimpozabil THEN l.baza ELSE 0 END)::numeric(18, 2)
           AS val_neimp_tara_import,
       sum(CASE WHEN l.tip_jurnal_c = 'Intern' AND l.neimpozabil THEN l.baza ELSE 0 END)::numeric(18, 2)
           AS neimpozabile,
       sum(CASE WHEN l.tip_jurnal_c = 'Intracomunitar' AND NOT l.intra_neimp THEN l.baza ELSE 0 END)::numeric(18, 2)
           AS val_baza_intracomunitara,
       sum(CASE WHEN l.tip_jurnal_c = 'Intracomunitar' AND NOT l.intra_neimp THEN l.tva ELSE 0 END)::numeric(18, 2)
           AS val_tva_intracomunitara,
       sum(CASE WHEN l.tip_jurnal_c = 'Intracomunitar' AND l.intra_neimp THEN l.baza ELSE 0 END)::numeric(18, 2)
           AS val_neimp_intracomunitara,
       sum(CASE WHEN l.tip_jurnal_c = 'IntracomunitarServicii' THEN l.baza ELSE 0 END)::numeric(18, 2)
           AS val_baza_intracomunitara_servicii,
       sum(CASE WHEN l.tip_jurnal_c = 'IntracomunitarServicii' THEN l.tva ELSE 0 END)::numeric(18, 2)
           AS val_tva_intracomunitara_servicii,
       sum(CASE WHEN l.tip_jurnal_c IN ('Intern', 'Import') AND l.tip_tratare_tva = 'TAXINV' THEN l.baza ELSE 0 END)
           ::numeric(18, 2) AS val_baza_taxa_inversa,
       sum(CASE WHEN l.tip_jurnal_c IN ('Intern', 'Import') AND l.tip_tratare_tva = 'TAXINV' THEN l.tva ELSE 0 END)
           ::numeric(18, 2) AS val_tva_taxa_inversa
  FROM (SELECT v.*,
               v.tip_jurnal_c IN ('Intern', 'Import') AND v.tip_tratare_tva NOT IN ('SCUTIT', 'TAXINV')
                   AND v.categorie_tva IS NOT NULL AS taxabil,
               v.tip_jurnal_c IN ('Intern', 'Import') AND v.tip_tratare_tva <> 'TAXINV'
                   AND (v.tip_tratare_tva = 'SCUTIT' OR v.categorie_tva IS NULL) AS neimpozabil,
               v.tip_tratare_tva = 'SCUTIT' OR v.proc_tva = 0 AS intra_neimp
          FROM view_jurnal_cump_poz v) l
  LEFT JOIN partener pa ON pa.partener = l.partener
 GROUP BY l.eu_punct_lucru, l.tip_jurnal_c, l.data_doc, l.tip_doc, l.nr_doc, l.partener, pa.cod_cci,
          l.com_int, l.da_nu_tva_la_incasare, l.data_incep, l.data_sf;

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
        FROM doc_fin f
       WHERE f.data_doc_com = j.data_doc AND f.tip_doc_com = j.tip_doc AND f.nr_doc_com = j.nr_doc
         AND f.data_doc_fin <= j.data_sf) pl ON true;

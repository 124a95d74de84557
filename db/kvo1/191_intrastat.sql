-- Intrastat: the goods received from other EU member states.
--
-- A goods receipt (NIR) line is linked to the lines of the supplier's
-- documents it takes in (nir_poz_doc_sursa_poz: the value in the source's
-- currency and in lei at the source's rate); other costs of a receipt line
-- (transport, outside services, discounts of service invoices) are spread
-- on it in nir_poz_alte_chelt.

CREATE TABLE IF NOT EXISTS nir_poz_doc_sursa_poz (
    data_doc       date        NOT NULL,
    tip_doc        varchar(7)  NOT NULL,
    nr_doc         varchar(15) NOT NULL,
    scv            integer     NOT NULL,
    data_doc_sursa date        NOT NULL,
    tip_doc_sursa  varchar(7)  NOT NULL,
    nr_doc_sursa   varchar(15) NOT NULL,
    val_mon        numeric(18, 2) NOT NULL DEFAULT 0,
    val_lei        numeric(18, 2) NOT NULL DEFAULT 0,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
);

CREATE TABLE IF NOT EXISTS nir_poz_alte_chelt (
    data_doc       date        NOT NULL,
    tip_doc        varchar(7)  NOT NULL,
    nr_doc         varchar(15) NOT NULL,
    scv            integer     NOT NULL,
    data_doc_chelt date        NOT NULL,
    tip_doc_chelt  varchar(7)  NOT NULL,
    nr_doc_chelt   varchar(15) NOT NULL,
    scv_chelt      integer     NOT NULL,
    valoare        numeric(18, 2) NOT NULL DEFAULT 0,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv, data_doc_chelt, tip_doc_chelt, nr_doc_chelt, scv_chelt)
);

-- The supplier documents a receipt can take in, flagged when the supplier
-- is in another EU member state.
CREATE OR REPLACE VIEW doc_sursa_pt_nir AS
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, d.curs,
       coalesce(t.da_nu_ue, false) AND coalesce(t.tara_2, '') <> 'RO' AS da_nu_ue,
       coalesce(t.tara_2, p.tara)::varchar(3) AS tara
  FROM doc d
  LEFT JOIN partener p ON p.partener = d.partener
  LEFT JOIN tara t ON t.tara_2 = p.tara OR t.tara = p.tara;

-- The other costs of each receipt line: transport, outside services and
-- discounts of service lines spread on goods (da_nu_repartizabil_marfa),
-- for stock articles only.
CREATE OR REPLACE VIEW view_nir_poz_transport_discount AS
SELECT c.data_doc, c.tip_doc, c.nr_doc, c.scv, sum(c.valoare)::numeric(18, 2) AS valoare
  FROM nir_poz_alte_chelt c
  JOIN doc_poz s ON s.data_doc = c.data_doc_chelt AND s.tip_doc = c.tip_doc_chelt AND s.nr_doc = c.nr_doc_chelt
                AND s.scv = c.scv_chelt AND s.da_nu_repartizabil_marfa
  LEFT JOIN articol sa ON sa.articol = s.articol
  JOIN doc_poz r ON r.data_doc = c.data_doc AND r.tip_doc = c.tip_doc AND r.nr_doc = c.nr_doc AND r.scv = c.scv
  JOIN articol ra ON ra.articol = r.articol AND NOT ra.da_nu_stocabil
 WHERE s.articol ILIKE '%TRANS%' OR s.articol = 'Servicii in valoare marfa' OR s.articol ILIKE '%SERVICII TERTI%'
    OR coalesce(sa.da_nu_discount, false) OR s.articol ILIKE '%Disco%'
 GROUP BY c.data_doc, c.tip_doc, c.nr_doc, c.scv;

-- One declaration row per receipt line taken in from an EU supplier:
-- quantity, value in EUR and lei (the lei value with the line's transport
-- and discounts), the article's tariff code, weight and origin.
CREATE OR REPLACE VIEW view_declaratie_intrastat AS
SELECT true AS import,
       s.tara::varchar(3) AS tara,
       p.articol, a.um, p.cant,
       (CASE WHEN s.moneda = 'EUR' THEN sum(l.val_mon)
             ELSE sum(l.val_lei) / nullif((SELECT k.curs_bnr FROM curs k WHERE k.moneda = 'EUR' AND k.data_curs <= p.data_doc
                                            ORDER BY k.data_curs DESC LIMIT 1), 0) END)::numeric(18, 2) AS val_eur,
       sum(l.val_lei)::numeric(18, 2) AS val_lei,
       (sum(l.val_lei) + coalesce(max(td.valoare), 0))::numeric(18, 2) AS val_cu_transport_lei,
       a.cod_nc, a.cod_nc AS poz_tarifara, a.cod_art,
       (p.cant * coalesce(a.greutate_neta, 0))::numeric(18, 3) AS greutate_neta,
       e.eu, e.cod_cci, e.reg_comert_jud, e.reg_comert_nr, e.reg_comert_data, e.adresa,
       '2026.1'::varchar(10) AS versiune_kvo,
       p.data_doc, p.tip_doc, p.nr_doc, p.scv, d.partener,
       coalesce(a.tara_origine, s.tara)::varchar(3) AS tara_origine,
       (sum(l.val_lei) / nullif(p.cant, 0))::numeric(18, 4) AS pret_unitar,
       '3'::varchar(5) AS mod_transport,
       coalesce(max(td.valoare), 0)::numeric(18, 2) AS transport,
       '11'::varchar(5) AS natura_tranzactie
  FROM doc d
  JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc AND p.cant > 0
  JOIN nir_poz_doc_sursa_poz l ON l.data_doc = p.data_doc AND l.tip_doc = p.tip_doc AND l.nr_doc = p.nr_doc
                              AND l.scv = p.scv
  JOIN doc_sursa_pt_nir s ON s.data_doc = l.data_doc_sursa AND s.tip_doc = l.tip_doc_sursa
                         AND s.nr_doc = l.nr_doc_sursa AND s.da_nu_ue
  LEFT JOIN articol a ON a.articol = p.articol
  LEFT JOIN view_nir_poz_transport_discount td ON td.data_doc = p.data_doc AND td.tip_doc = p.tip_doc
                                              AND td.nr_doc = p.nr_doc AND td.scv = p.scv
 CROSS JOIN (SELECT eu, cod_cci, reg_comert_jud, reg_comert_nr, reg_comert_data, adresa FROM eu LIMIT 1) e
 WHERE d.tip_doc = 'NIR'
 GROUP BY s.tara, p.articol, a.um, p.cant, s.moneda, a.cod_nc, a.cod_art, a.greutate_neta, e.eu, e.cod_cci,
          e.reg_comert_jud, e.reg_comert_nr, e.reg_comert_data, e.adresa, p.data_doc, p.tip_doc, p.nr_doc, p.scv,
          d.partener, a.tara_origine;

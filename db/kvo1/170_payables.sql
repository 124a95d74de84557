-- Payables: the supplier side of the receivables views (supplier advances,
-- the payment flag on the horizontal bands and on the due-date reminder
-- list with its instalments).


INSERT INTO tip_doc (tip_doc, den_tip_doc, urm_incasare, urm_plata)
VALUES ('FactFE', 'Factura furnizor extern', false, true),
       ('AVZ_F', 'Aviz furnizor', false, true)
ON CONFLICT (tip_doc) DO NOTHING;

-- The documents with the advances as negative remainders: collections not
-- allocated to an invoice (customers) and payments not allocated to an
-- invoice (suppliers), up to data_sf_bal; cancelled ones left out. A
-- payment allocated to an invoice issued after data_sf_bal is still an
-- advance at that date (a payment made before its invoice).
CREATE OR REPLACE VIEW view_doc_com_rest_cu_avans AS
SELECT v.data_doc, v.tip_doc, v.nr_doc, v.partener, v.moneda, v.curs, v.val_mon, v.val_mon_gar,
       v.data_scadenta, v.nr_zile_scadenta_intirz, v.com_int, v.gr_partener, v.rest_mon_com,
       v.rest_mon_com_fara_previz, v.rest_mon_com_gar, v.urm_incasare, v.data_sf, v.data_sf_f,
       v.urm_plata, v.conts_doc, v.conta_doc
  FROM view_doc_com_rest v
UNION ALL
SELECT d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda, coalesce(d.curs, o_curs_la_data(d.moneda, d.data_doc)), -d.val_mon, NULL,
       d.data_doc, 0, d.com_int, p.gr_partener,
       -(d.val_mon - coalesce(f.alocat, 0)),
       -(d.val_mon - coalesce(f.alocat, 0)),
       NULL, t.incasare_b, l.data_sf, l.data_sf_f,
       t.plata_b, d.conts_doc, d.conta_doc
  FROM doc d
  JOIN (SELECT * FROM data_list_curent LIMIT 1) l ON d.data_doc <= l.data_sf_bal
  JOIN tip_doc t ON t.tip_doc = d.tip_doc AND (t.incasare_b OR t.plata_b) AND NOT t.efect
  LEFT JOIN LATERAL (SELECT sum(f.val_com) AS alocat FROM doc_fin_net f
                      WHERE f.data_doc_fin = d.data_doc AND f.tip_doc_fin = d.tip_doc
                        AND f.nr_doc_fin = d.nr_doc AND f.data_doc_fin <= l.data_sf_bal
                        AND f.data_doc_com <= l.data_sf_bal) f ON true
  LEFT JOIN partener p ON p.partener = d.partener
 WHERE d.data_anulare IS NULL;

-- The bands as columns, with the payment flag of the supplier lists.
CREATE OR REPLACE VIEW view_doc_com_rest_ps_orizontal AS
SELECT conts_doc, conta_doc, partener, moneda, urm_incasare,
       sum(CASE WHEN per_scad LIKE '0%' THEN rest_mon_com ELSE 0 END) AS rest_nescadent,
       sum(CASE WHEN per_scad LIKE '1%' THEN rest_mon_com ELSE 0 END) AS rest_1_30,
       sum(CASE WHEN per_scad LIKE '2%' THEN rest_mon_com ELSE 0 END) AS rest_31_60,
       sum(CASE WHEN per_scad LIKE '3%' THEN rest_mon_com ELSE 0 END) AS rest_61_90,
       sum(CASE WHEN per_scad LIKE '4%' THEN rest_mon_com ELSE 0 END) AS rest_peste_90,
       sum(rest_mon_com) AS rest_mon_com,
       data_sf, data_sf_f, urm_plata
  FROM view_doc_com_rest_ps
 WHERE abs(cast(rest_mon_com AS numeric(18, 2))) > 0.5
 GROUP BY conts_doc, conta_doc, partener, moneda, urm_incasare, urm_plata, data_sf, data_sf_f;

-- The due-date reminder list with its instalments: the document's own due
-- date for the remainder without the guarantee, the guarantee's due date for
-- the guarantee still open (a third instalment is not kept by the documents).
CREATE OR REPLACE VIEW view_doc_com_rest_scadente_prompt AS
SELECT moneda, partener, tip_doc, nr_doc, data_doc, data_scadenta, nr_zile_scadenta_intirz,
       val_mon, rest_mon_com, urm_incasare, data_sf, data_sf_f,
       com_int, urm_plata,
       data_scadenta AS data_scadenta1,
       nr_zile_scadenta_intirz AS nr_zile_intirziere1,
       cast(rest_mon_com - coalesce(rest_mon_com_gar, 0) AS numeric(18, 2)) AS val_mon_scadenta1,
       CASE WHEN coalesce(rest_mon_com_gar, 0) <> 0 THEN data_scadenta_gar END AS data_scadenta2,
       CASE WHEN coalesce(rest_mon_com_gar, 0) <> 0 THEN nr_zile_scadenta_gar_intirz END AS nr_zile_intirziere2,
       CASE WHEN coalesce(rest_mon_com_gar, 0) <> 0 THEN cast(rest_mon_com_gar AS numeric(18, 2)) END AS val_mon_scadenta2,
       NULL::date AS data_scadenta3,
       NULL::integer AS nr_zile_intirziere3,
       NULL::numeric(18, 2) AS val_mon_scadenta3
  FROM view_doc_com_rest
 WHERE nr_zile_scadenta_intirz > 0 AND abs(cast(rest_mon_com AS numeric(18, 2))) > 0.5;

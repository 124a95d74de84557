-- Supplier orders ('Cmd_F'): the loading week (scr_gar), the loading date
-- (data_expediere) and the order's people, pro forma and milestone dates,
-- with the unit of measure of their lines.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS scr_gar varchar(30);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_expediere timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS cine_preda varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS titular_contract varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS transport_nr varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_scutire date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS nr_aprobare_scutire varchar(30);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_incep date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_sf date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_inchidere date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_lichidare_dvi date;
CREATE INDEX IF NOT EXISTS doc_tip_doc_scr_gar_idx ON doc (tip_doc, scr_gar);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS um varchar(4);

-- A guarantee withheld in the customer's account, released by a transfer
-- when due (the usual case); false for a guarantee given otherwise (a bank
-- letter of guarantee), which the release list leaves out.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_garantie_in_cont boolean NOT NULL DEFAULT true;

-- Guarantees still withheld, by their own due date (the columns as before,
-- then the flag of guarantees kept in account).
CREATE OR REPLACE VIEW view_rest_gar_termen_scadent AS
SELECT v.data_doc, v.tip_doc, v.nr_doc, v.partener, v.moneda, v.gr_partener, v.conts_gar, v.conta_gar,
       v.val_mon_gar, v.data_scadenta_gar, v.nr_zile_scadenta_gar_intirz,
       extract(year FROM v.data_scadenta_gar)::integer AS an_sc_gar,
       extract(month FROM v.data_scadenta_gar)::integer AS luna_sc_gar,
       coalesce(v.rest_mon_com_gar, 0) AS rest_inc_gar, v.urm_incasare, v.data_sf, v.data_sf_f,
       d.da_nu_garantie_in_cont
  FROM view_doc_com_rest v
  JOIN doc d ON d.data_doc = v.data_doc AND d.tip_doc = v.tip_doc AND d.nr_doc = v.nr_doc
 WHERE v.val_mon_gar IS NOT NULL;

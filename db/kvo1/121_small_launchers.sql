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

-- (doc.da_nu_garantie_in_cont and view_rest_gar_termen_scadent, which reads
-- it: 090_receivables.sql)

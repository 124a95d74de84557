-- Purchase journals: the VAT rates by the day they come into force, the
-- journal a document type goes to and the document and line columns the
-- journals read. The journals themselves (one definition each, read by the
-- list screens, the new report launcher and the group journals) are in
-- 175_vat_journals.sql.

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

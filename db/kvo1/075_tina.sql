-- Financial documents and the invoices they settle (read by the Tina
-- export), the configuration rows of outside SOAP services and the log of
-- the calls made to them.

-- Document headers (doc, 065_nomenclature.sql): the columns the Tina export
-- reads are added when missing.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS partener varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS moneda varchar(3);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS val_mon numeric(18, 2) NOT NULL DEFAULT 0;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_scadenta date;
-- The company's bank account used by the document and the partner's.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS cont_banca_eu varchar(34);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS cont_banca varchar(34);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS reprezentind varchar(250);
-- Who made the document: an operator code, or 'Tina' for a document that
-- came from the Tina platform, whose identifier is then doc_id_ext.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS operator varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS doc_id_ext bigint;

-- Settlements: the commercial document (invoice) settled by a financial
-- document (receipt, payment order ...) and the amount settled.
CREATE TABLE doc_fin (
    data_doc_fin date           NOT NULL,
    tip_doc_fin  varchar(7)     NOT NULL,
    nr_doc_fin   varchar(15)    NOT NULL,
    data_doc_com date           NOT NULL,
    tip_doc_com  varchar(7)     NOT NULL,
    nr_doc_com   varchar(15)    NOT NULL,
    val_com      numeric(18, 2) NOT NULL DEFAULT 0,
    PRIMARY KEY (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com),
    FOREIGN KEY (data_doc_fin, tip_doc_fin, nr_doc_fin) REFERENCES doc (data_doc, tip_doc, nr_doc)
        ON UPDATE CASCADE ON DELETE CASCADE,
    FOREIGN KEY (data_doc_com, tip_doc_com, nr_doc_com) REFERENCES doc (data_doc, tip_doc, nr_doc)
        ON UPDATE CASCADE
);
CREATE INDEX doc_fin_com_idx ON doc_fin (data_doc_com, tip_doc_com, nr_doc_com);

-- Lines of a compensation protocol (PVComp): the invoices it offsets.
CREATE TABLE doc_comp (
    data_doc     date           NOT NULL,
    tip_doc      varchar(7)     NOT NULL,
    nr_doc       varchar(15)    NOT NULL,
    scv          integer        NOT NULL,
    data_doc_com date           NOT NULL,
    tip_doc_com  varchar(7)     NOT NULL,
    nr_doc_com   varchar(15)    NOT NULL,
    val_com      numeric(18, 2) NOT NULL DEFAULT 0,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc (data_doc, tip_doc, nr_doc)
        ON UPDATE CASCADE ON DELETE CASCADE,
    FOREIGN KEY (data_doc_com, tip_doc_com, nr_doc_com) REFERENCES doc (data_doc, tip_doc, nr_doc)
        ON UPDATE CASCADE
);

-- Compensation lines in the shape of settlements.
CREATE VIEW view_doc_comp_as_doc_fin AS
SELECT c.data_doc AS data_doc_fin, c.tip_doc AS tip_doc_fin, c.nr_doc AS nr_doc_fin,
       c.data_doc_com, c.tip_doc_com, c.nr_doc_com, c.val_com
  FROM doc_comp c;

-- Configuration of an outside SOAP service, by key ("TinaImportDocFin",
-- "StimaSoft R38R39", "KvoContabFormulare").
CREATE TABLE web_service (
    web_service  varchar(100) PRIMARY KEY,
    wsdl_address text,
    end_point    text,
    user_name    varchar(100),
    passw        varchar(100),
    obs_ws       text
);

-- One row per call made for a document to an outside service, with the
-- service's error text (empty on success).
CREATE TABLE doc_web_service (
    id              bigserial PRIMARY KEY,
    data_timp_crt   timestamp NOT NULL DEFAULT now(),
    data_doc        date,
    tip_doc         varchar(7),
    nr_doc          varchar(15),
    web_service     varchar(255),
    metoda          varchar(255),
    web_service_err varchar(255)
);
CREATE INDEX doc_web_service_doc_idx ON doc_web_service (data_doc, tip_doc, nr_doc);

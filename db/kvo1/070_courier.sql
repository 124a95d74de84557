-- Consignment notes (AWB) of the courier clients, the document lines that
-- carry them, the audit rows of the procedure library and the Fan Courier
-- request body builder.

-- Document headers (doc, 065_nomenclature.sql) and their lines (document
-- key: data_doc, tip_doc, nr_doc; lines numbered by scv): the columns the
-- courier clients read are added when missing.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS partener varchar(100);

CREATE TABLE IF NOT EXISTS doc_poz (
    data_doc date        NOT NULL,
    tip_doc  varchar(7)  NOT NULL,
    nr_doc   varchar(15) NOT NULL,
    scv      integer     NOT NULL,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc (data_doc, tip_doc, nr_doc)
        ON UPDATE CASCADE ON DELETE CASCADE
);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS articol varchar(100);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS cant numeric(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS pret numeric(18, 5) NOT NULL DEFAULT 0;
-- The consignment note that carries the line, and its courier (both null
-- when none): set by the documents' screens, cleared when the note is deleted.
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS awb varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS firma_curier varchar(50);
CREATE INDEX IF NOT EXISTS doc_poz_awb_idx ON doc_poz (firma_curier, awb);

-- One row per consignment note: the courier's number, the courier
-- (firma_servicii_web.firma), the document it belongs to, the day it was
-- made, the flow ('trimitere' a shipment to a customer, 'aducere' a
-- collection), the courier's own type and the account that issued it.
CREATE TABLE awb (
    awb             varchar(50) NOT NULL CHECK (awb <> ''),
    firma_curier    varchar(50) NOT NULL,
    data_doc        date,
    tip_doc         varchar(7),
    nr_doc          varchar(15),
    data_awb        date        NOT NULL DEFAULT current_date,
    tip_flux_awb    varchar(20) NOT NULL CHECK (tip_flux_awb IN ('trimitere', 'aducere')),
    tip_awb         text,
    loc_emitere_awb text,
    PRIMARY KEY (firma_curier, awb)
);
CREATE INDEX awb_doc_idx ON awb (data_doc, tip_doc, nr_doc);

-- The parcels of a shipment (DPD gives one number per parcel).
CREATE TABLE awb_colete (
    awb          varchar(50) NOT NULL,
    firma_curier varchar(50) NOT NULL,
    nr_colet     varchar(50) NOT NULL,
    PRIMARY KEY (firma_curier, awb, nr_colet)
);

-- Audit rows of the procedure library and of the screens (append only;
-- actiuni_baza_date: 067_currency_company_orders.sql): the document columns.
ALTER TABLE actiuni_baza_date ADD COLUMN IF NOT EXISTS emitent_ip varchar(200);
ALTER TABLE actiuni_baza_date ADD COLUMN IF NOT EXISTS data_doc date;
ALTER TABLE actiuni_baza_date ADD COLUMN IF NOT EXISTS tip_doc varchar(7);
ALTER TABLE actiuni_baza_date ADD COLUMN IF NOT EXISTS nr_doc varchar(23);

-- The body of a Fan Courier "/intern-awb" request (one shipment), returned
-- in pjson. Layout, members in this order:
--   {"clientId": <pclientid>,
--    "shipments": [{
--      "info": {"service", "bank", "bankAccount",
--               "packages": {"parcel", "envelope"},
--               "weight", "cod", "declaredValue", "payment", "refund",
--               "returnPayment", "observation", "content",
--               "dimensions": {"length", "height", "width"},
--               "costCenter", "options": [...]},
--      "recipient": {"name", "contactPerson", "phone", "email",
--                    "address": {"county", "locality", "street",
--                                "streetNo", "zipCode"}}}]}
-- Numbers are JSON numbers: clientId when it is all digits (else the text),
-- parcel, envelope, weight, cod, declaredValue and the three dimensions (a
-- null number is 0). Texts are JSON strings (null: ""). poptions is a list
-- of option codes separated by commas ("S,X"); blanks around a code are
-- dropped and so are empty codes.
CREATE FUNCTION o_awb_fan_v2_genereaza(
    pclientid text, pservice text, pbank text, pbankaccount text,
    pparcel integer, penvelopes integer, pweight double precision, pcod double precision,
    pdeclaredvalue double precision, ppayment text, prefund text, preturnpayment text,
    pobservation text, pcontent text, plength double precision, pheight double precision,
    pwidth double precision, pcostcenter text, poptions text, pname text,
    pcontactperson text, pphone text, pemail text, pcounty text, plocality text,
    pstreet text, pstreetno text, pzipcode text,
    OUT pjson text)
LANGUAGE sql IMMUTABLE AS $$
    SELECT json_build_object(
        'clientId', CASE WHEN trim(coalesce(pclientid, '')) ~ '^[0-9]{1,18}$'
                         THEN to_json(trim(pclientid)::bigint)
                         ELSE to_json(coalesce(pclientid, '')) END,
        'shipments', json_build_array(json_build_object(
            'info', json_build_object(
                'service',       coalesce(pservice, ''),
                'bank',          coalesce(pbank, ''),
                'bankAccount',   coalesce(pbankaccount, ''),
                'packages',      json_build_object('parcel',   coalesce(pparcel, 0),
                                                   'envelope', coalesce(penvelopes, 0)),
                'weight',        coalesce(pweight, 0),
                'cod',           coalesce(pcod, 0),
                'declaredValue', coalesce(pdeclaredvalue, 0),
                'payment',       coalesce(ppayment, ''),
                'refund',        coalesce(prefund, ''),
                'returnPayment', coalesce(preturnpayment, ''),
                'observation',   coalesce(pobservation, ''),
                'content',       coalesce(pcontent, ''),
                'dimensions',    json_build_object('length', coalesce(plength, 0),
                                                   'height', coalesce(pheight, 0),
                                                   'width',  coalesce(pwidth, 0)),
                'costCenter',    coalesce(pcostcenter, ''),
                'options',       coalesce((SELECT json_agg(o ORDER BY n)
                                             FROM unnest(string_to_array(coalesce(poptions, ''), ','))
                                                  WITH ORDINALITY AS u(o0, n),
                                                  LATERAL (SELECT trim(o0) AS o) t
                                            WHERE o <> ''), '[]'::json)),
            'recipient', json_build_object(
                'name',          coalesce(pname, ''),
                'contactPerson', coalesce(pcontactperson, ''),
                'phone',         coalesce(pphone, ''),
                'email',         coalesce(pemail, ''),
                'address',       json_build_object(
                    'county',   coalesce(pcounty, ''),
                    'locality', coalesce(plocality, ''),
                    'street',   coalesce(pstreet, ''),
                    'streetNo', coalesce(pstreetno, ''),
                    'zipCode',  coalesce(pzipcode, '')))))
    )::text;
$$;

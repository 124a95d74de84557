-- The Memex SOAP log, the outsourced stock of the DSV logistics exchange
-- (documents sent to DSV, the answer files collected from its SFTP server)
-- and the two server functions of the exchange: the delivery order XML and
-- the processing of a delivery confirmation (DESADV).

-- Every SOAP message exchanged with Memex: 'Request' or 'Response' and the
-- whole message (the AuthToken password masked by the program).
CREATE TABLE log_soap_memex (
    id       bigserial PRIMARY KEY,
    data_log timestamp NOT NULL DEFAULT clock_timestamp(),
    actiune  varchar(20) NOT NULL,
    xml      text
);

-- Document id (sent to DSV in the order's file name and XML) and the
-- warehouse the goods leave from.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS doc_id bigserial;
CREATE UNIQUE INDEX IF NOT EXISTS doc_doc_id_idx ON doc (doc_id);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS magazie_sursa varchar(5);

-- A document whose delivery was handed to the company holding the stock.
CREATE TABLE doc_stoc_extern (
    data_doc                 date        NOT NULL,
    tip_doc                  varchar(7)  NOT NULL,
    nr_doc                   varchar(15) NOT NULL,
    data_comanda_livrare     timestamp,
    firma_externalizare_stoc varchar(200),
    PRIMARY KEY (data_doc, tip_doc, nr_doc),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc (data_doc, tip_doc, nr_doc)
        ON UPDATE CASCADE ON DELETE CASCADE
);

-- Files received from outside companies. data_preluare_fisier is the key
-- the processing functions take: the clock time of the insert with
-- microseconds, as text.
CREATE TABLE mesaje_externe (
    data_preluare_fisier text NOT NULL
        DEFAULT to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS.US') PRIMARY KEY,
    de_la_cine           text,
    nume_fisier          text,
    continut_fisier      text,
    data_preluare_in_kvo timestamp,
    err_msg              text,
    info                 text
);
CREATE INDEX mesaje_externe_neprelucrate_idx ON mesaje_externe (de_la_cine) WHERE data_preluare_in_kvo IS NULL;

-- The delivery order of a document as DSV's XML, or an error text in perr
-- (unknown document, document without lines).
CREATE OR REPLACE FUNCTION o_externalizare_aviz_dsv(pdatadoc date, ptipdoc text, pnrdoc text)
RETURNS TABLE (aviz_xml_dsv text, perr text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d record;
    lines xml;
BEGIN
    SELECT * INTO d FROM doc WHERE data_doc = pdatadoc AND tip_doc = ptipdoc AND nr_doc = pnrdoc;
    IF NOT FOUND THEN
        RETURN QUERY SELECT NULL::text, format('Documentul %s %s din %s nu exista.', ptipdoc, pnrdoc,
                                               to_char(pdatadoc, 'DD.MM.YYYY'));
        RETURN;
    END IF;
    SELECT xmlagg(xmlelement(name "Line",
                             xmlelement(name "LineNo", p.scv),
                             xmlelement(name "Item", p.articol),
                             xmlelement(name "Quantity", p.cant))
                  ORDER BY p.scv)
      INTO lines
      FROM doc_poz p
     WHERE p.data_doc = pdatadoc AND p.tip_doc = ptipdoc AND p.nr_doc = pnrdoc;
    IF lines IS NULL THEN
        RETURN QUERY SELECT NULL::text, format('Documentul %s %s din %s nu are pozitii.', ptipdoc, pnrdoc,
                                               to_char(pdatadoc, 'DD.MM.YYYY'));
        RETURN;
    END IF;
    RETURN QUERY SELECT xmlserialize(document
               xmlroot(xmlelement(name "INSDES",
                                  xmlelement(name "DocId", d.doc_id),
                                  xmlelement(name "DocType", d.tip_doc),
                                  xmlelement(name "DocNo", d.nr_doc),
                                  xmlelement(name "DocDate", d.data_doc),
                                  xmlelement(name "Warehouse", d.magazie_sursa),
                                  xmlelement(name "Customer", d.partener),
                                  xmlelement(name "Lines", lines)),
                       version '1.0') AS text), NULL::text;
END;
$$;

-- Processes one DESADV message of mesaje_externe (key: its
-- data_preluare_fisier): the DocId of the confirmation names the document;
-- its doc_stoc_extern row gets the delivery time (DeliveryDate, else now),
-- the message data_preluare_in_kvo and info. An unknown document sets
-- err_msg and leaves the message to be processed again; a message that is
-- not XML raises an error.
CREATE OR REPLACE FUNCTION o_dsv_preluare_xml_conf_livrare(pdatapreluarefisier text)
RETURNS TABLE (perr text)
LANGUAGE plpgsql AS $$
DECLARE
    m record;
    x xml;
    v_doc_id text;
    v_delivery text;
    d record;
BEGIN
    SELECT * INTO m FROM mesaje_externe WHERE data_preluare_fisier = pdatapreluarefisier FOR UPDATE;
    IF NOT FOUND THEN
        RETURN QUERY SELECT format('Mesajul %s nu exista.', pdatapreluarefisier);
        RETURN;
    END IF;
    x := xmlparse(document m.continut_fisier);
    v_doc_id := trim((xpath('/*/DocId/text()', x))[1]::text);
    v_delivery := trim((xpath('/*/DeliveryDate/text()', x))[1]::text);
    SELECT * INTO d FROM doc WHERE v_doc_id ~ '^[0-9]+$' AND doc_id = v_doc_id::bigint;
    IF NOT FOUND THEN
        UPDATE mesaje_externe
           SET err_msg = format('Documentul cu DocId=%s nu exista.', coalesce(v_doc_id, ''))
         WHERE data_preluare_fisier = pdatapreluarefisier;
        RETURN QUERY SELECT format('Documentul cu DocId=%s nu exista.', coalesce(v_doc_id, ''));
        RETURN;
    END IF;
    INSERT INTO doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc, data_comanda_livrare)
    VALUES (d.data_doc, d.tip_doc, d.nr_doc, 'DSV',
            coalesce(nullif(v_delivery, '')::timestamp, now()::timestamp))
    ON CONFLICT (data_doc, tip_doc, nr_doc)
    DO UPDATE SET data_comanda_livrare = excluded.data_comanda_livrare;
    UPDATE mesaje_externe
       SET data_preluare_in_kvo = now(),
           err_msg = NULL,
           info = format('Confirmare livrare pentru %s %s din %s', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'))
     WHERE data_preluare_fisier = pdatapreluarefisier;
    RETURN QUERY SELECT NULL::text;
END;
$$;

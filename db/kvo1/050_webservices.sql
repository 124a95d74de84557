-- Web services: credentials of outside services, the VAT-payer reply parser
-- and the log of SOAP exchanges with the document-exchange platform.

-- One row per outside company and account.
CREATE TABLE firma_servicii_web (
    firma               text NOT NULL,
    client_den          text NOT NULL DEFAULT '',
    client_id           text,
    user_name           text,
    user_pass           text,
    adresa_ip           text,
    protocol_transmisie text,
    id_eu               text,
    nume_eu             text,
    magazie             text,
    PRIMARY KEY (firma, client_den)
);
CREATE INDEX firma_servicii_web_magazie_idx ON firma_servicii_web (magazie);

-- Shape of the company data that o_anaf_json_orm extracts from a VAT-payer
-- reply. This table stays empty: o_anaf_json_orm fills a session temporary
-- table of the same name and columns, which hides this one for the calling
-- session, so two operators never see or overwrite each other's lookups.
CREATE TABLE temp_anaf_cui (
    cui                        bigint,
    data                       date,
    denumire                   text,
    denumire_fara_diacritice   varchar(100),
    adresa                     text,
    adresa_fara_diacritice     text,
    nr_reg_com                 varchar(30),
    telefon                    varchar(50),
    cod_postal                 varchar(10),
    stare_inregistrare         text,
    data_inregistrare          date,
    cod_caen                   varchar(10),
    iban                       text,
    scp_tva                    boolean,
    data_inceput_scp_tva       date,
    data_sfarsit_scp_tva       date,
    status_tva_incasare        boolean,
    data_inceput_tva_inc       date,
    data_sfarsit_tva_inc       date,
    status_inactiv             boolean,
    data_inactivare            date,
    status_split_tva           boolean,
    status_ro_e_factura        boolean,
    strada                     text,
    numar_strada               text,
    localitate                 text,
    localitate_fara_diacritice text,
    judet                      text,
    judet_fara_diacritice      text,
    cod_judet_auto             varchar(2),
    partener                   varchar(100),
    nr_ins                     integer NOT NULL DEFAULT 0,
    nr_upd                     integer NOT NULL DEFAULT 0
);

-- Romanian diacritics (both comma and cedilla forms) to plain letters.
CREATE FUNCTION o_fara_diacritice(ptext text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT translate(ptext, 'ăâîșşțţĂÂÎȘŞȚŢ', 'aaisstt' || 'AAISSTT');
$$;

-- A date of the VAT-payer reply ("yyyy-mm-dd"); empty or malformed gives null.
CREATE FUNCTION o_anaf_data(pvaloare text) RETURNS date
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF pvaloare IS NULL OR pvaloare !~ '^\d{4}-\d{2}-\d{2}' THEN
        RETURN NULL;
    END IF;
    RETURN left(pvaloare, 10)::date;
EXCEPTION WHEN others THEN
    RETURN NULL;
END;
$$;

-- A yes/no of the VAT-payer reply; anything but a JSON Boolean (or its text) gives null.
CREATE FUNCTION o_anaf_bool(pvaloare jsonb) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE jsonb_typeof(pvaloare)
               WHEN 'boolean' THEN pvaloare::boolean
               WHEN 'string'  THEN CASE lower(pvaloare #>> '{}') WHEN 'true' THEN true WHEN 'false' THEN false END
           END;
$$;

-- Parses the VAT-payer service's reply: one row per element of its "found"
-- array into the session's temp_anaf_cui (emptied first). With
-- pinsupdpartener the partner is also written: partners whose cod_cci is the
-- code with or without "RO" are updated; otherwise the partner named like
-- the company (without diacritics) is updated when it has no fiscal code, or
-- inserted when it does not exist. A partner of that name with another
-- fiscal code is an error (nothing is written). nr_ins and nr_upd count the
-- partners inserted and updated, per row and in total.
CREATE FUNCTION o_anaf_json_orm(praspunsanaf text, pinsupdpartener boolean,
                                OUT nr_ins integer, OUT nr_upd integer)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    vjson    jsonb;
    vfound   jsonb;
    vg       jsonb;
    vs       jsonb;
    vt       jsonb;
    vi       jsonb;
    vr       record;
    vcod     varchar(20);
    vexista  varchar(20);
    vpart    varchar(100);
    vn       integer;
BEGIN
    nr_ins := 0;
    nr_upd := 0;
    IF to_regclass('pg_temp.temp_anaf_cui') IS NULL THEN
        CREATE TEMP TABLE temp_anaf_cui (LIKE public.temp_anaf_cui INCLUDING DEFAULTS);
    END IF;
    DELETE FROM pg_temp.temp_anaf_cui;

    IF coalesce(trim(praspunsanaf), '') = '' THEN
        RAISE EXCEPTION 'Raspunsul ANAF este gol.';
    END IF;
    BEGIN
        vjson := praspunsanaf::jsonb;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'Raspunsul ANAF nu este un text JSON valid.';
    END;
    vfound := CASE WHEN jsonb_typeof(vjson) = 'object' AND jsonb_typeof(vjson -> 'found') = 'array'
                   THEN vjson -> 'found' ELSE '[]'::jsonb END;

    FOR vi IN SELECT e FROM jsonb_array_elements(vfound) AS e LOOP
        CONTINUE WHEN jsonb_typeof(vi) <> 'object';
        vg := CASE WHEN jsonb_typeof(vi -> 'date_generale') = 'object' THEN vi -> 'date_generale' ELSE vi END;
        vs := CASE WHEN jsonb_typeof(vi -> 'adresa_sediu_social') = 'object' THEN vi -> 'adresa_sediu_social' ELSE '{}'::jsonb END;
        vt := CASE WHEN jsonb_typeof(vi -> 'inregistrare_scop_Tva') = 'object' THEN vi -> 'inregistrare_scop_Tva' ELSE '{}'::jsonb END;
        CONTINUE WHEN coalesce(vg ->> 'cui', '') !~ '^\d{1,18}$';

        INSERT INTO pg_temp.temp_anaf_cui (
            cui, data, denumire, denumire_fara_diacritice, adresa, adresa_fara_diacritice,
            nr_reg_com, telefon, cod_postal, stare_inregistrare, data_inregistrare, cod_caen, iban,
            scp_tva, data_inceput_scp_tva, data_sfarsit_scp_tva,
            status_tva_incasare, data_inceput_tva_inc, data_sfarsit_tva_inc,
            status_inactiv, data_inactivare, status_split_tva, status_ro_e_factura,
            strada, numar_strada, localitate, localitate_fara_diacritice, judet, judet_fara_diacritice,
            cod_judet_auto)
        VALUES (
            (vg ->> 'cui')::bigint,
            o_anaf_data(vg ->> 'data'),
            trim(vg ->> 'denumire'),
            left(trim(o_fara_diacritice(vg ->> 'denumire')), 100),
            trim(vg ->> 'adresa'),
            trim(o_fara_diacritice(vg ->> 'adresa')),
            left(vg ->> 'nrRegCom', 30),
            left(vg ->> 'telefon', 50),
            left(coalesce(nullif(vg ->> 'codPostal', ''), vs ->> 'scod_Postal'), 10),
            vg ->> 'stare_inregistrare',
            o_anaf_data(vg ->> 'data_inregistrare'),
            left(vg ->> 'cod_CAEN', 10),
            vg ->> 'iban',
            coalesce(o_anaf_bool(vt -> 'scpTVA'), o_anaf_bool(vi -> 'scpTVA')),
            o_anaf_data(vt #>> '{perioade_TVA,0,data_inceput_ScpTVA}'),
            o_anaf_data(vt #>> '{perioade_TVA,0,data_sfarsit_ScpTVA}'),
            o_anaf_bool(vi #> '{inregistrare_RTVAI,statusTvaIncasare}'),
            o_anaf_data(vi #>> '{inregistrare_RTVAI,dataInceputTvaInc}'),
            o_anaf_data(vi #>> '{inregistrare_RTVAI,dataSfarsitTvaInc}'),
            o_anaf_bool(vi #> '{stare_inactiv,statusInactivi}'),
            o_anaf_data(vi #>> '{stare_inactiv,dataInactivare}'),
            o_anaf_bool(vi #> '{inregistrare_SplitTVA,statusSplitTVA}'),
            o_anaf_bool(vg -> 'statusRO_e_Factura'),
            vs ->> 'sdenumire_Strada',
            vs ->> 'snumar_Strada',
            vs ->> 'sdenumire_Localitate',
            o_fara_diacritice(vs ->> 'sdenumire_Localitate'),
            vs ->> 'sdenumire_Judet',
            o_fara_diacritice(vs ->> 'sdenumire_Judet'),
            left(vs ->> 'scod_JudetAuto', 2));
    END LOOP;

    IF coalesce(pinsupdpartener, false) THEN
        FOR vr IN SELECT * FROM pg_temp.temp_anaf_cui t ORDER BY t.cui LOOP
            vcod := CASE WHEN coalesce(vr.scp_tva, false) THEN 'RO' ELSE '' END || vr.cui::text;

            -- The partner is found by its fiscal code (with or without "RO"),
            -- else by the name the card reopens on; a new name is inserted.
            vpart := NULL;
            IF NOT EXISTS (SELECT 1 FROM partener p WHERE p.cod_cci IN (vr.cui::text, 'RO' || vr.cui::text)) THEN
                vpart := vr.denumire_fara_diacritice;
                CONTINUE WHEN coalesce(vpart, '') = '';
                SELECT p.cod_cci INTO vexista FROM partener p WHERE p.partener = vpart;
                IF NOT FOUND THEN
                    INSERT INTO partener (partener, data_ins, discontinued, cod_cci, reg_comert_nr_ord,
                                          da_nu_persoana_juridica, da_nu_platitor_tva, tara, localit, adresa,
                                          adr_localitate, adr_judet, adr_strada, adr_nr_strada, adr_cod_iso_tara,
                                          telefon, cine_ins)
                    VALUES (vpart, current_date, false, vcod, vr.nr_reg_com,
                            true, coalesce(vr.scp_tva, false), 'RO', left(vr.localitate_fara_diacritice, 30),
                            left(vr.adresa_fara_diacritice, 100),
                            vr.localitate, vr.judet, vr.strada, vr.numar_strada, 'RO',
                            nullif(vr.telefon, ''), left(session_user, 100));
                    UPDATE pg_temp.temp_anaf_cui t SET nr_ins = 1, partener = vpart WHERE t.cui = vr.cui;
                    CONTINUE;
                END IF;
                IF coalesce(trim(vexista), '') <> '' THEN
                    RAISE EXCEPTION 'Partenerul % exista deja cu alt CUI (%).', vpart, vexista;
                END IF;
            END IF;

            UPDATE partener p SET
                cod_cci            = vcod,
                reg_comert_nr_ord  = coalesce(vr.nr_reg_com, p.reg_comert_nr_ord),
                adresa             = coalesce(left(vr.adresa_fara_diacritice, 100), p.adresa),
                adr_localitate     = coalesce(vr.localitate, p.adr_localitate),
                adr_judet          = coalesce(vr.judet, p.adr_judet),
                adr_strada         = coalesce(vr.strada, p.adr_strada),
                adr_nr_strada      = coalesce(vr.numar_strada, p.adr_nr_strada),
                adr_cod_iso_tara   = 'RO',
                telefon            = coalesce(nullif(vr.telefon, ''), p.telefon),
                da_nu_platitor_tva = coalesce(vr.scp_tva, p.da_nu_platitor_tva)
            WHERE CASE WHEN vpart IS NULL THEN p.cod_cci IN (vr.cui::text, 'RO' || vr.cui::text)
                       ELSE p.partener = vpart END;
            GET DIAGNOSTICS vn = ROW_COUNT;
            UPDATE pg_temp.temp_anaf_cui t SET nr_upd = vn,
                partener = coalesce(vpart, (SELECT min(p.partener) FROM partener p WHERE p.cod_cci = vcod))
            WHERE t.cui = vr.cui;
        END LOOP;
    END IF;

    SELECT coalesce(sum(t.nr_ins), 0)::integer, coalesce(sum(t.nr_upd), 0)::integer
      INTO nr_ins, nr_upd
      FROM pg_temp.temp_anaf_cui t;
END;
$$;

-- Log of the SOAP messages exchanged with the document-exchange platform,
-- with the key of the document concerned; tip_cerere "C" for a request,
-- "R" for a response.
CREATE TABLE log_tina (
    id         bigserial PRIMARY KEY,
    data_timp  timestamp NOT NULL DEFAULT now(),
    utiliz     varchar(100) NOT NULL DEFAULT session_user,
    data_doc   date,
    tip_doc    text,
    nr_doc     text,
    tip_cerere text,
    cerere     text
);

CREATE FUNCTION o_genereaza_log_tina(pdata_doc timestamptz, ptip_doc text, pnr_doc text,
                                     ptip_cerere text, pcerere text)
RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO log_tina (data_doc, tip_doc, nr_doc, tip_cerere, cerere)
    VALUES (pdata_doc::date, ptip_doc, pnr_doc, ptip_cerere, pcerere);
    RETURN true;
END;
$$;

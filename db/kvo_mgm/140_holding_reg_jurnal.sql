-- The journal register of the group: every posting of each active member
-- company, read through the member's schema (its foreign tables, see
-- o_holding_conectare_firme), from the first day of the month of data_incep
-- to the last day of the month of data_sf (the screens send the month's end
-- as its last moment minus one day: the whole month counts). gl_schema is
-- the calling company's database, whose group (o_holding_firme) is read; no
-- member's data_list is read or written.
CREATE OR REPLACE FUNCTION o_holding_reg_jurnal(gl_schema text, data_incep timestamptz, data_sf timestamptz)
RETURNS TABLE (
    firma          varchar(100),
    cod_cci        varchar(20),
    data_doc       date,
    tip_doc        varchar(7),
    nr_doc         varchar(15),
    scv            integer,
    explicatie     varchar(250),
    conts_db       varchar(7),
    conta_db       varchar(25),
    conts_cr       varchar(7),
    conta_cr       varchar(25),
    moneda         varchar(3),
    valoare        numeric(18, 2),
    valoare_lei    numeric(18, 2),
    jurnal         varchar(25),
    data_incep_reg date,
    data_sf_reg    date)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    f record;
    d0 date;
    d1 date;
BEGIN
    IF data_incep IS NULL OR data_sf IS NULL THEN
        RAISE EXCEPTION 'Perioada registrului jurnal holding nu este completa.';
    END IF;
    d0 := date_trunc('month', data_incep::date)::date;
    d1 := (date_trunc('month', data_sf::date) + interval '1 month - 1 day')::date;
    FOR f IN SELECT * FROM o_holding_firme(gl_schema) LOOP
        RETURN QUERY EXECUTE format($q$
            SELECT $1::varchar(100), $2::varchar(20), c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie,
                   c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.moneda_db, c.valoare_db, c.valoare_lei, c.jurnal,
                   $3, $4
              FROM %I.doc_contare c
             WHERE c.data_doc BETWEEN $3 AND $4$q$, f.schema_bd)
        USING f.firma, f.cod_cci, d0, d1;
    END LOOP;
END
$$;

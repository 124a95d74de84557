-- The journal register of the group: every posting of each active member
-- company, read through the member's schema (its foreign tables, see
-- o_holding_conectare_firme), from the first day of the month of data_incep
-- to the last day of the month of data_sf, through o_holding_pe_firme
-- (db/kvo_mgm/130_holding.sql). gl_schema is the calling company's database,
-- whose group (o_holding_firme) is read; no member's data_list is read or
-- written.
CREATE TYPE holding_reg_jurnal_rand AS (
    firma          varchar,
    cod_cci        varchar,
    data_doc       date,
    tip_doc        varchar,
    nr_doc         varchar,
    scv            integer,
    explicatie     varchar,
    conts_db       varchar,
    conta_db       varchar,
    conts_cr       varchar,
    conta_cr       varchar,
    moneda         varchar,
    valoare        numeric,
    valoare_lei    numeric,
    jurnal         varchar,
    data_incep_reg date,
    data_sf_reg    date);

CREATE OR REPLACE FUNCTION o_holding_reg_jurnal(gl_schema text, data_incep timestamptz, data_sf timestamptz)
RETURNS SETOF holding_reg_jurnal_rand
LANGUAGE sql STABLE AS $$
SELECT * FROM o_holding_pe_firme(gl_schema, data_incep, data_sf, 'registrului jurnal', $q$
    SELECT $1::varchar(100), $2::varchar(20), c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie,
           c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.moneda_db, c.valoare_db, c.valoare_lei, c.jurnal,
           $3, $4
      FROM %1$I.doc_contare c
     WHERE c.data_doc BETWEEN $3 AND $4$q$, NULL::holding_reg_jurnal_rand)
$$;

-- The group's purchase and sales VAT journals: the journal rows of each
-- active member company, read through the member's schema (its foreign
-- tables, see o_holding_conectare_firme) from the members' all-dates journal
-- views, from the first day of the month of data_incep to the last day of
-- the month of data_sf (the screens send the month's end as its last moment
-- minus one day: the whole month counts), through o_holding_pe_firme
-- (db/kvo_mgm/130_holding.sql). gl_schema is the calling company's database,
-- whose group (o_holding_firme) is read; no member's data_list is read or
-- written, and the member schemas are named in the statements as quoted
-- identifiers.

-- The rows of the two journals.
CREATE TYPE holding_jurnal_cump2007_rand AS (
    firma                             varchar,
    cod_cci_firma                     varchar,
    eu_punct_lucru                    varchar,
    tip_jurnal_c                      varchar,
    data_doc                          date,
    tip_doc                           varchar,
    nr_doc                            varchar,
    partener                          varchar,
    cod_cci                           varchar,
    da_nu_tva_la_incasare             boolean,
    val_doc                           numeric,
    val_baza_mare                     numeric,
    val_tva_mare                      numeric,
    val_baza_mica                     numeric,
    val_tva_mica                      numeric,
    val_baza_mai_mica                 numeric,
    val_tva_mai_mica                  numeric,
    val_neimp_tara_import             numeric,
    neimpozabile                      numeric,
    val_baza_intracomunitara          numeric,
    val_tva_intracomunitara           numeric,
    val_neimp_intracomunitara         numeric,
    val_baza_intracomunitara_servicii numeric,
    val_tva_intracomunitara_servicii  numeric,
    val_baza_taxa_inversa             numeric,
    val_tva_taxa_inversa              numeric,
    gr_proc_tva                       numeric,
    tip_achizitie                     varchar,
    data_incep_list                   date,
    data_sf_list                      date);

CREATE TYPE holding_jurnal_vinz2007_rand AS (
    firma                  varchar,
    cod_cci_firma          varchar,
    data_doc               date,
    tip_doc                varchar,
    nr_doc                 varchar,
    partener               varchar,
    cod_cci                varchar,
    val_doc                numeric,
    val_baza1              numeric,
    val_tva1               numeric,
    val_baza2              numeric,
    val_tva2               numeric,
    val_baza3              numeric,
    val_tva3               numeric,
    val_baza_taxa_inversa  numeric,
    val_regim_special      numeric,
    val_baza_regim_special numeric,
    val_tva_regim_special  numeric,
    val_coloana12          numeric,
    val_coloana13          numeric,
    val_coloana14          numeric,
    val_coloana15          numeric,
    val_coloana16          numeric,
    val_coloana17          numeric,
    neimpozabile           numeric,
    gr_proc_tva            numeric,
    eu_punct_lucru         varchar,
    partener_punct_lucru   varchar,
    magazie_sursa          varchar,
    data_incep_list        date,
    data_sf_list           date);

-- The journals, over the members' all-dates journal views (imported into
-- every member's schema).
INSERT INTO holding_tabele (tabela) VALUES ('view_jurnal_cump2007_doc'), ('view_jurnal_vinz2007_doc')
ON CONFLICT DO NOTHING;

CREATE OR REPLACE FUNCTION o_holding_view_jurnal_cump2007(gl_schema text, data_incep timestamptz, data_sf timestamptz)
RETURNS SETOF holding_jurnal_cump2007_rand
LANGUAGE sql STABLE AS $$
SELECT * FROM o_holding_pe_firme(gl_schema, data_incep, data_sf, 'jurnalului', $q$
    SELECT $1::varchar(100), $2::varchar(20), j.eu_punct_lucru::varchar(50), j.tip_jurnal_c::varchar(30),
           j.data_doc, j.tip_doc::varchar(7), j.nr_doc::varchar(15), j.partener::varchar(100),
           j.cod_cci::varchar(20), j.da_nu_tva_la_incasare,
           j.val_doc, j.val_baza_mare, j.val_tva_mare, j.val_baza_mica, j.val_tva_mica, j.val_baza_mai_mica,
           j.val_tva_mai_mica, j.val_neimp_tara_import, j.neimpozabile, j.val_baza_intracomunitara,
           j.val_tva_intracomunitara, j.val_neimp_intracomunitara, j.val_baza_intracomunitara_servicii,
           j.val_tva_intracomunitara_servicii, j.val_baza_taxa_inversa, j.val_tva_taxa_inversa,
           j.gr_proc_tva, j.tip_achizitie::varchar(20), $3, $4
      FROM %1$I.view_jurnal_cump2007_doc j
     WHERE j.data_doc BETWEEN $3 AND $4$q$, NULL::holding_jurnal_cump2007_rand)
$$;

CREATE OR REPLACE FUNCTION o_holding_view_jurnal_vinz2007(gl_schema text, data_incep timestamptz, data_sf timestamptz)
RETURNS SETOF holding_jurnal_vinz2007_rand
LANGUAGE sql STABLE AS $$
SELECT * FROM o_holding_pe_firme(gl_schema, data_incep, data_sf, 'jurnalului', $q$
    SELECT $1::varchar(100), $2::varchar(20), j.data_doc, j.tip_doc::varchar(7), j.nr_doc::varchar(15),
           j.partener::varchar(100), j.cod_cci::varchar(20), j.val_doc, j.val_baza1, j.val_tva1, j.val_baza2,
           j.val_tva2, j.val_baza3, j.val_tva3, j.val_baza_taxa_inversa, j.val_regim_special,
           j.val_baza_regim_special, j.val_tva_regim_special, j.val_coloana12, j.val_coloana13,
           j.val_coloana14, j.val_coloana15, j.val_coloana16, j.val_coloana17, j.neimpozabile, j.gr_proc_tva,
           j.eu_punct_lucru::varchar(50), j.partener_punct_lucru::varchar(50), j.magazie_sursa::varchar(5),
           $3, $4
      FROM %1$I.view_jurnal_vinz2007_doc j
     WHERE j.data_doc BETWEEN $3 AND $4$q$, NULL::holding_jurnal_vinz2007_rand)
$$;

-- The group's purchase and sales VAT journals: the journal rows of each
-- active member company, read through the member's schema (its foreign
-- tables, see o_holding_conectare_firme) from the members' all-dates journal
-- views, from the first day of the month of data_incep to the last day of
-- the month of data_sf (the screens send the month's end as its last moment
-- minus one day: the whole month counts). gl_schema is the calling company's
-- database, whose group (o_holding_firme) is read; no member's data_list is read or written, and the member
-- schemas are named in the statements as quoted identifiers.

INSERT INTO holding_tabele (tabela) VALUES ('view_jurnal_cump2007_doc'), ('view_jurnal_vinz2007_doc')
ON CONFLICT DO NOTHING;

CREATE OR REPLACE FUNCTION o_holding_view_jurnal_cump2007(gl_schema text, data_incep timestamptz, data_sf timestamptz)
RETURNS TABLE (
    firma                             varchar(100),
    cod_cci_firma                     varchar(20),
    eu_punct_lucru                    varchar(50),
    tip_jurnal_c                      varchar(30),
    data_doc                          date,
    tip_doc                           varchar(7),
    nr_doc                            varchar(15),
    partener                          varchar(100),
    cod_cci                           varchar(20),
    da_nu_tva_la_incasare             boolean,
    val_doc                           numeric(18, 2),
    val_baza_mare                     numeric(18, 2),
    val_tva_mare                      numeric(18, 2),
    val_baza_mica                     numeric(18, 2),
    val_tva_mica                      numeric(18, 2),
    val_baza_mai_mica                 numeric(18, 2),
    val_tva_mai_mica                  numeric(18, 2),
    val_neimp_tara_import             numeric(18, 2),
    neimpozabile                      numeric(18, 2),
    val_baza_intracomunitara          numeric(18, 2),
    val_tva_intracomunitara           numeric(18, 2),
    val_neimp_intracomunitara         numeric(18, 2),
    val_baza_intracomunitara_servicii numeric(18, 2),
    val_tva_intracomunitara_servicii  numeric(18, 2),
    val_baza_taxa_inversa             numeric(18, 2),
    val_tva_taxa_inversa              numeric(18, 2),
    gr_proc_tva                       numeric(9, 4),
    tip_achizitie                     varchar(20),
    data_incep_list                   date,
    data_sf_list                      date)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    f record;
    d0 date;
    d1 date;
BEGIN
    IF data_incep IS NULL OR data_sf IS NULL THEN
        RAISE EXCEPTION 'Perioada jurnalului holding nu este completa.';
    END IF;
    d0 := date_trunc('month', data_incep::date)::date;
    d1 := (date_trunc('month', data_sf::date) + interval '1 month - 1 day')::date;
    FOR f IN SELECT * FROM o_holding_firme(gl_schema) LOOP
        RETURN QUERY EXECUTE format($q$
            SELECT $1::varchar(100), $2::varchar(20), j.eu_punct_lucru::varchar(50), j.tip_jurnal_c::varchar(30),
                   j.data_doc, j.tip_doc::varchar(7), j.nr_doc::varchar(15), j.partener::varchar(100),
                   j.cod_cci::varchar(20), j.da_nu_tva_la_incasare,
                   j.val_doc, j.val_baza_mare, j.val_tva_mare, j.val_baza_mica, j.val_tva_mica, j.val_baza_mai_mica,
                   j.val_tva_mai_mica, j.val_neimp_tara_import, j.neimpozabile, j.val_baza_intracomunitara,
                   j.val_tva_intracomunitara, j.val_neimp_intracomunitara, j.val_baza_intracomunitara_servicii,
                   j.val_tva_intracomunitara_servicii, j.val_baza_taxa_inversa, j.val_tva_taxa_inversa,
                   j.gr_proc_tva, j.tip_achizitie::varchar(20), $3, $4
              FROM %I.view_jurnal_cump2007_doc j
             WHERE j.data_doc BETWEEN $3 AND $4$q$, f.schema_bd)
        USING f.firma, f.cod_cci, d0, d1;
    END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION o_holding_view_jurnal_vinz2007(gl_schema text, data_incep timestamptz, data_sf timestamptz)
RETURNS TABLE (
    firma                  varchar(100),
    cod_cci_firma          varchar(20),
    data_doc               date,
    tip_doc                varchar(7),
    nr_doc                 varchar(15),
    partener               varchar(100),
    cod_cci                varchar(20),
    val_doc                numeric(18, 2),
    val_baza1              numeric(18, 2),
    val_tva1               numeric(18, 2),
    val_baza2              numeric(18, 2),
    val_tva2               numeric(18, 2),
    val_baza3              numeric(18, 2),
    val_tva3               numeric(18, 2),
    val_baza_taxa_inversa  numeric(18, 2),
    val_regim_special      numeric(18, 2),
    val_baza_regim_special numeric(18, 2),
    val_tva_regim_special  numeric(18, 2),
    val_coloana12          numeric(18, 2),
    val_coloana13          numeric(18, 2),
    val_coloana14          numeric(18, 2),
    val_coloana15          numeric(18, 2),
    val_coloana16          numeric(18, 2),
    val_coloana17          numeric(18, 2),
    neimpozabile           numeric(18, 2),
    gr_proc_tva            numeric(9, 4),
    eu_punct_lucru         varchar(50),
    partener_punct_lucru   varchar(50),
    magazie_sursa          varchar(5),
    data_incep_list        date,
    data_sf_list           date)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    f record;
    d0 date;
    d1 date;
BEGIN
    IF data_incep IS NULL OR data_sf IS NULL THEN
        RAISE EXCEPTION 'Perioada jurnalului holding nu este completa.';
    END IF;
    d0 := date_trunc('month', data_incep::date)::date;
    d1 := (date_trunc('month', data_sf::date) + interval '1 month - 1 day')::date;
    FOR f IN SELECT * FROM o_holding_firme(gl_schema) LOOP
        RETURN QUERY EXECUTE format($q$
            SELECT $1::varchar(100), $2::varchar(20), j.data_doc, j.tip_doc::varchar(7), j.nr_doc::varchar(15),
                   j.partener::varchar(100), j.cod_cci::varchar(20), j.val_doc, j.val_baza1, j.val_tva1, j.val_baza2,
                   j.val_tva2, j.val_baza3, j.val_tva3, j.val_baza_taxa_inversa, j.val_regim_special,
                   j.val_baza_regim_special, j.val_tva_regim_special, j.val_coloana12, j.val_coloana13,
                   j.val_coloana14, j.val_coloana15, j.val_coloana16, j.val_coloana17, j.neimpozabile, j.gr_proc_tva,
                   j.eu_punct_lucru::varchar(50), j.partener_punct_lucru::varchar(50), j.magazie_sursa::varchar(5),
                   $3, $4
              FROM %I.view_jurnal_vinz2007_doc j
             WHERE j.data_doc BETWEEN $3 AND $4$q$, f.schema_bd)
        USING f.firma, f.cod_cci, d0, d1;
    END LOOP;
END
$$;

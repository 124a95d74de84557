-- Demo rows of the reference tables: a few active rows each, retired rows,
-- a locality whose county is retired, one whose county is missing, a key
-- with a quote, and two budget documents of type BVC_B.

INSERT INTO zona (zona, discontinued) VALUES
    ('Centru', false),
    ('Nord-Est', false),
    ('Sud', false),
    ('Vest vechi', true);

INSERT INTO judet (judet, zona, cod_judet, cod_postal_judet, cod_numeric_judet, reges_cod_judet, discontinued) VALUES
    ('Bucuresti', 'Sud',      'B',  '0',  '40', 'RO-B',  false),
    ('Cluj',      'Centru',   'CJ', '40', '12', 'RO-CJ', false),
    ('Iasi',      'Nord-Est', 'IS', '70', '22', 'RO-IS', false),
    ('Ilfov',     'Sud',      'IF', '07', '23', 'RO-IF', false),
    ('Bacau',     'Nord-Est', 'BC', '60', '04', 'RO-BC', false),
    ('Caras',     'Vest vechi', 'CS', '32', '11', NULL,  true);

INSERT INTO localit (localit, judet, discontinued) VALUES
    ('Bucuresti',   'Bucuresti', false),
    ('Cluj-Napoca', 'Cluj',      false),
    ('Iasi',        'Iasi',      false),
    ('Otopeni',     'Ilfov',     false),
    ('Resita',      'Caras',     false),
    ('Baia Veche',  'Cluj',      true);

INSERT INTO strada (localit, strada) VALUES
    ('Bucuresti',   'Bd. Unirii'),
    ('Bucuresti',   'Calea Victoriei'),
    ('Cluj-Napoca', 'Str. Memorandumului'),
    ('Iasi',        'Bd. Stefan cel Mare');

-- The postal register writes county names in its own case; Resita's county
-- is retired and Sulina's is not in the county table.
INSERT INTO localitate_postala (localitate, judet, cod_postal_localitate, cod_iso_tara) VALUES
    ('Bucuresti Sector 1', 'BUCURESTI', '010011', 'RO'),
    ('Cluj-Napoca',        'Cluj',      '400001', 'RO'),
    ('Iasi',               'iasi',      '700001', 'RO'),
    ('Otopeni',            'Ilfov',     '075100', 'RO'),
    ('Resita',             'Caras',     '320001', 'RO'),
    ('Sulina',             'Tulcea',    '825400', 'RO');

INSERT INTO tara (tara, da_nu_ue, den_tara, tara_2, cod_tara, discontinued) VALUES
    ('AUT', true,  'Austria',                'AT',  40, false),
    ('DEU', true,  'Germania',               'DE', 276, false),
    ('HUN', true,  'Ungaria',                'HU', 348, false),
    ('MDA', false, 'Republica Moldova',      'MD', 498, false),
    ('ROU', true,  'Romania',                'RO', 642, false),
    ('YUG', false, 'Iugoslavia',             'YU', 891, true);

INSERT INTO banca_centrala (banca_centrala, conta_banca_centrala, format_export_op) VALUES
    ('Banca Transilvania', '5121', 'BT'),
    ('BCR',                '5121', 'BCR'),
    ('Trezoreria Statului', '5121', 'TREZ');

INSERT INTO banca (banca, da_nu_trezorerie, banca_centrala, localit, swift, cod_bic, cod_bnr, discontinued) VALUES
    ('Banca Demo',                false, 'BCR',                 'Bucuresti',   'RNCBROBU', 'RNCBROBU', 'RNCB', false),
    ('Banca Transilvania Cluj',   false, 'Banca Transilvania',  'Cluj-Napoca', 'BTRLRO22', 'BTRLRO22', 'BTRL', false),
    ('Banca d''Italia Sucursala', false, NULL,                  'Bucuresti',   NULL,       NULL,       NULL,   false),
    ('Trezorerie Sector 1',       true,  'Trezoreria Statului', 'Bucuresti',   NULL,       'TREZROBU', 'TREZ', false),
    ('Banca Inchisa',             false, 'BCR',                 'Iasi',        NULL,       NULL,       NULL,   true);

INSERT INTO jurnal (jurnal, den_jurnal, discontinued) VALUES
    ('BANCA',  'Jurnal de banca',  false),
    ('CASA',   'Jurnal de casa',   false),
    ('DIVERSE', 'Note diverse',    false),
    ('VECHI',  'Jurnal inchis',    true);

INSERT INTO tip_mag (tip_mag, discontinued) VALUES
    ('Materiale', false),
    ('Marfuri',   false),
    ('Consignatie', true);

INSERT INTO gr_chelt_ven_postc (gr_chelt_ven_postc, gr_chelt_ven_postc_sup, da_nu_chelt_postc, activitate,
                                proc_deductibilitate, detalii_gr_chelt_ven_postc, ordonare, discontinued) VALUES
    ('CHELTUIELI',         NULL,         true,  NULL,        100, 'Toate cheltuielile', 1, false),
    ('CHELT_ADMIN',        'CHELTUIELI', true,  'Productie', 100, 'Administratie',      2, false),
    ('CHELT_PROTOCOL',     'CHELTUIELI', true,  'Productie',  50, 'Protocol',           3, false),
    ('VENITURI',           NULL,         false, NULL,        NULL, 'Toate veniturile',  4, false),
    ('CHELT_VECHI',        'CHELTUIELI', true,  NULL,        100, 'Nu se mai foloseste', 5, true);

INSERT INTO conta (conts, conta, moneda, den_conta, gr_chelt_ven_postc, proc_deductibilitate, discontinued,
                   conts_profit, conta_profit) VALUES
    ('2131', '2131',      'Lei', 'Echipamente tehnologice',    NULL,           NULL, false, NULL,   NULL),
    ('2131', '2131.01',   'Lei', 'Echipamente - sediu',        NULL,           NULL, false, NULL,   NULL),
    ('2813', '2813',      'Lei', 'Amortizarea instalatiilor',  NULL,           NULL, false, NULL,   NULL),
    ('401',  '401',       'Lei', 'Furnizori',                  NULL,           NULL, false, NULL,   NULL),
    ('5121', '5121.EUR',  'EUR', 'Conturi la banci in valuta', NULL,           NULL, false, NULL,   NULL),
    ('6023', '6023',      'Lei', 'Cheltuieli cu materialele',  'CHELT_ADMIN',  100,  false, '121',  '121'),
    ('6811', '6811',      'Lei', 'Cheltuieli cu amortizarea',  'CHELT_ADMIN',  100,  false, '121',  '121'),
    ('623',  '623.PROT',  'Lei', 'Protocol',                   'CHELT_PROTOCOL', 50, false, '121',  '121'),
    ('6588', '6588.VECHI', 'Lei', 'Cont inchis',               NULL,           NULL, true,  NULL,   NULL);

INSERT INTO activitate (activitate, discontinued, activitate_superioara) VALUES
    ('Productie',          false, NULL),
    ('Productie mobila',   false, 'Productie'),
    ('Comert',             false, NULL),
    ('Activitate inchisa', true,  NULL);

UPDATE loc SET conts_gest = '6023', conta_gest = '6023' WHERE loc = 'Productie';

INSERT INTO locm (cod_locm, den_locm, eu_punct_lucru, da_nu_nota_co, discontinued) VALUES
    ('L01', 'Birou contabilitate', 'Sediu Bucuresti',  false, false),
    ('L02', 'Atelier',             'Sediu Bucuresti',  true,  false),
    ('L03', 'Depozit Cluj',        'Punct lucru Cluj', false, false),
    ('L99', 'Atelier desfiintat',  'Sediu Bucuresti',  false, true);

INSERT INTO sursa_finantare (sursa_finantare, den_sursa_finantare, banca, cont_banca, da_nu_chelt, discontinued) VALUES
    ('A', 'Buget de stat',         'Trezorerie Sector 1', 'RO12TREZ7005069XXX000123', true,  false),
    ('F', 'Fonduri externe',       'Banca Demo',          'RO49AAAA1B31007593840000', true,  false),
    ('G', 'Venituri proprii',      'Banca Demo',          'RO49AAAA1B31007593840000', false, false),
    ('X', 'Sursa desfiintata',     NULL,                  NULL,                       false, true);

-- Two budget documents of type BVC_B (the newer one and the pairs of any
-- later one are offered) and an older document of another type.
INSERT INTO doc (data_doc, tip_doc, nr_doc) VALUES
    ('2024-01-10', 'BVC_B', '1'),
    ('2025-01-15', 'BVC_B', '2'),
    ('2025-02-01', 'BVC_R', '7');
INSERT INTO doc_bvc (data_doc, tip_doc, nr_doc, sursa_finantare, capitol_bugetar) VALUES
    ('2024-01-10', 'BVC_B', '1', 'A', '51.01'),
    ('2024-01-10', 'BVC_B', '1', 'A', '66.02'),
    ('2025-01-15', 'BVC_B', '2', 'A', '51.01'),
    ('2025-01-15', 'BVC_B', '2', 'F', '65.03'),
    ('2025-01-15', 'BVC_B', '2', 'G', '51.01'),
    ('2025-02-01', 'BVC_R', '7', 'A', '99.99');

INSERT INTO tip_dealer (tip_dealer, proc_dealer, tip_politica_pret, discontinued) VALUES
    ('Distribuitor', 10, 'DIST', false),
    ('Revanzator',    5, 'REV',  false),
    ('Agent vechi',   3, NULL,   true);

INSERT INTO tip_tratare_tva (tip_tratare_tva, den_tip_tratare_tva, da_nu_jurnal_cump, da_nu_jurnal_vanz,
                             da_nu_tva_mare, da_nu_tva_mic, da_nu_tva_zero, discontinued) VALUES
    ('NORMAL',  'Operatiuni taxabile',          true,  true,  true,  true,  false, false),
    ('SCUTIT',  'Operatiuni scutite',           true,  true,  false, false, true,  false),
    ('TAXINV',  'Taxare inversa',               true,  true,  true,  false, false, false),
    ('VECHI',   'Regim vechi',                  false, false, false, false, false, true);

INSERT INTO gr_art_contare (gr_art_contare, conts_cump, conta_cump, conts_chelt, conta_chelt, conts_vanz, conta_vanz,
                            da_nu_stocabil, da_nu_produs) VALUES
    ('Materiale',  '302', '302', '6028', '6028', '7588', '7588', true,  false),
    ('Marfuri',    '371', '371', '607',  '607',  '707',  '707',  true,  false),
    ('Servicii',   NULL,  NULL,  '628',  '628',  '704',  '704',  false, false);

INSERT INTO tip_benef_taxe (tip_benef_taxe, discontinued) VALUES
    ('Buget local', false),
    ('Buget de stat', false),
    ('Fond mediu vechi', true);

INSERT INTO mod_livrare_marfa (mod_livrare_marfa, discontinued) VALUES
    ('Curier', false),
    ('Ridicare personala', false),
    ('Posta', true);

INSERT INTO tip_transfer_marfa (tip_transfer_marfa, discontinued) VALUES
    ('Intre gestiuni', false),
    ('Consignatie', false),
    ('Custodie veche', true);

INSERT INTO tip_obiect_urm_chelt (tip_obiect_urm_chelt, den_tip_obiect_urm_chekt, tarif, moneda,
                                  emitent_ultima_modif, data_ultima_modif, discontinued) VALUES
    ('AUTO',    'Autovehicule', 1.5, 'RON', 'KVO', '2025-02-10 09:30:00', false),
    ('UTILAJ',  'Utilaje',      12,  'RON', 'KVO', '2025-02-11 10:00:00', false),
    ('VECHI',   'Clasa veche',  NULL, NULL, 'KVO', '2024-05-01 08:00:00', true);

INSERT INTO tip_obiect_urm_chelt_grupa (tip_obiect_urm_chelt_grupa, discontinued) VALUES
    ('Transport', false),
    ('Productie', false),
    ('Grupa veche', true);

INSERT INTO tip_obiect_urm_chelt_subgrupa (tip_obiect_urm_chelt_subgrupa, discontinued) VALUES
    ('Autoturisme', false),
    ('Autoutilitare', false),
    ('Subgrupa veche', true);

INSERT INTO obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, tarif, tip_obiect_urm_chelt_grupa,
                              tip_obiect_urm_chelt_subgrupa, magazie, loc, com_int, gr_chelt_ven_postc, nr_inv,
                              den_obiect, partener, emitent, coordonata_left, coordonata_top, discontinued) VALUES
    ('B-01-KVO', 'AUTO',   1.5, 'Transport', 'Autoturisme',   'M01', 'Administratie', NULL, 'CHELT_ADMIN', NULL,
        'Autoturism director', NULL, 'KVO', 10, 20, false),
    ('UT-001',   'UTILAJ', 12,  'Productie', NULL,            'M01', 'Productie',     NULL, 'CHELT_ADMIN', NULL,
        'Strung', NULL, 'KVO', 30, 40, false),
    ('B-99-OLD', 'AUTO',   1.5, 'Transport', 'Autoutilitare', 'M02', 'Vanzari',       NULL, NULL, NULL,
        'Duba vanduta', NULL, NULL, NULL, NULL, true);

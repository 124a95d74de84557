-- Public entities published by the tax authority (fiscal code and the date
-- of the published list) and the ISO country codes.
CREATE TABLE IF NOT EXISTS anaf_entitati_publice (
    cif            varchar(20) PRIMARY KEY,
    denumire       varchar(200),
    data_publicare date
);

CREATE TABLE IF NOT EXISTS iso_tara (
    tara     varchar(100) PRIMARY KEY,
    cod_tara varchar(3) NOT NULL
);

INSERT INTO anaf_entitati_publice (cif, denumire, data_publicare) VALUES
    ('RO1000005', 'Gamma Service (regie autonoma)', '2025-02-15'),
    ('1000004',   'Institutie O''Neil',              '2025-02-15'),
    ('4267117',   'Primaria Exemplu',               '2025-02-15')
ON CONFLICT (cif) DO NOTHING;

INSERT INTO iso_tara (tara, cod_tara) VALUES
    ('Romania', 'RO'),
    ('Germania', 'DE'),
    ('Franta', 'FR'),
    ('Italia', 'IT'),
    ('Cote d''Ivoire', 'CI'),
    ('Austria', 'AT')
ON CONFLICT (tara) DO NOTHING;

-- Shared general database: data common to every company of the installation.

-- Addresses of the tax authority's web services, by service name.
CREATE TABLE servicii_web_anaf (
    serviciu_web          varchar(50) PRIMARY KEY,
    base_url_serviciu_web text
);

INSERT INTO servicii_web_anaf (serviciu_web, base_url_serviciu_web) VALUES
    ('contribuabili', 'https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva');

-- The public address API (postal codes) and the tax authority's VAT-payer
-- service for a list of codes; the programs add the service's path.
INSERT INTO servicii_web_anaf (serviciu_web, base_url_serviciu_web) VALUES
    ('coduri_postale',      'http://api.openapi.ro'),
    ('platitori_tva_lista', 'https://webservicesp.anaf.ro');

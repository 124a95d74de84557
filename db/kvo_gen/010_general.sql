-- Shared general database: data common to every company of the installation.

-- Addresses of the tax authority's web services, by service name.
CREATE TABLE servicii_web_anaf (
    serviciu_web          varchar(50) PRIMARY KEY,
    base_url_serviciu_web text
);

INSERT INTO servicii_web_anaf (serviciu_web, base_url_serviciu_web) VALUES
    ('contribuabili', 'https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva');

-- Addresses used by the partner card: the company-data service, the
-- Ministry of Finance fiscal-code page, and the public web pages the card
-- opens in the browser. The programs add the service's path.
INSERT INTO servicii_web_anaf (serviciu_web, base_url_serviciu_web) VALUES
    ('openapi_firme',          'https://api.openapi.ro'),
    ('mfinante_infocodfiscal', 'https://www.mfinante.gov.ro'),
    ('pagina_mfinante',        'https://www.mfinante.gov.ro/apps/agenticod.html'),
    ('pagina_onrc',            'https://portal.onrc.ro'),
    ('pagina_split_tva',       'https://static.anaf.ro/static/10/Anaf/Informatii_R/Split_TVA.htm'),
    ('pagina_iban_tva',        'https://static.anaf.ro/static/10/Anaf/Informatii_R/Iban_TVA.htm'),
    ('pagina_tva_incasare',    'https://static.anaf.ro/static/10/Anaf/Informatii_R/RegistruTVA.htm'),
    ('pagina_agenti_inactivi', 'https://static.anaf.ro/static/10/Anaf/Informatii_R/Agenti_inactivi.htm')
ON CONFLICT (serviciu_web) DO NOTHING;

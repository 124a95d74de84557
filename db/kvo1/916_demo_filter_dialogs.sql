-- Document groups (one with a quote, one with a backslash, one retired) and
-- research orders (com_int_sup 'Cercetare', one written in another case).
INSERT INTO gr_doc (gr_doc, den_gr_doc, discontinued) VALUES
    ('Vanzari',        'Documente de vanzare',      false),
    ('Achizitii',      'Documente de achizitie',    false),
    ('Vanzari\Export', 'Vanzari la export',         false),
    ('D''Arc',         'Grupa cu apostrof',         false),
    ('Vechi',          'Grupa retrasa',             true)
ON CONFLICT (gr_doc) DO NOTHING;

INSERT INTO com_int (com_int, den_comanda, data_incep, com_int_sup, tip_com_int, moneda, eu_punct_lucru,
                     emitent_com_int, discontinued) VALUES
    ('CERC-001', 'Cercetare materiale noi', '2025-01-15', 'Cercetare', 'Proiect', 'RON', 'Sediu Bucuresti', 'KVO', false),
    ('CERC-002', 'Cercetare procese',       '2025-02-01', 'CERCETARE', 'Proiect', 'RON', 'Sediu Bucuresti', 'KVO', false)
ON CONFLICT (com_int) DO NOTHING;

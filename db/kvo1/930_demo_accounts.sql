-- Demo chart of accounts for the account selectors: the synthetic accounts
-- of the demo assets and of the suite's lists, and their analytic accounts
-- (the asset accounts 212.01, 2131.01, 214.01 among them). Rows that the
-- nomenclature demo already holds are left as they are.
INSERT INTO conts (conts, den_conts, tip_conts, prez_sold_bal, clasa_conts, da_nu_disponibilitati, discontinued) VALUES
    ('212',  'Constructii',                                  'Activ',   'D', 'Bilant',  false, false),
    ('2131', 'Echipamente tehnologice',                      'Activ',   'D', 'Bilant',  false, false),
    ('214',  'Mobilier, aparatura birotica',                 'Activ',   'D', 'Bilant',  false, false),
    ('2812', 'Amortizarea constructiilor',                   'Pasiv',   'C', 'Bilant',  false, false),
    ('2813', 'Amortizarea instalatiilor',                    'Pasiv',   'C', 'Bilant',  false, false),
    ('2814', 'Amortizarea altor imobilizari corporale',      'Pasiv',   'C', 'Bilant',  false, false),
    ('401',  'Furnizori',                                    'Pasiv',   'C', 'Bilant',  false, false),
    ('411',  'Clienti',                                      'Activ',   'D', 'Bilant',  false, false),
    ('5121', 'Conturi la banci in lei',                      'Activ',   'D', 'Bilant',  true,  false),
    ('6811', 'Cheltuieli cu amortizarea',                    'Activ',   'D', 'Special', false, false),
    ('8038', 'Alte valori in afara bilantului',              'Activ',   'D', 'Special', false, false),
    ('6588', 'Alte cheltuieli de exploatare (inchis)',       'Activ',   'D', 'Gestiune', false, true)
ON CONFLICT DO NOTHING;

INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('212',  '01',       'Lei', 'Constructii - sediu',                 false),
    ('2131', '01',       'Lei', 'Echipamente tehnologice - sediu',     false),
    ('214',  '01',       'Lei', 'Mobilier - sediu',                    false),
    ('2812', '01',       'Lei', 'Amortizarea constructiilor',          false),
    ('2813', '01',       'Lei', 'Amortizarea instalatiilor',           false),
    ('2814', '01',       'Lei', 'Amortizarea mobilierului',            false),
    ('401',  '401.01',   'Lei', 'Furnizori interni',                   false),
    ('401',  '401.5',    'EUR', 'Furnizori externi',                   false),
    ('401',  'O''Brien', 'Lei', 'Furnizor O''Brien',                   false),
    ('411',  '411.01',   'Lei', 'Clienti interni',                     false),
    ('411',  '411.02',   'EUR', 'Clienti externi',                     false),
    ('5121', '5121.01',  'Lei', 'Banca - lei',                         false),
    ('6811', '6811.01',  'Lei', 'Cheltuieli cu amortizarea - sediu',   false),
    ('8038', '8038.01',  'Lei', 'Valori in afara bilantului',          false),
    ('6588', '6588.01',  'Lei', 'Cont inchis',                         true)
ON CONFLICT DO NOTHING;

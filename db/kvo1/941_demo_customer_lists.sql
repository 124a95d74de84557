-- Demo rows of the customer list screens: the customer posting accounts of
-- the demo invoices (the account dialogs offer them).
INSERT INTO conta (conts, conta, moneda, den_conta, discontinued) VALUES
    ('4111', '4111.01', 'Lei', 'Clienti interni',          false),
    ('4111', '4111.02', 'EUR', 'Clienti externi',          false),
    ('4118', '4118.01', 'Lei', 'Clienti - garantii',       false)
ON CONFLICT DO NOTHING;

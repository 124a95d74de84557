-- The demo documents spell the national currency one way, 'Lei': those
-- loaded above without a currency (orders, transfers, stock and courier
-- documents) take it too.
UPDATE doc SET moneda = 'Lei' WHERE moneda IS DISTINCT FROM 'Lei' AND o_moneda(moneda) = 'Lei';

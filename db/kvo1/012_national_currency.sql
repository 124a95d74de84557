-- The national currency is one currency however a document spells it: the
-- suite stores it as 'Lei', and older rows or other programs as 'lei',
-- 'RON', 'LEU', an empty text or nothing. Every view that shows or groups a
-- document's currency reads it through o_moneda, so those rows total on one
-- 'Lei' line; another currency is returned as stored (trimmed).
CREATE OR REPLACE FUNCTION o_moneda(pmoneda varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN pmoneda IS NULL OR upper(btrim(pmoneda)) IN ('', 'LEI', 'RON', 'LEU') THEN 'Lei'
                ELSE btrim(pmoneda) END::varchar
$$;

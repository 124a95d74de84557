-- Inventory objects: low-value items held by the persons of emitent.
--
-- ob_inventar is the register (holder, article, price, quantity, place of
-- work, object number, expiry, note). Objects move between holders on
-- transfer documents (doc.cine_preda gives, doc.cine_primeste receives; the
-- document types whose name starts with 'BTF'); data_stoc is the day the
-- transfer was taken into the records.

ALTER TABLE doc ADD COLUMN IF NOT EXISTS cine_preda varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS cine_primeste varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_stoc date;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS um varchar(10);

CREATE TABLE IF NOT EXISTS ob_inventar (
    nr_ob_inv     integer        NOT NULL,
    emitent       varchar(50)    NOT NULL,
    articol       varchar(100)   NOT NULL,
    pret          numeric(18, 4) NOT NULL DEFAULT 0,
    cant          numeric(18, 3) NOT NULL DEFAULT 0,
    cod_locm      varchar(20),
    data_expirare date,
    obs           text,
    PRIMARY KEY (nr_ob_inv)
);
CREATE INDEX IF NOT EXISTS ob_inventar_emitent ON ob_inventar (emitent, articol, pret);

-- The movements of the period (data_list_curent.data_incep .. data_sf, both days).
CREATE OR REPLACE VIEW view_ob_inventar AS
SELECT d.data_doc, d.tip_doc, d.nr_doc, p.scv, p.articol, coalesce(p.um, a.um) AS um, p.cant,
       d.cine_preda, d.cine_primeste, p.pret, d.loc, d.eu_punct_lucru, l.data_incep, l.data_sf
  FROM data_list_curent l
  JOIN doc d ON d.tip_doc LIKE 'BTF%' AND d.data_doc BETWEEN l.data_incep AND l.data_sf
  JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
  LEFT JOIN articol a ON a.articol = p.articol;

-- What each holder holds at data_list_curent.data_sf (its last day included), per
-- article and price: received minus given on the transfers up to that day.
CREATE OR REPLACE VIEW view_ob_inv_sold AS
SELECT m.emitent, m.articol, m.pret, sum(m.cant)::numeric(18, 3) AS cant_sold_initial, l.data_sf
  FROM data_list_curent l
  JOIN (SELECT d.data_doc, d.cine_primeste AS emitent, p.articol, p.pret, p.cant
          FROM doc d JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
         WHERE d.tip_doc LIKE 'BTF%' AND d.cine_primeste IS NOT NULL
        UNION ALL
        SELECT d.data_doc, d.cine_preda, p.articol, p.pret, -p.cant
          FROM doc d JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
         WHERE d.tip_doc LIKE 'BTF%' AND d.cine_preda IS NOT NULL) m ON m.data_doc <= l.data_sf
 GROUP BY m.emitent, m.articol, m.pret, l.data_sf;

-- Fills the session's temp_ob_inventar_doc with the objects each holder
-- still holds, by the transfer that brought them (the latest transfers keep
-- what is held: the earliest leave first). Returns the rows written.
CREATE OR REPLACE FUNCTION o_ob_inventar_doc() RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    CREATE TEMP TABLE IF NOT EXISTS temp_ob_inventar_doc (
        emitent       varchar(50),
        articol       varchar(100),
        data_expirare date,
        pret          numeric(18, 4),
        cant_buna     numeric(18, 3),
        data_doc      date,
        tip_doc       varchar(7),
        nr_doc        varchar(15)
    );
    DELETE FROM pg_temp.temp_ob_inventar_doc;
    INSERT INTO pg_temp.temp_ob_inventar_doc (emitent, articol, data_expirare, pret, cant_buna, data_doc, tip_doc, nr_doc)
    SELECT e.emitent, e.articol, e.data_expirare, e.pret,
           greatest(0, least(e.cant, h.held - (e.later - e.cant))), e.data_doc, e.tip_doc, e.nr_doc
      FROM (SELECT d.cine_primeste AS emitent, p.articol, p.data_expirare, p.pret, p.cant, d.data_doc, d.tip_doc,
                   d.nr_doc,
                   sum(p.cant) OVER (PARTITION BY d.cine_primeste, p.articol, p.pret
                                     ORDER BY d.data_doc DESC, d.nr_doc DESC, p.scv DESC) AS later
              FROM doc d JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc AND p.nr_doc = d.nr_doc
             WHERE d.tip_doc LIKE 'BTF%' AND d.cine_primeste IS NOT NULL) e
      JOIN (SELECT emitent, articol, pret, sum(cant) AS held
              FROM (SELECT d.cine_primeste AS emitent, p.articol, p.pret, p.cant
                      FROM doc d JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc
                                               AND p.nr_doc = d.nr_doc
                     WHERE d.tip_doc LIKE 'BTF%' AND d.cine_primeste IS NOT NULL
                    UNION ALL
                    SELECT d.cine_preda, p.articol, p.pret, -p.cant
                      FROM doc d JOIN doc_poz p ON p.data_doc = d.data_doc AND p.tip_doc = d.tip_doc
                                               AND p.nr_doc = d.nr_doc
                     WHERE d.tip_doc LIKE 'BTF%' AND d.cine_preda IS NOT NULL) x
             GROUP BY emitent, articol, pret) h ON h.emitent = e.emitent AND h.articol = e.articol AND h.pret = e.pret;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END $$;

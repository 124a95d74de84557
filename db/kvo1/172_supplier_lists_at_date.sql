-- Leasing contracts: the instalment schedule of a contract (a document of
-- type 'CtrLeas') and what is left to pay at data_sf of data_list: one row
-- per instalment falling due after that day, split into the part due within
-- twelve months and the part due later.

INSERT INTO tip_doc (tip_doc, den_tip_doc) VALUES ('CtrLeas', 'Contract de leasing')
ON CONFLICT (tip_doc) DO NOTHING;

CREATE TABLE IF NOT EXISTS contract_leasing_rata (
    data_doc      date           NOT NULL,
    tip_doc       varchar(7)     NOT NULL,
    nr_doc        varchar(15)    NOT NULL,
    scv           integer        NOT NULL,
    data_scadenta date           NOT NULL,
    val_capital   numeric(18, 2) NOT NULL DEFAULT 0,
    val_dobanda   numeric(18, 2) NOT NULL DEFAULT 0,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv),
    FOREIGN KEY (data_doc, tip_doc, nr_doc) REFERENCES doc (data_doc, tip_doc, nr_doc) ON DELETE CASCADE
);

CREATE OR REPLACE VIEW view_rest_contracte_leasing AS
WITH l AS (SELECT data_sf FROM data_list_curent LIMIT 1)
SELECT d.moneda, d.partener, d.data_doc, d.tip_doc, d.nr_doc, r.scv,
       coalesce(d.conts_doc, '167')::varchar(7) AS conts, coalesce(d.conta_doc, '167')::varchar(25) AS conta,
       r.data_scadenta, r.val_capital, r.val_dobanda,
       CASE WHEN r.data_scadenta <= (l.data_sf + interval '12 months')::date THEN r.val_capital ELSE 0 END
           AS rest_termen_scurt,
       CASE WHEN r.data_scadenta > (l.data_sf + interval '12 months')::date THEN r.val_capital ELSE 0 END
           AS rest_termen_lung,
       round(r.val_capital * o_curs_la_data(d.moneda, l.data_sf), 2) AS rest_lei,
       l.data_sf
  FROM contract_leasing_rata r
  JOIN l ON r.data_scadenta > l.data_sf
  JOIN doc d ON d.data_doc = r.data_doc AND d.tip_doc = r.tip_doc AND d.nr_doc = r.nr_doc
 WHERE r.data_doc <= l.data_sf AND d.data_anulare IS NULL;

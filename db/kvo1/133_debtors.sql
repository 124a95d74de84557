-- Debtors and creditors: the posting lines on the accounts kept per debtor
-- or creditor (conts.da_nu_deb_cred), each seen from that account's side:
-- the account (conts, conta), the corresponding account, the partner
-- (deb_cred; empty on a line that names none), debit and credit amounts. A
-- line between two such accounts gives a row for each side.
CREATE OR REPLACE VIEW view_deb_cred_miscari AS
SELECT c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie, c.deb_cred,
       c.conts_db AS conts, c.conta_db AS conta, c.conts_cr AS conts_coresp, c.conta_cr AS conta_coresp,
       c.moneda_db AS moneda, c.valoare_db AS valoare_db, 0.00::numeric(18, 2) AS valoare_cr,
       c.valoare_lei AS valoare_db_lei, 0.00::numeric(18, 2) AS valoare_cr_lei,
       c.eu_punct_lucru, c.loc, c.gr_chelt_ven_postc, c.activitate
  FROM doc_contare c JOIN conts k ON k.conts = c.conts_db AND k.da_nu_deb_cred
UNION ALL
SELECT c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.explicatie, c.deb_cred,
       c.conts_cr, c.conta_cr, c.conts_db, c.conta_db,
       c.moneda_cr, 0.00, c.valoare_cr, 0.00, c.valoare_lei,
       coalesce(c.eu_punct_lucru_coresp, c.eu_punct_lucru), c.loc, c.gr_chelt_ven_postc, c.activitate
  FROM doc_contare c JOIN conts k ON k.conts = c.conts_cr AND k.da_nu_deb_cred;

-- The opening balances of a debtor or creditor account may be stored per
-- partner: conta_sold.deb_cred (empty: not split by partner).
ALTER TABLE conta_sold ADD COLUMN IF NOT EXISTS deb_cred varchar(100);
DROP INDEX IF EXISTS conta_sold_un;
CREATE UNIQUE INDEX conta_sold_un ON conta_sold (data_sold, conts, conta, coalesce(eu_punct_lucru, ''),
                                                 coalesce(deb_cred, ''));

-- Balances of the period data_incep .. data_sf of data_list, per work
-- point, currency, account and partner, as the ledger counts them: the
-- opening balances of the year of data_sf (conta_sold dated the year's eve,
-- per partner where stored so) and that year's postings up to data_sf give
-- the final balance; the balance before the period is the final one less
-- the period's postings. Within one year that is the year's opening plus
-- the postings before the period; a period that crosses 1 January ends on
-- the new year's opening balances (the stored ones, not the old year's
-- postings carried over) and starts where the postings of its days in the
-- old year lead back from them. An opening balance stored without a
-- partner stands on a line of its own (deb_cred "Sold initial fara
-- partener"), apart from the posting lines that name no partner, so that
-- the page shows it gross as the trial balance does. A row sortare '1' with
-- the balance before the period (sold_db / sold_cr, netted), a row sortare
-- '2' per posting line of the period, and a row sortare '3' with the final
-- balance (and the period's turnover). The last six columns carry each
-- figure on one row only (the opening balance on the '1' row, the turnover
-- on the '2' rows, the final balance on the '3' row), so that the pages'
-- totals count each once.
CREATE OR REPLACE VIEW view_balanta_deb_cred AS
WITH p AS (SELECT data_incep, data_sf, date_trunc('year', data_sf)::date AS ys FROM data_list_curent LIMIT 1),
m AS (
    SELECT v.*, p.data_incep AS p_incep, p.data_sf AS p_sf, p.ys AS p_ys
      FROM view_deb_cred_miscari v, p
     WHERE v.data_doc BETWEEN least(p.ys, p.data_incep) AND p.data_sf),
si AS (
    SELECT s.eu_punct_lucru, s.moneda, s.conts, s.conta,
           coalesce(nullif(s.deb_cred, ''), 'Sold initial fara partener')::varchar(100) AS deb_cred,
           sum(s.sold_db - s.sold_cr) AS net, sum(s.sold_db_lei - s.sold_cr_lei) AS net_lei
      FROM conta_sold s
      JOIN conts k ON k.conts = s.conts AND k.da_nu_deb_cred
      JOIN p ON s.data_sold = p.ys - 1
     GROUP BY 1, 2, 3, 4, 5),
r AS (
    SELECT eu_punct_lucru, moneda, conts, conta, deb_cred, net_lei AS init_lei, net AS init,
           0.00 AS mv_lei, 0.00 AS mv, NULL::numeric AS rulaj_db_lei, NULL::numeric AS rulaj_cr_lei
      FROM si
    UNION ALL
    -- before the period: the postings of the year of data_sf before it; for a period that crosses
    -- 1 January, less its postings in the old year
    SELECT eu_punct_lucru, moneda, conts, conta, deb_cred,
           sum(CASE WHEN data_doc < p_incep THEN valoare_db_lei - valoare_cr_lei
                    WHEN data_doc < p_ys THEN valoare_cr_lei - valoare_db_lei ELSE 0 END),
           sum(CASE WHEN data_doc < p_incep THEN valoare_db - valoare_cr
                    WHEN data_doc < p_ys THEN valoare_cr - valoare_db ELSE 0 END),
           sum(valoare_db_lei - valoare_cr_lei) FILTER (WHERE data_doc >= p_incep),
           sum(valoare_db - valoare_cr) FILTER (WHERE data_doc >= p_incep),
           sum(valoare_db_lei) FILTER (WHERE data_doc >= p_incep),
           sum(valoare_cr_lei) FILTER (WHERE data_doc >= p_incep)
      FROM m GROUP BY eu_punct_lucru, moneda, conts, conta, deb_cred),
t AS (
    SELECT eu_punct_lucru, moneda, conts, conta, deb_cred,
           sum(coalesce(init_lei, 0)) AS net_init_lei,
           sum(coalesce(init, 0)) AS net_init,
           sum(coalesce(init_lei, 0) + coalesce(mv_lei, 0)) AS net_final_lei,
           sum(coalesce(init, 0) + coalesce(mv, 0)) AS net_final,
           sum(rulaj_db_lei) AS rulaj_db_lei,
           sum(rulaj_cr_lei) AS rulaj_cr_lei
      FROM r GROUP BY eu_punct_lucru, moneda, conts, conta, deb_cred)
SELECT t.eu_punct_lucru, t.moneda, t.conts, t.conta, a.den_conta, t.deb_cred, '1'::varchar(1) AS sortare,
       CAST(NULL AS date) AS data_doc, CAST(NULL AS varchar(7)) AS tip_doc, CAST(NULL AS varchar(15)) AS nr_doc,
       'Sold initial'::varchar(250) AS explicatie,
       greatest(t.net_init_lei, 0)::numeric(18, 2) AS sold_db_lei,
       greatest(-t.net_init_lei, 0)::numeric(18, 2) AS sold_cr_lei,
       greatest(t.net_init, 0)::numeric(18, 2) AS sold_db,
       greatest(-t.net_init, 0)::numeric(18, 2) AS sold_cr,
       0.00::numeric(18, 2) AS valoare_db_lei, 0.00::numeric(18, 2) AS valoare_cr_lei,
       0.00::numeric(18, 2) AS valoare_db, 0.00::numeric(18, 2) AS valoare_cr,
       p.data_incep, p.data_sf,
       greatest(t.net_init_lei, 0)::numeric(18, 2) AS sold_init_db_lei,
       greatest(-t.net_init_lei, 0)::numeric(18, 2) AS sold_init_cr_lei,
       NULL::numeric(18, 2) AS rulaj_db_lei, NULL::numeric(18, 2) AS rulaj_cr_lei,
       NULL::numeric(18, 2) AS sold_final_db_lei, NULL::numeric(18, 2) AS sold_final_cr_lei
  FROM t CROSS JOIN p LEFT JOIN conta a ON a.conts = t.conts AND a.conta = t.conta
UNION ALL
SELECT m.eu_punct_lucru, m.moneda, m.conts, m.conta, a.den_conta, m.deb_cred, '2', m.data_doc, m.tip_doc, m.nr_doc,
       m.explicatie, 0.00, 0.00, 0.00, 0.00, m.valoare_db_lei, m.valoare_cr_lei, m.valoare_db, m.valoare_cr,
       m.p_incep, m.p_sf, NULL, NULL, m.valoare_db_lei, m.valoare_cr_lei, NULL, NULL
  FROM m LEFT JOIN conta a ON a.conts = m.conts AND a.conta = m.conta
 WHERE m.data_doc >= m.p_incep
UNION ALL
SELECT t.eu_punct_lucru, t.moneda, t.conts, t.conta, a.den_conta, t.deb_cred, '3', p.data_sf, NULL, NULL,
       'Sold final',
       greatest(t.net_final_lei, 0.00), greatest(-t.net_final_lei, 0.00), greatest(t.net_final, 0.00), greatest(-t.net_final, 0.00),
       coalesce(t.rulaj_db_lei, 0.00), coalesce(t.rulaj_cr_lei, 0.00), 0.00, 0.00,
       p.data_incep, p.data_sf, NULL, NULL, NULL, NULL,
       greatest(t.net_final_lei, 0.00), greatest(-t.net_final_lei, 0.00)
  FROM t CROSS JOIN p LEFT JOIN conta a ON a.conts = t.conts AND a.conta = t.conta;

-- Settlement turnovers of the period: each posting line on a debtor or
-- creditor account with its corresponding account, the base document of
-- the settlement (the advance a statement settles) and the expense place
-- and group.
CREATE OR REPLACE VIEW view_deb_cred_rulaj AS
SELECT v.moneda, v.conts, v.conta, a.den_conta, v.deb_cred, v.data_doc, v.tip_doc, v.nr_doc, v.scv, v.explicatie,
       coalesce(d.nr_doc_baza, v.nr_doc)::varchar(15) AS nr_doc_baza,
       coalesce(d.data_doc_baza, v.data_doc) AS data_doc_baza,
       v.conts_coresp, v.conta_coresp, ac.den_conta AS den_conta_coresp,
       v.valoare_db, v.valoare_cr, v.valoare_db_lei, v.valoare_cr_lei,
       v.gr_chelt_ven_postc, v.loc, v.activitate, v.eu_punct_lucru, d.data_incep AS data_incep_decont,
       d.data_sf AS data_sf_decont, p.data_incep, p.data_sf
  FROM view_deb_cred_miscari v
  JOIN (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1) p ON v.data_doc BETWEEN p.data_incep AND p.data_sf
  JOIN doc d ON d.data_doc = v.data_doc AND d.tip_doc = v.tip_doc AND d.nr_doc = v.nr_doc
  LEFT JOIN conta a ON a.conts = v.conts AND a.conta = v.conta
  LEFT JOIN conta ac ON ac.conts = v.conts_coresp AND ac.conta = v.conta_coresp;

-- Chess-board sheet of the debtor and creditor accounts: the period's
-- amounts per account, corresponding account and document.
CREATE OR REPLACE VIEW view_deb_cred_fisa_sah AS
SELECT v.conts, v.conta, a.den_conta, v.conts_coresp, v.conta_coresp, v.data_doc, v.tip_doc, v.nr_doc,
       string_agg(DISTINCT v.deb_cred, ', ')::varchar(250) AS deb_cred,
       sum(v.valoare_db_lei)::numeric(18, 2) AS valoare_db_lei, sum(v.valoare_cr_lei)::numeric(18, 2) AS valoare_cr_lei,
       p.data_incep, p.data_sf
  FROM view_deb_cred_miscari v
  JOIN (SELECT data_incep, data_sf FROM data_list_curent LIMIT 1) p ON v.data_doc BETWEEN p.data_incep AND p.data_sf
  LEFT JOIN conta a ON a.conts = v.conts AND a.conta = v.conta
 GROUP BY v.conts, v.conta, a.den_conta, v.conts_coresp, v.conta_coresp, v.data_doc, v.tip_doc, v.nr_doc,
          p.data_incep, p.data_sf;

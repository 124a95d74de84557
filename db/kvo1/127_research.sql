-- Research orders: the trial balance and the posting lines of the internal
-- orders under 'CERCETARE' for a period, kept in two work tables that the
-- report service and the research export screens read.

-- The postings are the rows of doc_contare (the ledger's table), read when
-- the function runs.

ALTER TABLE doc ADD COLUMN IF NOT EXISTS reprezentind varchar(250);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS detaliu_articol varchar(250);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS detaliu_text varchar(1000);

-- The posting lines of the research orders in the period.
CREATE TABLE IF NOT EXISTS abal_cercetare_det (
    data_incep_luna date,
    com_int         varchar(25),
    com_int_sup     varchar(25),
    data_doc        date,
    tip_doc         varchar(7),
    nr_doc          varchar(15),
    scv             integer,
    conts_db        varchar(7),
    conta_db        varchar(25),
    val_db          numeric(18, 2),
    conts_cr        varchar(7),
    conta_cr        varchar(25),
    val_cr          numeric(18, 2),
    partener        varchar(100),
    moneda          varchar(3),
    curs            numeric(18, 6),
    articol         varchar(200),
    detaliu_articol varchar(250),
    cant            numeric(18, 5),
    pret            numeric(18, 5),
    proc_tva        numeric(9, 4),
    tip_tratare_tva varchar(10),
    detaliu_text    varchar(1000),
    reprezentind    varchar(250)
);

-- The trial balance of the research orders: per account, the opening
-- balance (every posting before the period), the period's turnover, the
-- totals and the closing balance, each side in lei.
CREATE TABLE IF NOT EXISTS abalanta_cercetare_final (
    com_int_sup   varchar(25),
    conts         varchar(7),
    conta         varchar(25),
    den_conta     varchar(100),
    data_incep    date,
    data_sf       date,
    sold_db_init  numeric(18, 2),
    sold_cr_init  numeric(18, 2),
    rulaj_db      numeric(18, 2),
    rulaj_cr      numeric(18, 2),
    total_sume_db numeric(18, 2),
    total_sume_cr numeric(18, 2),
    sold_db_final numeric(18, 2),
    sold_cr_final numeric(18, 2)
);

-- Refills both tables for the period pdataincep .. pdatasf (both days
-- included). Without a period both stay empty and the result is false.
CREATE OR REPLACE FUNCTION o_ovelt_balanta_cercetare(pdataincep date, pdatasf date)
RETURNS boolean LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM abal_cercetare_det;
    DELETE FROM abalanta_cercetare_final;
    IF pdataincep IS NULL OR pdatasf IS NULL THEN
        RETURN false;
    END IF;

    INSERT INTO abal_cercetare_det (data_incep_luna, com_int, com_int_sup, data_doc, tip_doc, nr_doc, scv,
                                    conts_db, conta_db, val_db, conts_cr, conta_cr, val_cr, partener, moneda, curs,
                                    articol, detaliu_articol, cant, pret, proc_tva, tip_tratare_tva, detaliu_text,
                                    reprezentind)
    SELECT date_trunc('month', c.data_doc)::date, c.com_int, upper(ci.com_int_sup), c.data_doc, c.tip_doc,
           c.nr_doc, c.scv, c.conts_db, c.conta_db, c.valoare_lei, c.conts_cr, c.conta_cr, c.valoare_lei,
           coalesce(c.partener, d.partener), d.moneda, d.curs, p.articol, p.detaliu_articol, p.cant, p.pret,
           coalesce(p.proc_tva, c.proc_tva), p.tip_tratare_tva, coalesce(p.detaliu_text, c.explicatie),
           d.reprezentind
      FROM doc_contare c
      JOIN com_int ci ON ci.com_int = c.com_int AND upper(ci.com_int_sup) = 'CERCETARE'
      JOIN doc d ON d.data_doc = c.data_doc AND d.tip_doc = c.tip_doc AND d.nr_doc = c.nr_doc
      LEFT JOIN doc_poz p ON p.data_doc = c.data_doc AND p.tip_doc = c.tip_doc AND p.nr_doc = c.nr_doc
                         AND p.scv = c.scv
     WHERE c.data_doc BETWEEN pdataincep AND pdatasf;

    INSERT INTO abalanta_cercetare_final (com_int_sup, conts, conta, den_conta, data_incep, data_sf,
                                          sold_db_init, sold_cr_init, rulaj_db, rulaj_cr, total_sume_db,
                                          total_sume_cr, sold_db_final, sold_cr_final)
    SELECT 'CERCETARE', s.conts, s.conta, a.den_conta, pdataincep, pdatasf,
           greatest(s.init, 0), greatest(-s.init, 0), s.rulaj_db, s.rulaj_cr,
           greatest(s.init, 0) + s.rulaj_db, greatest(-s.init, 0) + s.rulaj_cr,
           greatest(s.init + s.rulaj_db - s.rulaj_cr, 0), greatest(-(s.init + s.rulaj_db - s.rulaj_cr), 0)
      FROM (SELECT m.conts, m.conta,
                   sum(CASE WHEN m.data_doc < pdataincep THEN m.db - m.cr ELSE 0 END) AS init,
                   sum(CASE WHEN m.data_doc >= pdataincep THEN m.db ELSE 0 END) AS rulaj_db,
                   sum(CASE WHEN m.data_doc >= pdataincep THEN m.cr ELSE 0 END) AS rulaj_cr
              FROM (SELECT c.data_doc, c.conts_db AS conts, c.conta_db AS conta, c.valoare_lei AS db, 0 AS cr
                      FROM doc_contare c
                      JOIN com_int ci ON ci.com_int = c.com_int AND upper(ci.com_int_sup) = 'CERCETARE'
                     WHERE c.data_doc <= pdatasf
                    UNION ALL
                    SELECT c.data_doc, c.conts_cr, c.conta_cr, 0, c.valoare_lei
                      FROM doc_contare c
                      JOIN com_int ci ON ci.com_int = c.com_int AND upper(ci.com_int_sup) = 'CERCETARE'
                     WHERE c.data_doc <= pdatasf) m
             GROUP BY m.conts, m.conta) s
      LEFT JOIN conta a ON a.conts = s.conts AND a.conta = s.conta;
    RETURN true;
END;
$$;

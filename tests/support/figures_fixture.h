#pragma once
// A small set of documents that trips list totals, laid over the demo data
// in January and February 2026 (the demo has no document there):
//   - two suppliers and a customer, each with documents in lei and in EUR
//     (rate 5.0): sums of two currencies;
//   - a purchase invoice and a sales invoice of 121.00 with VAT (21.00) on
//     payment / collection, settled in three odd parts, 30.11 and 40.79 in
//     January and 50.10 in February: VAT released per part and rounded per
//     part would make 21.01;
//   - cancelled documents: a supplier invoice and a customer invoice of
//     500.00, a payment and a collection of 10.00 on the invoices above, a
//     receipt of 100 units and an exit of 2 units;
//   - a stock article with a receipt of 10 units at 12.345 and an exit of 3;
//   - a supplier advance of 150.00 paid for a supplier order.
// Every figure a test compares is then computed again by SQL over the base
// tables (doc, doc_fin, doc_poz, doc_poz_stoc), leaving out what is
// cancelled.
#include <QDate>
#include <cmath>
#include <QString>
#include <QStringList>

namespace kvo::test::figures {

inline const QString kSupplier1 = QStringLiteral("Fix Furnizor SRL");
inline const QString kSupplier2 = QStringLiteral("Fix Furnizor Doi SA");
inline const QString kCustomer = QStringLiteral("Fix Client SRL");
inline const QString kWarehouse = QStringLiteral("FX");
inline const QString kArticle = QStringLiteral("Fix Articol");
inline const QDate kJan1(2026, 1, 1), kJan31(2026, 1, 31), kFeb1(2026, 2, 1), kFeb28(2026, 2, 28);

// The partners of the fixture as an SQL list: "('Fix Furnizor SRL', ...)".
inline QString partnersIn() {
    return QStringLiteral("('%1', '%2', '%3')").arg(kSupplier1, kSupplier2, kCustomer);
}

inline QString sql() {
    return QStringLiteral(R"sql(
INSERT INTO partener (partener, da_nu_furnizor, da_nu_client, da_nu_persoana_juridica, cod_cci, discontinued)
VALUES ('Fix Furnizor SRL', true, false, true, 'RO9000001', false),
       ('Fix Furnizor Doi SA', true, false, true, 'RO9000002', false),
       ('Fix Client SRL', false, true, true, 'RO9000003', false);
INSERT INTO magazie (magazie, den_magazie) VALUES ('FX', 'Magazie fixa');
INSERT INTO articol (articol, um, cod_art) VALUES ('Fix Articol', 'buc', 'FX01');
INSERT INTO curs (data_curs, moneda, curs_bnr) VALUES ('2026-01-02', 'EUR', 5.0);

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 da_nu_tva_la_incasare, data_anulare, magazie_sursa, operator) VALUES
-- suppliers
('2026-01-05', 'FactFI', 'FX-1', 'Fix Furnizor SRL', 'Lei', 1, 121.00, '2026-02-04', '401', '401.01', true, NULL, NULL, 'KVO'),
('2026-01-15', 'FactFE', 'FX-2', 'Fix Furnizor SRL', 'EUR', 5.0, 1000.00, '2026-02-14', '401', '401.02', false, NULL, NULL, 'KVO'),
('2026-01-20', 'FactFI', 'FX-3', 'Fix Furnizor Doi SA', 'Lei', 1, 605.00, '2026-02-19', '401', '401.01', false, NULL, NULL, 'KVO'),
('2026-01-22', 'FactFE', 'FX-4', 'Fix Furnizor Doi SA', 'EUR', 5.0, 200.00, '2026-02-21', '401', '401.02', false, NULL, NULL, 'KVO'),
('2026-01-28', 'FactFI', 'FX-5', 'Fix Furnizor SRL', 'Lei', 1, 500.00, '2026-02-27', '401', '401.01', false, '2026-01-30', NULL, 'KVO'),
('2026-01-10', 'P_Banca', 'FXP-1', 'Fix Furnizor SRL', 'Lei', 1, 30.11, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-25', 'P_Banca', 'FXP-2', 'Fix Furnizor SRL', 'Lei', 1, 40.79, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-02-12', 'P_Banca', 'FXP-3', 'Fix Furnizor SRL', 'Lei', 1, 50.10, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-20', 'P_Banca', 'FXP-9', 'Fix Furnizor SRL', 'Lei', 1, 10.00, NULL, '5121', '5121.01', false, '2026-01-21', NULL, 'KVO'),
('2026-02-20', 'P_Banca', 'FXP-4', 'Fix Furnizor SRL', 'EUR', 5.0, 300.00, NULL, '5124', '5124.01', false, NULL, NULL, 'KVO'),
('2026-01-12', 'P_Banca', 'FXP-5', 'Fix Furnizor Doi SA', 'Lei', 1, 150.00, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-03', 'Cmd_F', 'FXO-1', 'Fix Furnizor Doi SA', 'Lei', 1, 900.00, '2026-03-31', NULL, NULL, false, NULL, NULL, 'KVO'),
-- the customer
('2026-01-06', 'FactCI', 'FXC-1', 'Fix Client SRL', 'Lei', 1, 121.00, '2026-02-05', '4111', '4111.01', true, NULL, NULL, 'KVO'),
('2026-01-16', 'FactCI', 'FXC-2', 'Fix Client SRL', 'EUR', 5.0, 968.00, '2026-02-15', '4111', '4111.02', false, NULL, NULL, 'KVO'),
('2026-01-29', 'FactCI', 'FXC-5', 'Fix Client SRL', 'Lei', 1, 500.00, '2026-02-28', '4111', '4111.01', false, '2026-01-30', NULL, 'KVO'),
('2026-01-11', 'B_Banca', 'FXI-1', 'Fix Client SRL', 'Lei', 1, 30.11, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-26', 'B_Banca', 'FXI-2', 'Fix Client SRL', 'Lei', 1, 40.79, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-02-13', 'B_Banca', 'FXI-3', 'Fix Client SRL', 'Lei', 1, 50.10, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-21', 'B_Banca', 'FXI-9', 'Fix Client SRL', 'Lei', 1, 10.00, NULL, '5121', '5121.01', false, '2026-01-22', NULL, 'KVO'),
('2026-02-18', 'B_Banca', 'FXI-4', 'Fix Client SRL', 'EUR', 5.0, 468.00, NULL, '5124', '5124.01', false, NULL, NULL, 'KVO'),
-- stock
('2026-01-08', 'NIR', 'FXN-1', 'Fix Furnizor SRL', 'Lei', 1, 146.94, NULL, NULL, NULL, false, NULL, 'FX', 'KVO'),
('2026-01-09', 'NIR', 'FXN-2', 'Fix Furnizor SRL', 'Lei', 1, 119.00, NULL, NULL, NULL, false, '2026-01-10', 'FX', 'KVO'),
('2026-01-20', 'AVZ', 'FXA-1', 'Fix Client SRL', 'Lei', 1, 0, NULL, NULL, NULL, false, NULL, 'FX', 'KVO'),
('2026-02-05', 'AVZ', 'FXA-2', 'Fix Client SRL', 'Lei', 1, 0, NULL, NULL, NULL, false, '2026-02-06', 'FX', 'KVO');

-- the advance FXP-5 was paid for the order FXO-1
UPDATE doc SET conts_avans = '409', conta_avans = '409.01', data_doc_comanda = '2026-01-03', tip_doc_comanda = 'Cmd_F',
               nr_doc_comanda = 'FXO-1', com_int = NULL
 WHERE tip_doc = 'P_Banca' AND nr_doc = 'FXP-5';

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts, conta, conts_stoc, conta_stoc,
                     conts_coresp, conta_coresp) VALUES
('2026-01-05', 'FactFI', 'FX-1', 1, 'Fix Articol', 1, 100, 21, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-15', 'FactFE', 'FX-2', 1, 'Fix Articol', 1, 1000, 0, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-20', 'FactFI', 'FX-3', 1, 'Fix Articol', 1, 500, 21, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-22', 'FactFE', 'FX-4', 1, 'Fix Articol', 1, 200, 0, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-28', 'FactFI', 'FX-5', 1, 'Fix Articol', 1, 413.22, 21, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-06', 'FactCI', 'FXC-1', 1, 'Fix Articol', 1, 100, 21, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-16', 'FactCI', 'FXC-2', 1, 'Fix Articol', 1, 800, 21, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-29', 'FactCI', 'FXC-5', 1, 'Fix Articol', 1, 413.22, 21, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-08', 'NIR', 'FXN-1', 1, 'Fix Articol', 10, 12.345, 19, NULL, NULL, '371', '371.01', '401', '401.01'),
('2026-01-09', 'NIR', 'FXN-2', 1, 'Fix Articol', 100, 1, 19, NULL, NULL, '371', '371.01', '401', '401.01'),
('2026-01-20', 'AVZ', 'FXA-1', 1, 'Fix Articol', 3, 0, 19, NULL, NULL, NULL, NULL, '607', '607.01'),
('2026-02-05', 'AVZ', 'FXA-2', 1, 'Fix Articol', 2, 0, 19, NULL, NULL, NULL, NULL, '607', '607.01');
INSERT INTO doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i, data_doc_e, tip_doc_e, nr_doc_e, scv_e, cant) VALUES
('2026-01-08', 'NIR', 'FXN-1', 1, '2026-01-20', 'AVZ', 'FXA-1', 1, 3),
('2026-01-08', 'NIR', 'FXN-1', 1, '2026-02-05', 'AVZ', 'FXA-2', 1, 2);

INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
('2026-01-10', 'P_Banca', 'FXP-1', '2026-01-05', 'FactFI', 'FX-1', 30.11),
('2026-01-25', 'P_Banca', 'FXP-2', '2026-01-05', 'FactFI', 'FX-1', 40.79),
('2026-02-12', 'P_Banca', 'FXP-3', '2026-01-05', 'FactFI', 'FX-1', 50.10),
('2026-01-20', 'P_Banca', 'FXP-9', '2026-01-05', 'FactFI', 'FX-1', 10.00),
('2026-02-20', 'P_Banca', 'FXP-4', '2026-01-15', 'FactFE', 'FX-2', 300.00),
('2026-01-11', 'B_Banca', 'FXI-1', '2026-01-06', 'FactCI', 'FXC-1', 30.11),
('2026-01-26', 'B_Banca', 'FXI-2', '2026-01-06', 'FactCI', 'FXC-1', 40.79),
('2026-02-13', 'B_Banca', 'FXI-3', '2026-01-06', 'FactCI', 'FXC-1', 50.10),
('2026-01-21', 'B_Banca', 'FXI-9', '2026-01-06', 'FactCI', 'FXC-1', 10.00),
('2026-02-18', 'B_Banca', 'FXI-4', '2026-01-16', 'FactCI', 'FXC-2', 468.00);
)sql");
}

// An independent remainder per currency: the documents of `kind` ("urm_plata"
// / "urm_incasare") of the fixture's partners issued up to `docsUpTo`, less
// what was settled on them up to `paidUpTo`, nothing cancelled on either
// side; `what` chooses the figure ("val_mon" or "rest").
inline QString openSql(const QString& kind, const QString& moneda, const QString& what, const QDate& docsUpTo,
                       const QDate& paidUpTo) {
    return QStringLiteral(
               "select sum(%1) from (select d.val_mon, d.val_mon - coalesce((select sum(f.val_com) from doc_fin f "
               "join doc x on x.data_doc = f.data_doc_fin and x.tip_doc = f.tip_doc_fin and x.nr_doc = f.nr_doc_fin "
               "where f.data_doc_com = d.data_doc and f.tip_doc_com = d.tip_doc and f.nr_doc_com = d.nr_doc "
               "and x.data_anulare is null and f.data_doc_fin <= '%2'), 0) as rest from doc d join tip_doc t on "
               "t.tip_doc = d.tip_doc and t.%3 where d.partener in %4 and d.moneda = '%5' and d.data_anulare is null "
               "and d.data_doc <= '%6') x where rest <> 0")
        .arg(what, paidUpTo.toString(Qt::ISODate), kind, partnersIn(), moneda, docsUpTo.toString(Qt::ISODate));
}


// The adversarial fixture of the every-code test, alone in its database
// (every other document is removed first), in January and February 2026:
//   - EUR amounts are whole multiples of 10,000.00 (no VAT), lei amounts
//     are small (all of them together well under 2,500.00), and the rate is
//     5.5: a lei-equivalent of EUR is a multiple of 55,000.00. A total of
//     one currency is then recognisable: an EUR total is a multiple of
//     10,000.00, a lei total lies within the lei amounts' sum of a multiple
//     of 55,000.00; a total that adds the two is neither (see
//     kvo::test::figures::oneCurrency).
//   - a lei payment (100.43) and a lei collection settle two invoices each
//     (60.50 and 39.93), an EUR payment (30,000.00) settles two invoices
//     (20,000.00 and 10,000.00);
//   - a lei invoice of 121.00 with VAT on payment / collection paid in three
//     odd parts, 30.11 and 40.79 in January and 50.10 in February;
//   - a cancelled invoice of 24.20 with its cancelled payment / collection,
//     and a cancelled payment / collection of 10.00 on the 121.00 invoice;
//   - the EUR invoice of 10,000.00 has VAT on payment (the VAT-on-payment
//     journal lists its payment in EUR beside the lei ones);
//   - two supplier delivery notes not invoiced (408): 10,000.00 EUR and
//     25.00 lei;
//   - a stock receipt of 10 units at 12.345 and an exit of 3 (one of 2
//     cancelled).
inline const QString kAdvSupplier = QStringLiteral("Adv Furnizor SRL");
inline const QString kAdvSupplier2 = QStringLiteral("Adv Furnizor Doi SA");
inline const QString kAdvCustomer = QStringLiteral("Adv Client SRL");
inline const QString kAdvCustomer2 = QStringLiteral("Adv Client Doi SA");
inline constexpr double kAdvRate = 5.5;

inline QString adversarialSql() {
    return QStringLiteral(R"sql(
TRUNCATE doc_bt_tav, doc_fin, doc_poz_stoc, doc_poz, doc CASCADE;
INSERT INTO partener (partener, da_nu_furnizor, da_nu_client, da_nu_persoana_juridica, cod_cci, discontinued)
VALUES ('Adv Furnizor SRL', true, false, true, 'RO9100001', false),
       ('Adv Furnizor Doi SA', true, false, true, 'RO9100002', false),
       ('Adv Client SRL', false, true, true, 'RO9100003', false),
       ('Adv Client Doi SA', false, true, true, 'RO9100004', false)
ON CONFLICT DO NOTHING;
INSERT INTO magazie (magazie, den_magazie) VALUES ('AV', 'Magazie adversara') ON CONFLICT DO NOTHING;
INSERT INTO articol (articol, um, cod_art) VALUES ('Adv Articol', 'buc', 'AV01') ON CONFLICT DO NOTHING;
INSERT INTO com_int (com_int, den_comanda) VALUES ('ADV-C1', 'Comanda adversara') ON CONFLICT DO NOTHING;
DELETE FROM curs WHERE data_curs >= '2025-12-01' AND moneda = 'EUR';
INSERT INTO curs (data_curs, moneda, curs_bnr) VALUES ('2025-12-31', 'EUR', 5.5);

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_scadenta, conts_doc, conta_doc,
                 da_nu_tva_la_incasare, data_anulare, magazie_sursa, operator) VALUES
-- suppliers
('2026-01-05', 'FactFI', 'AV-1', 'Adv Furnizor SRL', 'Lei', 1, 121.00, '2026-02-04', '401', '401.01', true, NULL, NULL, 'KVO'),
('2026-01-15', 'FactFE', 'AV-2', 'Adv Furnizor SRL', 'EUR', 5.5, 20000.00, '2026-02-14', '401', '401.02', false, NULL, NULL, 'KVO'),
('2026-01-22', 'FactFE', 'AV-4', 'Adv Furnizor SRL', 'EUR', 5.5, 10000.00, '2026-02-21', '401', '401.02', true, NULL, NULL, 'KVO'),
('2026-01-20', 'FactFI', 'AV-3', 'Adv Furnizor Doi SA', 'Lei', 1, 60.50, '2026-02-19', '401', '401.01', false, NULL, NULL, 'KVO'),
('2026-01-21', 'FactFI', 'AV-6', 'Adv Furnizor Doi SA', 'Lei', 1, 39.93, '2026-02-20', '401', '401.01', false, NULL, NULL, 'KVO'),
('2026-01-28', 'FactFI', 'AV-5', 'Adv Furnizor SRL', 'Lei', 1, 24.20, '2026-02-27', '401', '401.01', false, '2026-01-30', NULL, 'KVO'),
('2026-01-10', 'P_Banca', 'AVP-1', 'Adv Furnizor SRL', 'Lei', 1, 30.11, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-25', 'P_Banca', 'AVP-2', 'Adv Furnizor SRL', 'Lei', 1, 40.79, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-02-12', 'P_Banca', 'AVP-3', 'Adv Furnizor SRL', 'Lei', 1, 50.10, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-29', 'P_Banca', 'AVP-9', 'Adv Furnizor SRL', 'Lei', 1, 24.20, NULL, '5121', '5121.01', false, '2026-01-30', NULL, 'KVO'),
('2026-01-23', 'P_Banca', 'AVP-8', 'Adv Furnizor SRL', 'Lei', 1, 10.00, NULL, '5121', '5121.01', false, '2026-01-24', NULL, 'KVO'),
('2026-01-12', 'AVZ_F', 'AVF-1', 'Adv Furnizor Doi SA', 'EUR', 5.5, 10000.00, NULL, '408', '408.01', false, NULL, NULL, 'KVO'),
('2026-01-13', 'AVZ_F', 'AVF-2', 'Adv Furnizor Doi SA', 'Lei', 1, 25.00, NULL, '408', '408.01', false, NULL, NULL, 'KVO'),
('2026-01-27', 'P_Banca', 'AVP-6', 'Adv Furnizor Doi SA', 'Lei', 1, 100.43, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-02-20', 'P_Banca', 'AVP-4', 'Adv Furnizor SRL', 'EUR', 5.5, 30000.00, NULL, '5124', '5124.01', false, NULL, NULL, 'KVO'),
-- customers
('2026-01-06', 'FactCI', 'AVC-1', 'Adv Client SRL', 'Lei', 1, 121.00, '2026-02-05', '4111', '4111.01', true, NULL, NULL, 'KVO'),
('2026-01-16', 'FactCI', 'AVC-2', 'Adv Client SRL', 'EUR', 5.5, 20000.00, '2026-02-15', '4111', '4111.02', false, NULL, NULL, 'KVO'),
('2026-01-17', 'FactCI', 'AVC-7', 'Adv Client SRL', 'EUR', 5.5, 10000.00, '2026-02-16', '4111', '4111.02', false, NULL, NULL, 'KVO'),
('2026-01-20', 'FactCI', 'AVC-3', 'Adv Client Doi SA', 'Lei', 1, 60.50, '2026-02-19', '4111', '4111.01', false, NULL, NULL, 'KVO'),
('2026-01-21', 'FactCI', 'AVC-6', 'Adv Client Doi SA', 'Lei', 1, 39.93, '2026-02-20', '4111', '4111.01', false, NULL, NULL, 'KVO'),
('2026-01-28', 'FactCI', 'AVC-5', 'Adv Client SRL', 'Lei', 1, 24.20, '2026-02-27', '4111', '4111.01', false, '2026-01-30', NULL, 'KVO'),
('2026-01-11', 'B_Banca', 'AVI-1', 'Adv Client SRL', 'Lei', 1, 30.11, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-26', 'B_Banca', 'AVI-2', 'Adv Client SRL', 'Lei', 1, 40.79, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-02-13', 'B_Banca', 'AVI-3', 'Adv Client SRL', 'Lei', 1, 50.10, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-01-29', 'B_Banca', 'AVI-9', 'Adv Client SRL', 'Lei', 1, 24.20, NULL, '5121', '5121.01', false, '2026-01-30', NULL, 'KVO'),
('2026-01-23', 'B_Banca', 'AVI-8', 'Adv Client SRL', 'Lei', 1, 10.00, NULL, '5121', '5121.01', false, '2026-01-24', NULL, 'KVO'),
('2026-01-27', 'B_Banca', 'AVI-6', 'Adv Client Doi SA', 'Lei', 1, 100.43, NULL, '5121', '5121.01', false, NULL, NULL, 'KVO'),
('2026-02-18', 'B_Banca', 'AVI-4', 'Adv Client SRL', 'EUR', 5.5, 30000.00, NULL, '5124', '5124.01', false, NULL, NULL, 'KVO'),
-- stock
('2026-01-08', 'NIR', 'AVN-1', 'Adv Furnizor SRL', 'Lei', 1, 146.91, NULL, NULL, NULL, false, NULL, 'AV', 'KVO'),
('2026-01-20', 'AVZ', 'AVA-1', 'Adv Client SRL', 'Lei', 1, 0, NULL, NULL, NULL, false, NULL, 'AV', 'KVO'),
('2026-02-05', 'AVZ', 'AVA-2', 'Adv Client SRL', 'Lei', 1, 0, NULL, NULL, NULL, false, '2026-02-06', 'AV', 'KVO');

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, conts, conta, conts_stoc, conta_stoc,
                     conts_coresp, conta_coresp) VALUES
('2026-01-05', 'FactFI', 'AV-1', 1, 'Adv Articol', 1, 100, 21, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-15', 'FactFE', 'AV-2', 1, 'Adv Articol', 1, 20000, 0, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-22', 'FactFE', 'AV-4', 1, 'Adv Articol', 1, 10000, 0, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-20', 'FactFI', 'AV-3', 1, 'Adv Articol', 1, 50, 21, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-21', 'FactFI', 'AV-6', 1, 'Adv Articol', 1, 33, 21, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-28', 'FactFI', 'AV-5', 1, 'Adv Articol', 1, 20, 21, '628', '628.01', NULL, NULL, NULL, NULL),
('2026-01-06', 'FactCI', 'AVC-1', 1, 'Adv Articol', 1, 100, 21, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-16', 'FactCI', 'AVC-2', 1, 'Adv Articol', 1, 20000, 0, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-17', 'FactCI', 'AVC-7', 1, 'Adv Articol', 1, 10000, 0, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-20', 'FactCI', 'AVC-3', 1, 'Adv Articol', 1, 50, 21, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-21', 'FactCI', 'AVC-6', 1, 'Adv Articol', 1, 33, 21, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-28', 'FactCI', 'AVC-5', 1, 'Adv Articol', 1, 20, 21, NULL, NULL, NULL, NULL, NULL, NULL),
('2026-01-08', 'NIR', 'AVN-1', 1, 'Adv Articol', 10, 12.345, 19, NULL, NULL, '371', '371.01', '401', '401.01'),
('2026-01-12', 'AVZ_F', 'AVF-1', 1, 'Adv Articol', 1, 10000, 0, '408', '408.01', NULL, NULL, NULL, NULL),
('2026-01-13', 'AVZ_F', 'AVF-2', 1, 'Adv Articol', 1, 25, 0, '408', '408.01', NULL, NULL, NULL, NULL),
('2026-01-20', 'AVZ', 'AVA-1', 1, 'Adv Articol', 3, 0, 19, NULL, NULL, NULL, NULL, '607', '607.01'),
('2026-02-05', 'AVZ', 'AVA-2', 1, 'Adv Articol', 2, 0, 19, NULL, NULL, NULL, NULL, '607', '607.01');
UPDATE doc_poz SET com_int = 'ADV-C1' WHERE tip_doc = 'AVZ_F' AND nr_doc IN ('AVF-1', 'AVF-2');
INSERT INTO doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i, data_doc_e, tip_doc_e, nr_doc_e, scv_e, cant) VALUES
('2026-01-08', 'NIR', 'AVN-1', 1, '2026-01-20', 'AVZ', 'AVA-1', 1, 3),
('2026-01-08', 'NIR', 'AVN-1', 1, '2026-02-05', 'AVZ', 'AVA-2', 1, 2);

INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
('2026-01-10', 'P_Banca', 'AVP-1', '2026-01-05', 'FactFI', 'AV-1', 30.11),
('2026-01-25', 'P_Banca', 'AVP-2', '2026-01-05', 'FactFI', 'AV-1', 40.79),
('2026-02-12', 'P_Banca', 'AVP-3', '2026-01-05', 'FactFI', 'AV-1', 50.10),
('2026-01-29', 'P_Banca', 'AVP-9', '2026-01-28', 'FactFI', 'AV-5', 24.20),
('2026-01-23', 'P_Banca', 'AVP-8', '2026-01-05', 'FactFI', 'AV-1', 10.00),
('2026-01-27', 'P_Banca', 'AVP-6', '2026-01-20', 'FactFI', 'AV-3', 60.50),
('2026-01-27', 'P_Banca', 'AVP-6', '2026-01-21', 'FactFI', 'AV-6', 39.93),
('2026-02-20', 'P_Banca', 'AVP-4', '2026-01-15', 'FactFE', 'AV-2', 20000.00),
('2026-02-20', 'P_Banca', 'AVP-4', '2026-01-22', 'FactFE', 'AV-4', 10000.00),
('2026-01-11', 'B_Banca', 'AVI-1', '2026-01-06', 'FactCI', 'AVC-1', 30.11),
('2026-01-26', 'B_Banca', 'AVI-2', '2026-01-06', 'FactCI', 'AVC-1', 40.79),
('2026-02-13', 'B_Banca', 'AVI-3', '2026-01-06', 'FactCI', 'AVC-1', 50.10),
('2026-01-29', 'B_Banca', 'AVI-9', '2026-01-28', 'FactCI', 'AVC-5', 24.20),
('2026-01-23', 'B_Banca', 'AVI-8', '2026-01-06', 'FactCI', 'AVC-1', 10.00),
('2026-01-27', 'B_Banca', 'AVI-6', '2026-01-20', 'FactCI', 'AVC-3', 60.50),
('2026-01-27', 'B_Banca', 'AVI-6', '2026-01-21', 'FactCI', 'AVC-6', 39.93),
('2026-02-18', 'B_Banca', 'AVI-4', '2026-01-16', 'FactCI', 'AVC-2', 20000.00),
('2026-02-18', 'B_Banca', 'AVI-4', '2026-01-17', 'FactCI', 'AVC-7', 10000.00);
)sql");
}

// Whether a printed total is of one currency on the adversarial fixture:
// "EUR" a multiple of 10,000.00; "Lei" within `leiBound` (the sum of every
// lei amount of the fixture, read by SQL) of a multiple of 55,000.00 (the
// lei-equivalent of 10,000.00 EUR); an empty currency either. A total that
// adds lei to EUR, or EUR as they stand to lei, is neither.
inline bool oneCurrency(const QString& amount, const QString& currency, double leiBound) {
    const double v = amount.toDouble();
    const auto eur = [&] { return std::fabs(v / 10000.0 - std::round(v / 10000.0)) < 1e-9; };
    const auto lei = [&] {
        const double unit = 10000.0 * kAdvRate;
        return std::fabs(v - unit * std::round(v / unit)) <= leiBound + 1e-6;
    };
    if (currency == QLatin1String("EUR")) return eur();
    if (currency == QLatin1String("Lei")) return lei();
    return eur() || lei();
}

}  // namespace kvo::test::figures

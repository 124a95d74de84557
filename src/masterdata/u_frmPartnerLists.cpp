/*
 * Supplies three list screens for one partner that differ mainly in data: each hands the shared
 * PartnerListScreen a descriptor with its SQL and columns and inherits the rest. showPartnerList()
 * finds a screen by key, opens it for the partner and only then runs it modally. The
 * outstanding-amounts screen alone adds controls, a currency and a rate. It writes them through
 * dmKvo's period guard, and its query reads them back from data_list_curent to convert the
 * amounts.
 */
#include "masterdata/u_frmPartnerLists.h"

#include "ui_u_frmRestIncPlCrt.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_nomenclature.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

namespace {

using kvo::masterdata::PartnerListDescriptor;

// The unconditional join puts the reporting currency and rate on each document, so
// data_list_curent has to give exactly one row: none would empty the list, two would double it.
// The left joins keep a document that has no match in com_int, partener or doc. With rest_mon_com
// 40, curs_reevaluare 5 and curs_raportare 4, the revalued rest is 200.00 lei and 50.00 in the
// reporting currency; nullif turns a zero rate into an empty amount instead of a division error.
// luna is not padded: month 3 of 2024 gives "2024-3".
const QStringList kSqlRestIncPlCrt = {
    "select view_doc_com_rest_curent_cu_previz.*,",
    "doc.da_nu_tva_la_incasare, doc.data_emitere, doc.obs_txt, com_int.com_int_sup,",
    "extract(year from partener.data_ins) as an_ins_partener,",
    "cast(view_doc_com_rest_curent_cu_previz.val_mon * view_doc_com_rest_curent_cu_previz.curs as numeric(18,2)) as val_mon_lei,",
    "cast(view_doc_com_rest_curent_cu_previz.val_mon_inc * view_doc_com_rest_curent_cu_previz.curs as numeric(18,2)) as val_mon_inc_lei,",
    "cast(view_doc_com_rest_curent_cu_previz.val_mon_pl * view_doc_com_rest_curent_cu_previz.curs as numeric(18,2)) as val_mon_pl_lei,",
    "cast(view_doc_com_rest_curent_cu_previz.rest_mon_com * view_doc_com_rest_curent_cu_previz.curs as numeric(18,2)) as rest_mon_com_lei,",
    "cast(view_doc_com_rest_curent_cu_previz.rest_mon_com * view_doc_com_rest_curent_cu_previz.curs_reevaluare as numeric(18,2)) as rest_mon_com_reev_lei,",
    "data_list_curent.moneda_raportare, data_list_curent.curs_raportare,",
    "cast(view_doc_com_rest_curent_cu_previz.rest_mon_com * view_doc_com_rest_curent_cu_previz.curs_reevaluare",
    "     / nullif(cast(data_list_curent.curs_raportare as numeric), 0) as numeric(18,2)) as rest_mon_com_mon_raportare,",
    "cast(extract(year from view_doc_com_rest_curent_cu_previz.data_doc) || '-' ||",
    "     extract(month from view_doc_com_rest_curent_cu_previz.data_doc) as varchar(10)) as luna",
    "from view_doc_com_rest_curent_cu_previz ",
    "join data_list_curent on true ",
    "left join com_int on com_int.com_int = view_doc_com_rest_curent_cu_previz.com_int",
    "left join partener on partener.partener = view_doc_com_rest_curent_cu_previz.partener",
    "left join doc on doc.data_doc = view_doc_com_rest_curent_cu_previz.data_doc",
    "     and doc.tip_doc = view_doc_com_rest_curent_cu_previz.tip_doc",
    "     and doc.nr_doc = view_doc_com_rest_curent_cu_previz.nr_doc",
    "where view_doc_com_rest_curent_cu_previz.partener=:ppartener",
    "order by view_doc_com_rest_curent_cu_previz.data_doc, view_doc_com_rest_curent_cu_previz.tip_doc,",
    "     view_doc_com_rest_curent_cu_previz.nr_doc"};

const QStringList kSqlFisaClient = {"select * from fisa_client"};
const QString kSqlFisaClientFill = QStringLiteral("SELECT o_fisa_client(:ppartener)");

// The inner join and the bare flag keep only articles with da_nu_stocabil true; a line whose flag
// is null or whose article is not in articol drops out.
const QStringList kSqlProduseVandute = {"select view_qn_fisamag.* ",
                                        "from view_qn_fisamag ",
                                        "join articol on view_qn_fisamag.articol = articol.articol",
                                        "where view_qn_fisamag.partener = :ppartener ",
                                        "  and articol.da_nu_stocabil",
                                        "order by view_qn_fisamag.articol,view_qn_fisamag.data_doc,"
                                        "view_qn_fisamag.tip_doc,view_qn_fisamag.nr_doc"};

const QString kMesajMoneda = QStringLiteral("Completati moneda de referinta !");
const QString kMesajCurs = QStringLiteral("Completati cursul de referinta pozitiv !");

}  // namespace

// ---------------------------------------------------------------- outstanding amounts

const PartnerListDescriptor& TfrmRestIncPlCrt::descriptorData() {
    // Built on the first call and kept until the program ends, so the reference passed to the base
    // class stays valid. The function is static because the base constructor needs the descriptor
    // before this object exists. val_mon and rest_mon_com are not in sums: they are in each
    // document's own currency, and 100 EUR plus 100 USD gives no usable total.
    static const PartnerListDescriptor d{
        .name = "TfrmRestIncPlCrt",
        .sql = kSqlRestIncPlCrt,
        .columns = {"partener", "data_doc", "data_emitere", "tip_doc", "nr_doc", "urm_incasare", "urm_plata",
                    "val_mon", "rest_mon_com", "da_nu_tva_la_incasare", "moneda", "curs", "partener_punct_lucru",
                    "data_scadenta", "val_creditare_client", "val_creditare_furnizor", "gr_doc", "gr_partener",
                    "emitent", "an_doc", "luna_doc", "val_mon_lei", "val_mon_inc_lei", "val_mon_pl_lei",
                    "rest_mon_com_lei", "curs_reevaluare", "rest_mon_com_reev_lei", "moneda_raportare",
                    "curs_raportare", "rest_mon_com_mon_raportare", "an_ins_partener", "obs_txt"},
        .hidden = {"val_mon_inc", "val_mon_pl", "val_mon_inc_previz", "val_mon_pl_previz", "localit", "judet",
                   "zona", "comisionar", "eu_punct_lucru", "loc", "com_int", "com_int_sup", "magazie_sursa",
                   "conts_doc", "conta_doc", "luna"},
        .sums = {"val_mon_lei", "val_mon_inc_lei", "val_mon_pl_lei", "rest_mon_com_lei", "rest_mon_com_reev_lei",
                 "rest_mon_com_mon_raportare"},
        .decimals = {"val_mon", "rest_mon_com", "val_mon_lei", "val_mon_inc_lei", "val_mon_pl_lei",
                     "rest_mon_com_lei", "rest_mon_com_reev_lei", "rest_mon_com_mon_raportare"}};
    return d;
}

TfrmRestIncPlCrt::TfrmRestIncPlCrt(QWidget* parent)
    : PartnerListScreen(descriptorData(), parent), panel_(new Ui::RestIncPlCrtPanel) {
    // The base constructor has already run, so its top panel and layout exist. host becomes a
    // child of that panel and Qt deletes it with the boxes; the three members set below only point
    // into it.
    auto* host = new QWidget(topPanel());
    panel_->setupUi(host);
    topPanel()->layout()->addWidget(host);
    MonedaReferinta = panel_->MonedaReferinta;
    CursReferinta = panel_->CursReferinta;
    btnCauta = panel_->btnCauta;
    connect(btnCauta, &QPushButton::clicked, this, [this] {
        try {
            cauta();
        } catch (const kvo::db::DbError& e) {
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        }
    });
    connect(panel_->btnMoneda, &QToolButton::clicked, this, [this] { pickCurrency(); });
    resetBoxes();
}

TfrmRestIncPlCrt::~TfrmRestIncPlCrt() { delete panel_; }

void TfrmRestIncPlCrt::resetBoxes() {
    MonedaReferinta->setText(QStringLiteral("Lei"));
    CursReferinta->setText(QStringLiteral("1"));
}

void TfrmRestIncPlCrt::showEvent(QShowEvent* event) {
    // Each showing starts from "Lei" and 1, whatever was typed before. The list opened by
    // showPartnerList() just before this uses the rate stored in data_list_curent; the boxes take
    // effect only through cauta().
    resetBoxes();
    PartnerListScreen::showEvent(event);
}

void TfrmRestIncPlCrt::cauta() {
    const QString moneda = MonedaReferinta->text().trimmed();
    if (moneda.isEmpty()) {
        kvo::screens::showMessage(kMesajMoneda, kvo::screens::MessageKind::Warning);
        return;
    }
    QString text = CursReferinta->text().trimmed();
    // Accepts a decimal comma: "4,97" becomes 4.97. Thousands separators are refused, since
    // "1.234,5" becomes "1.234.5", which does not parse.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double curs = QLocale::c().toDouble(text, &ok);
    // The finite test is needed beside the sign test: nan <= 0 is false, so a value that is not a
    // number would otherwise pass.
    if (!ok || !std::isfinite(curs) || curs <= 0) {
        kvo::screens::showMessage(kMesajCurs, kvo::screens::MessageKind::Warning);
        return;
    }
    kvo::screens::WaitCursor wait;
    kvo::PeriodRow row;
    row.moneda_raportare = moneda;
    row.curs_raportare = curs;
    // reopen() is handed over as the guard's read step, so the list is computed with the rate just
    // written. A database error passes through to the button's handler, and the wait cursor ends
    // with this scope.
    dmKvo->periodGuard().writeAndRead(dmKvo->pgConn, row, [this] { reopen(); });
}

// Copies only the currency; the rate stays as typed and nothing is written until cauta(). A
// missing or cancelled pick list leaves the box unchanged.
void TfrmRestIncPlCrt::pickCurrency() {
    QDialog* picker = kvo::masterdata::pickListScreen(QStringLiteral("frmMoneda"));
    if (!picker || picker->exec() != QDialog::Accepted) return;
    if (auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(picker))
        MonedaReferinta->setText(kvo::masterdata::pickedText(source->pickedRow(), QStringLiteral("moneda")));
}

// ---------------------------------------------------------------- client ledger

const PartnerListDescriptor& TfrmFisaClientS::descriptorData() {
    // prepareSql has to run before sql, because it fills the table that sql reads. sold is left
    // out of sums since it already accumulates: balances of 100 and then 150 mean 150, not 250.
    static const PartnerListDescriptor d{
        .name = "TfrmFisaClientS",
        .sql = kSqlFisaClient,
        .prepareSql = kSqlFisaClientFill,
        // the running balance is kept per currency; the documents and the
        // collections are summed per currency (a group and a footer line each)
        .columns = {"moneda", "data_doc", "tip_doc", "nr_doc", "val_mon", "data_inc", "tip_doc_inc", "nr_doc_inc",
                    "val_mon_inc", "data_sort", "sold", "sort_doc", "rand"},
        .sums = {"val_mon", "val_mon_inc"},
        .decimals = {"val_mon", "val_mon_inc", "sold"},
        .currency = QStringLiteral("moneda")};
    return d;
}

TfrmFisaClientS::TfrmFisaClientS(QWidget* parent) : PartnerListScreen(descriptorData(), parent) {}

// ---------------------------------------------------------------- products sold

const PartnerListDescriptor& TfrmProduseVandute::descriptorData() {
    // Only quantities are summed; the price and the discount belong to a single line, so their
    // totals would mean nothing.
    static const PartnerListDescriptor d{
        .name = "TfrmProduseVandute",
        .sql = kSqlProduseVandute,
        .columns = {"articol", "cod_art", "cant_livrat", "cant_vandut", "cant_e_retur", "cant_pe_traseu",
                    "pret_vanz_lei", "proc_discont_emitent", "data_doc", "tip_doc", "nr_doc", "producator",
                    "an_aparitie_carte", "isbn_carte", "proc_tva", "partener_punct_lucru", "tip", "tip_doc_fel",
                    "gr_doc", "magazie"},
        .sums = {"cant_livrat", "cant_vandut", "cant_e_retur", "cant_pe_traseu"}};
    return d;
}

TfrmProduseVandute::TfrmProduseVandute(QWidget* parent) : PartnerListScreen(descriptorData(), parent) {
    const QList<QPair<QString, QString>> captions = {{"cant_livrat", "livrat"},   {"cant_vandut", "vandut"},
                                                     {"cant_e_retur", "retur_e"}, {"cant_pe_traseu", "pe_traseu"},
                                                     {"pret_vanz_lei", "pret"},   {"proc_discont_emitent", "rabat"}};
    for (const auto& [field, caption] : captions) grid()->setColumnCaption(field, caption);
}

// The second name, as text, is the key that showPartnerList() receives, such as "frmFisaClientS";
// renaming it breaks callers that use the old key.
KVO_REGISTER_SCREEN(TfrmRestIncPlCrt, frmRestIncPlCrt, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmFisaClientS, frmFisaClientS, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmProduseVandute, frmProduseVandute, kvo::screens::Mode::Modal);

namespace kvo::masterdata {

void showPartnerList(const QString& key, const QString& partner) {
    auto* screen = kvo::screens::instance<PartnerListScreen>(key);
    if (!screen) return;
    try {
        // Opened before exec(), so a database error ends in a message and the operator does not
        // get an empty modal window.
        screen->openFor(partner);
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return;
    }
    screen->exec();
}

}  // namespace kvo::masterdata

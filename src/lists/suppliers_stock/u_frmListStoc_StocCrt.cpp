/*
 * Prints the current stock at one date in many layouts, each described by a row of a table instead
 * of code of its own. A row names the select, the where prefix, the order, the dataset and the
 * report page; the base screen runs it, and runWhere completes the prefix with the condition from
 * the two lists. The ageing codes ignore the lists and offer the Excel export instead, so isAgeing
 * steers both what is shown and what is filtered. The show rule sets today's date, applies the
 * visibility of the code and then fills the lists.
 */
#include "lists/suppliers_stock/u_frmListStoc_StocCrt.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

using kvo::lists::Builder;
using kvo::lists::DateFamily;
using kvo::lists::ListCode;
using kvo::lists::ReportQuery;

namespace {

const QString kSqlMagazie = QStringLiteral("select * from magazie where not discontinued order by magazie");
const QString kSqlPunctLucru = kvo::lists::activeWorkPointsSql();

const QString kAmu = QStringLiteral("select * from view_stoc_la_data_amu");
const QString kLaData = QStringLiteral("select * from view_stoc_la_data");
const QString kMp = QStringLiteral("select * from view_stoc_la_data_mp");
const QString kAmpuc = QStringLiteral("select * from view_stoc_la_data_ampuc");
// The producer (or the supplier) and the corresponding unit of each lot; the
// article's columns come alone, so the article filter stays the view's.
const QString kFurnCant = QStringLiteral(
    "select * from (select view_stoc_la_data.*, coalesce(a.producator, view_stoc_la_data.partener) as producator, "
    "coalesce(a.um_coresp, '') as um_coresp, a.coef_um_coresp, "
    "cast(view_stoc_la_data.cant_sold/nullif(a.coef_um_coresp, 0) as numeric(18,3)) as cant_coresp "
    "from view_stoc_la_data join (select articol as art_coresp, producator, um_coresp, coef_um_coresp from articol) "
    "as a on view_stoc_la_data.articol = a.art_coresp) as v");
// The article key is renamed to art_prod so that a plain articol in the filter or the order means
// the view's column. The join is there for producator, by which LStCrtPAF sorts; being an inner
// join, it drops stock whose article has no row in articol.
const QString kPaf = QStringLiteral(
    "select view_stoc_la_data.* from view_stoc_la_data join (select articol as art_prod, producator from articol) as "
    "articol on view_stoc_la_data.articol=articol.art_prod");

// Membership here decides three things: the lists are hidden, the export box is shown and the
// condition takes no selection. An ageing code added to codeTable must be added here too.
const QStringList kAgeing{"LStocVechime", "LStocVechimeQN", "LStocVechimeMagCont"};
// Codes known to the menu text but without a row in codeTable; runUnlisted answers them with the
// message below.
const QStringList kAnnounced{"Lsold", "LStCrtMulti", "LStCrtSig", "LStCrtPAC", "LStCrtPM", "LStCrtPAV"};
const QString kInProgress = QStringLiteral("Functie in curs de elaborare.....");

// Builds one row with the defaults shared by the codes: the article builder and the up-to-date
// date family. The prefix must end so that a condition can follow at once, as in "where " or
// "where tip_doc = 'NIR' and ", because runWhere adds nothing between them.
ListCode row(const QString& code, const QString& select, const QString& prefix, const QString& order,
             const QString& dataset, const QString& project, const QString& page, bool excel = false) {
    ListCode r;
    r.codes = {code};
    r.builder = Builder::CreateSqlArticol;
    r.report = ReportQuery{QString(), select, prefix, order, dataset};
    r.excelVariant = excel;
    r.family = DateFamily::UpToDate;
    r.project = project;
    r.page = page;
    return r;
}

QList<ListCode> codeTable() {
    const QString amu = QStringLiteral("dsview_stoc_la_data_amu");
    const QString laData = QStringLiteral("dsview_stoc_la_data");
    const QString mp = QStringLiteral("dsview_stoc_la_data_mp");
    const QString ampuc = QStringLiteral("dsview_stoc_la_data_ampuc");
    const QString byWarehouse = QStringLiteral("order by magazie_sursa, articol");
    const QString curent = QStringLiteral("Rv_StocCurent.rav");
    // Several codes share a project file or a dataset, so the pair of project and page is what
    // tells their printouts apart: LStocCrtMag and LStocVechime both use Rv_StocCrt.rav, with
    // pages Report1 and LStocVechime. Three codes carry tip_doc = 'NIR' in the prefix, which keeps
    // only stock that came in on that document type, whatever the lists select.
    QList<ListCode> t{
        row("LOferta", kAmu, " where ", byWarehouse, amu, "Rv_StocCrt_Oferta_Pret.rav", "Report1"),
        row("LStocCrtMag", kAmu, "where ", byWarehouse, amu, "Rv_StocCrt.rav", "Report1"),
        row("LStCrtMagPretVanz", kAmu, "where ", byWarehouse, amu, "Rv_StocCrt_Mag_PretVnz.rav", "Report1"),
        row("LStCrtCantGestFurn", "select * from view_stoc_la_data_ampu", "where ",
            "order by magazie_sursa, partener, articol", "dsview_stoc_la_data_ampu", "Rv_StocCrt_Cant_Gest.rav",
            "Report1"),
        row("LStCrtFurn_cant", kFurnCant, " where tip_doc = 'NIR' and ", "order by partener,articol", laData, curent,
            "LStCrtFurn_cant"),
        row("LStCrtContArtPA", kLaData, "where ", byWarehouse, laData, curent, "LStCrtContArtPA"),
        row("LStCrtPAF", kPaf, " where tip_doc = 'NIR' and ", "order by magazie_sursa, producator, articol", laData,
            curent, "LStCrtPAF"),
        row("LStCrtValoric", kLaData, "where tip_doc = 'NIR' and ", "order by partener", laData, curent,
            "LStCrtValoric"),
        row("LStocCrtValoricGest", kMp, "where ", "order by magazie_sursa, partener", mp, "Rv_StocCrt_Valoric_Gest.rav",
            "Report1"),
        row("LStocCrtValoricFurn", kMp, "where ", "order by partener,magazie_sursa ", mp, "Rv_StocCrt_Valoric_Gest.rav",
            "Report2"),
        row("LStocCrt_MagContArtP", kAmpuc, "where ", "order by magazie_sursa, conts_db, conta_db, articol, um, pret",
            ampuc, "Rv_StocCrt_MagContArtPret.rav", "Report1"),
        row("LStocCrt_MagCont", kAmpuc, "where ",
            "order by magazie_sursa, grupa_articol, conts_db, conta_db, articol, um", ampuc, "Rv_StocCrt_MagCont.rav",
            "Report1"),
        // ageing
        row("LStocVechime", "select * from view_stoc_la_data_per_vechime", "where ", "order by articol",
            "dsview_stoc_la_data_per_vechime", "Rv_StocCrt.rav", "LStocVechime", true),
        row("LStocVechimeMagCont", "select * from view_stoc_la_data_per_vechime_mag_cont", "where ",
            "order by magazie_sursa, conts_db, conta_db,per_vechime, articol",
            "dsview_stoc_la_data_per_vechime_magcont", "Rv_StocCrt.rav", "Report2", true),
        row("LStocVechimeQN", "select * from view_stoc_la_data_per_vechime_QN", "where ",
            "order by tip_intrare,tip_transfer,articol", "dsview_stoc_la_data_per_vechime_QN", "Rv_StocCrt.rav",
            "LStocVechimeQN"),
    };
    // The two account codes read the dataset that the constructor puts on pgConn, so they need the
    // matching builder. Choosing it by dataset means that a further row on ampuc gets it without
    // extra work.
    for (ListCode& r : t)
        if (r.report.dataset == ampuc) r.builder = Builder::CreateSqlArticolPg;
    return t;
}

}  // namespace

TfrmListStoc_StocCrt::TfrmListStoc_StocCrt(QWidget* parent) : kvo::lists::ListReportScreen(parent) {
    setObjectName(QStringLiteral("frmListStoc_StocCrt"));
    setWindowTitle(QStringLiteral("Liste stocuri curente"));
    Label2->setText(QStringLiteral("Data: "));
    Label3->hide();
    // Only one date applies here, so the second date and its caption are hidden, and the first is
    // relabelled above.
    cxDateEdit2->hide();
    for (QCheckBox* c : {chp, chgrp, ChCont, chbLei}) c->hide();
    cha->show();
    chgra->show();
    // The base screen must have a QVBoxLayout, as the cast gives null for another kind.
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    auto* lists = new QVBoxLayout;
    v->insertLayout(1, lists);
    lstmagazie = std::make_unique<kvo::lists::SelectionList>(this, lists, QStringLiteral("lstmagazie"),
                                                             QStringLiteral("Label1"), QStringLiteral("Filtru Magazie"),
                                                             kSqlMagazie, QStringLiteral("magazie"));
    lstpunct_lucru = std::make_unique<kvo::lists::SelectionList>(
        this, lists, QStringLiteral("lstpunct_lucru"), QStringLiteral("Label3"), QStringLiteral("Punct Lucru"),
        kSqlPunctLucru, QStringLiteral("eu_punct_lucru"));
    // the native report dataset of the two inventory codes
    if (dmKvo) dataset(QStringLiteral("dsview_stoc_la_data_ampuc")).setConnection(&dmKvo->pgConn);

    setCodes(codeTable());
    setShowRules({{{}, [](kvo::lists::ListReportScreen& s, const QString& code) {
                       auto& f = static_cast<TfrmListStoc_StocCrt&>(s);
                       // The date goes back to today whenever this rule runs, so a date typed
                       // earlier is not kept.
                       f.cxDateEdit1->setDate(QDate::currentDate());
                       f.applyCodeRules(code);
                       kvo::lists::WaitCursor wait;
                       // The lists are filled for the ageing codes too, although hidden then. A
                       // later switch to another code only changes visibility and finds them
                       // ready.
                       f.lstmagazie->fill(dmKvo->conKvo);
                       f.lstpunct_lucru->fill(dmKvo->conKvo);
                   }}});
}

TfrmListStoc_StocCrt::~TfrmListStoc_StocCrt() = default;

bool TfrmListStoc_StocCrt::isAgeing(const QString& code) { return kAgeing.contains(code); }

// Changes visibility only and leaves dates, selections and list contents alone, so it can be
// called again at any time. For LStocVechime both lists go and the export box appears; for
// LStocCrtMag it is the other way round.
void TfrmListStoc_StocCrt::applyCodeRules(const QString& code) {
    const bool ageing = isAgeing(code);
    lstmagazie->setShown(!ageing);
    lstpunct_lucru->setShown(!ageing);
    chbxls->setVisible(ageing);
}

QString TfrmListStoc_StocCrt::condition(const QString& code) const {
    // Empty selections are passed on purpose: a choice still held by a hidden list must not
    // restrict an ageing report.
    if (isAgeing(code)) return kvo::lists::stockDateCondition({}, {});
    return kvo::lists::stockDateCondition(lstmagazie->selected(), lstpunct_lucru->selected());
}

// Puts the row's prefix before the condition. For LStocVechime, "where " and " true" give "where
// true", which keeps all rows; for LStCrtValoric the condition follows "where tip_doc = 'NIR' and
// " and narrows it further. The prefix must therefore never be empty.
QString TfrmListStoc_StocCrt::runWhere(const ListCode& row, const ReportQuery& q, const QString& code) const {
    Q_UNUSED(row);
    return q.where + condition(code);
}

// A code that is neither in codeTable nor announced ends here without a message.
void TfrmListStoc_StocCrt::runUnlisted(const QString& code) {
    if (kAnnounced.contains(code)) kvo::screens::showMessage(kInProgress);
}

KVO_REGISTER_SCREEN(TfrmListStoc_StocCrt, frmListStoc_StocCrt, kvo::screens::Mode::Modeless, {},
                    [](TfrmListStoc_StocCrt& s) {
                        // A screen that is not visible needs nothing here, because its show rule
                        // applies the code rules. A visible one gets only the new visibility and
                        // keeps its date and selections.
                        if (s.isVisible()) s.applyCodeRules(s.currentCode());
                    });

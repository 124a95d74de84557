/*
 * Runs the debtor and creditor listings: the current report code picks a row of the code table,
 * which decides the query to read, the report page to print and whether Excel export is offered.
 * Showing the screen presets the period and refills the partner list. Confirming turns the
 * selected partners and the typed account into SQL conditions, binds their values, then reads and
 * either exports or prints. The static SQL builders and okAction must agree: a placeholder written
 * by a builder has to be bound under the same flag. All queries share the connection that also
 * receives the period.
 */
#include "accounting/u_frmBalanta_Debitori.h"

#include "accounting/u_codeTable.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

KVO_REGISTER_SCREEN(TfrmBalanta_Debitori, frmBalanta_Debitori, kvo::screens::Mode::Modal);

namespace {

// ---------------------------------------------------------------- SQL texts

const QString kDebCredSql = QStringLiteral(
    "select partener from partener where da_nu_deb_cred and not discontinued order by partener");
const QString kDataListSql = QStringLiteral("select * from data_list_curent");
const QString kEuSql = QStringLiteral("select * from eu");
// No placeholders here, so neither the selected partners nor the typed account narrow this
// listing. The text is set once in the constructor, and okAction leaves it alone.
const QStringList kFisaSahSql{QStringLiteral("select * from view_deb_cred_fisa_sah "),
                              QStringLiteral(" order by conts,conta,conts_coresp,conta_coresp,data_doc,tip_doc,nr_doc")};
// The settlement statements of the period, with the days of each inside the
// listed month.
const QString kDecontSql = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, partener, partener as deb_cred, doc.data_incep, doc.data_sf, reprezentind,"
    " activitate, data_list_curent.data_incep as data_incep_list, data_list_curent.data_sf as data_sf_list,"
    " cast(case when date_trunc('month', doc.data_incep) = date_trunc('month', doc.data_sf)"
    "  then doc.data_sf - doc.data_incep + 1"
    "  when date_trunc('month', doc.data_incep) = date_trunc('month', data_list_curent.data_incep)"
    "  then data_list_curent.data_sf - doc.data_incep + 1"
    "  when date_trunc('month', doc.data_sf) = date_trunc('month', data_list_curent.data_incep)"
    "  then doc.data_sf - data_list_curent.data_incep + 1 end as integer) as nr_zile"
    " from doc,data_list_curent"
    " where (tip_doc='Decont') and (doc.data_incep between data_list_curent.data_incep and data_list_curent.data_sf"
    " or doc.data_sf between data_list_curent.data_incep and data_list_curent.data_sf)");

// ---------------------------------------------------------------- code table

enum class Ds { Balances, Turnovers, Sheet, Expenses, Settlements };

// Ties a report code to its query, its export permission and its page in the report project.
// Several codes may share one query and differ in sort order or page: LCheltD and LCheltC read the
// same expenses text and differ only in the page.
struct CodeRow {
    QString code;
    Ds ds;
    bool excel;
    QString page;
};

// The list is a function-local static because findCode returns pointers into it; they stay valid
// after the call as long as nobody modifies the table.
const QList<CodeRow>& codeTable() {
    static const QList<CodeRow> t{
        {"LBalD", Ds::Balances, true, "Balanta_deb_cred_detaliata"},
        {"LBalDLoc", Ds::Balances, true, "Balanta_deb_cred_detaliata_loc"},
        {"LBalDC", Ds::Balances, true, "Balanta_deb_cred_centralizata"},
        {"LSoldDeb", Ds::Balances, true, "Sold_deb_cred"},
        {"Ldecont", Ds::Turnovers, true, "Rulaj_decont"},
        {"LdecontZ", Ds::Turnovers, true, "Rulaj_decont_Z"},
        {"LRulajDeb", Ds::Sheet, false, "LRulajDeb"},
        {"LCheltD", Ds::Expenses, true, "CheltD"},
        {"LCheltC", Ds::Expenses, true, "CheltC"},
        {"LdecontAC", Ds::Settlements, true, "LDecontAC"},
        {"LdecontNumeAC", Ds::Settlements, true, "LDecontNumeAC"},
    };
    return t;
}

// Gives nullptr for a code without a row, so callers test the result before using it.
const CodeRow* findCode(const QString& code) { return kvo::accounting::findCodeRow(codeTable(), code); }

using kvo::screens::WaitCursor;

}  // namespace

// Adapts the widgets inherited from the parameter screen: labels and object names are replaced,
// the first list is hidden, and two account edits go in its place. The queries are then connected
// and bound to the report by name.
TfrmBalanta_Debitori::TfrmBalanta_Debitori(QWidget* parent) : kvo::ReportParameterScreen(parent) {
    setObjectName(QStringLiteral("frmBalanta_Debitori"));
    setWindowTitle(QStringLiteral("frmBalanta_Debitori"));
    Label1->setText(QStringLiteral("Data_Incep"));
    Label2->setText(QStringLiteral("Data_Sf"));
    cxDateEdit1->setObjectName(QStringLiteral("DateTimePicker1"));
    cxDateEdit2->setObjectName(QStringLiteral("DateTimePicker2"));
    Label3->setText(QStringLiteral("Cont"));
    lstFiltru->hide();
    LstFiltru2->setObjectName(QStringLiteral("lstdeb_cred"));
    Label4->setText(QStringLiteral("Filtru Debitor/Creditor"));
    chcont->hide();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto* account = new QGridLayout;
    account->addWidget(Edit1, 0, 0);
    account->addWidget(Edit2, 0, 1);
    // Column 0 has no stretch of its own, so the second edit takes the extra width.
    account->setColumnStretch(1, 3);
    // the account edits take the place of the first list, under "Cont"
    if (auto* main = qobject_cast<QVBoxLayout*>(layout())) main->insertLayout(1, account);

    // These run on the same connection that okAction passes to the period guard, so the period and
    // the listings are handled in one database session.
    for (kvo::db::Query* q : {&dsdeb_cred, &dsdata_list, &dsEu, &dsView_balanta_deb_cred, &dsview_deb_cred_rulaj, &dschelt,
                              &dsDecontAC, &dsview_deb_cred_fisa_sah})
        q->setConnection(&dmKvo->pgConn);
    dsdeb_cred.setSql(kDebCredSql);
    dsdata_list.setSql(kDataListSql);
    dsEu.setSql(kEuSql);
    dsview_deb_cred_fisa_sah.setSql(kFisaSahSql);

    RvBalanta_deb_cred.setProjectFile(QStringLiteral("rpt_kvo\\Balanta_Debitori_Creditori.rav"));
    // The report gets the addresses of member queries, so okAction can change their SQL later
    // without binding them again. The connection names are the keys that link the two sides.
    RvBalanta_deb_cred.setDataConnection(QStringLiteral("RDSCdata_list"), &dsdata_list);
    RvBalanta_deb_cred.setDataConnection(QStringLiteral("RDSCEu"), &dsEu);
    RvBalanta_deb_cred.setDataConnection(QStringLiteral("RDSCview_balanta_deb_cred"), &dsView_balanta_deb_cred);
    RvBalanta_deb_cred.setDataConnection(QStringLiteral("RDSCview_deb_cred_rulaj"), &dsview_deb_cred_rulaj);
    RvBalanta_deb_cred.setDataConnection(QStringLiteral("RDSCChelt"), &dschelt);
    RvBalanta_deb_cred.setDataConnection(QStringLiteral("RDSCDecontAC"), &dsDecontAC);
    RvBalanta_deb_cred.setDataConnection(QStringLiteral("RDSCview_deb_cred_fisa_sah"), &dsview_deb_cred_fisa_sah);
    kvo::screens::translateOnActivate(this);
}

TfrmBalanta_Debitori::~TfrmBalanta_Debitori() = default;

QStringList TfrmBalanta_Debitori::codes() { return kvo::accounting::codesOf(codeTable()); }

QString TfrmBalanta_Debitori::pageOf(const QString& code) {
    const CodeRow* r = findCode(code);
    return r ? r->page : QString();
}

bool TfrmBalanta_Debitori::hasExcelPath(const QString& code) {
    const CodeRow* r = findCode(code);
    return r && r->excel;
}

// Builds only placeholders, numbered from 1, so partner names never enter the SQL text. With count
// 2 the result is " (deb_cred=:deb_cred1 or deb_cred=:deb_cred2 )"; with 0 it is " true ", which
// keeps the surrounding "where ... and" valid and selects every partner. Both forms end in a space
// or a parenthesis, so some builders append "order by" directly after them.
QString TfrmBalanta_Debitori::partnerCondition(int count) {
    if (count <= 0) return QStringLiteral(" true ");
    QString p = QStringLiteral(" (deb_cred=:deb_cred1");
    for (int i = 2; i <= count; ++i) p += QStringLiteral(" or deb_cred=:deb_cred") + QString::number(i);
    return p + QStringLiteral(" )");
}

// The left join keeps balance rows whose deb_cred has no partner row; their gr_partener is then
// null. When account is true, the text also needs :conts and :conta bound.
QString TfrmBalanta_Debitori::balancesSql(const QString& code, bool account, const QString& p) {
    QString t = account ? QStringLiteral("select view_balanta_deb_cred.*,gr_partener   from view_balanta_deb_cred left join "
                                         "partener on deb_cred = partener where  conts=:conts and conta=:conta and ") + p
                        : QStringLiteral(" select view_balanta_deb_cred.*,gr_partener from view_balanta_deb_cred left join "
                                         "partener on deb_cred = partener where ") + p;
    // Codes outside these branches get unsorted text. That happens on ordinary runs, since
    // okAction builds this query for every code, but only the query named by the code's row is
    // opened.
    if (code == QLatin1String("LBalD") || code == QLatin1String("LBalDC"))
        t += QStringLiteral(" order by eu_punct_lucru ,moneda ,conts, conta, deb_cred ,sortare,data_doc");
    else if (code == QLatin1String("LSoldDeb"))
        t += QStringLiteral(" order by moneda ,conts, conta, deb_cred ,sortare,data_doc");
    else if (code == QLatin1String("LBalDLoc"))
        t += QStringLiteral(" order by gr_partener ,moneda ,conts, conta, deb_cred ,sortare,data_doc");
    return t;
}

// LdecontZ sorts by the document's own date within a partner; every other code sorts by the base
// document, nr_doc_baza and data_doc_baza.
QString TfrmBalanta_Debitori::turnoversSql(const QString& code, bool account, const QString& p) {
    const bool z = code == QLatin1String("LdecontZ");
    if (account)
        return QStringLiteral("select * from view_deb_cred_rulaj where  conts=:conts and conta=:conta and ") + p +
               (z ? QStringLiteral(" order by moneda, conts,conta, deb_cred, data_doc,tip_doc")
                  : QStringLiteral("order by moneda ,conts, conta, deb_cred ,nr_doc_baza, data_doc_baza "));
    return QStringLiteral(" select * from view_deb_cred_rulaj where ") + p +
           (z ? QStringLiteral(" order by moneda ,conts, conta, deb_cred, data_doc, tip_doc, nr_doc ")
              : QStringLiteral(" order by moneda ,conts, conta, deb_cred, nr_doc_baza, data_doc_baza "));
}

QString TfrmBalanta_Debitori::expensesSql(bool account, const QString& p) {
    if (account)
        return QStringLiteral("select * from view_deb_cred_rulaj where (conts_coresp like '6%') and  conts=:conts and "
                              "conta=:conta and ") +
               p + QStringLiteral("order by conts_coresp,conta_coresp,gr_chelt_ven_postc, loc ,deb_cred");
    return QStringLiteral(" select * from view_deb_cred_rulaj where (conts_coresp like '6%') and ") + p +
           QStringLiteral(" order by conts_coresp,conta_coresp,gr_chelt_ven_postc, loc ,deb_cred");
}

// The statement is wrapped in a subselect because deb_cred is an alias made inside it, and SQL
// does not let a WHERE clause use an alias of its own select list. The day count is worked out
// inside as well: for a listed March, a statement from 28 March to 2 April gives 31 - 28 + 1 = 4
// days, and one from 27 February to 3 March gives 3 - 1 + 1 = 3.
QString TfrmBalanta_Debitori::settlementsSql(const QString& code, const QString& p) {
    const QString t = QStringLiteral("select * from (") + kDecontSql + QStringLiteral(") as a where ") + p;
    if (code == QLatin1String("LdecontAC")) return t + QStringLiteral("order by activitate,deb_cred,data_doc,tip_doc,nr_doc");
    if (code == QLatin1String("LdecontNumeAC")) return t + QStringLiteral("order by deb_cred,activitate,data_doc,tip_doc,nr_doc");
    return t;
}

QStringList TfrmBalanta_Debitori::selectedPartners() const { return selectedItems(LstFiltru2); }

// Reloads the list on each show, which also drops the earlier selection. The list is cleared only
// after the query has succeeded, so a failed read leaves the old entries in place. A database
// error is shown to the user and goes no further.
void TfrmBalanta_Debitori::fillPartners() {
    WaitCursor wait;
    try {
        if (dsdeb_cred.isActive()) dsdeb_cred.refresh();
        else dsdeb_cred.open();
        LstFiltru2->clear();
        const kvo::db::Field f = dsdeb_cred.field(QStringLiteral("partener"));
        dsdeb_cred.first();
        while (!dsdeb_cred.eof()) {
            LstFiltru2->addItem(f.asString());
            dsdeb_cred.next();
        }
        dsdeb_cred.close();
    } catch (const kvo::db::DbError& e) {
        dsdeb_cred.close();
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

// The period starts on the working date itself and ends on the last day of that month: a start of
// 10 February 2025 gives 1 February, plus a month, minus a day, so 28 February. An invalid working
// date leaves both ends invalid.
void TfrmBalanta_Debitori::presetDefaultPeriod() {
    const QDate start = kvo::workingPeriodStart.date();
    setPeriod(start, start.isValid() ? QDate(start.year(), start.month(), 1).addMonths(1).addDays(-1) : QDate());
}

void TfrmBalanta_Debitori::showEvent(QShowEvent* event) {
    kvo::ReportParameterScreen::showEvent(event);
    presetDefaultPeriod();
    fillPartners();
}

// Sets up all four variable queries before looking at the row, then opens just the chosen one.
void TfrmBalanta_Debitori::okAction() {
    const QString code = kvo::currentReportCode();
    const CodeRow* row = findCode(code);
    // Closes the listing queries on every way out, early returns and exceptions included.
    // dsdata_list and dsEu are not among them, so they stay open and are reopened or refreshed at
    // the next read.
    struct CloseAll {
        TfrmBalanta_Debitori* s;
        ~CloseAll() {
            for (kvo::db::Query* q : {&s->dsView_balanta_deb_cred, &s->dsview_deb_cred_rulaj, &s->dschelt, &s->dsDecontAC,
                                      &s->dsview_deb_cred_fisa_sah})
                q->close();
        }
    } closeAll{this};

    kvo::PeriodRow period;
    period.data_incep = startDate();
    period.data_sf = endDate();

    const QStringList partners = selectedPartners();
    const QString p = partnerCondition(static_cast<int>(partners.size()));
    // Only the first edit decides whether the account filter applies; text in the second edit
    // alone is ignored. Trimming serves this test only, the values are bound as typed.
    const bool account = !Edit1->text().trimmed().isEmpty();

    dsView_balanta_deb_cred.setSql(balancesSql(code, account, p));
    dsview_deb_cred_rulaj.setSql(turnoversSql(code, account, p));
    dschelt.setSql(expensesSql(account, p));
    dsDecontAC.setSql(settlementsSql(code, p));
    for (kvo::db::Query* q : {&dsView_balanta_deb_cred, &dsview_deb_cred_rulaj, &dschelt, &dsDecontAC}) {
        // Drops values bound by an earlier run, which may have had more partners or an account.
        q->params().clear();
        for (int i = 0; i < partners.size(); ++i)
            q->setParam(QStringLiteral("deb_cred") + QString::number(i + 1), partners[i]);
        // The settlements text has no account placeholders, so it is skipped here.
        if (account && q != &dsDecontAC) {
            q->setParam(QStringLiteral("conts"), Edit1->text());
            q->setParam(QStringLiteral("conta"), Edit2->text());
        }
    }
    if (!row) {
        // an unknown code writes the period only
        dmKvo->periodGuard().write(dmKvo->pgConn, period);
        return;
    }
    // The switch handles each value of Ds, so ds is set before the lambda below uses it.
    kvo::db::Query* ds = nullptr;
    switch (row->ds) {
    case Ds::Balances: ds = &dsView_balanta_deb_cred; break;
    case Ds::Turnovers: ds = &dsview_deb_cred_rulaj; break;
    case Ds::Sheet: ds = &dsview_deb_cred_fisa_sah; break;
    case Ds::Expenses: ds = &dschelt; break;
    case Ds::Settlements: ds = &dsDecontAC; break;
    }
    // Shared by export and print. The queries are opened inside the guard's callback because the
    // listing dates come from data_list_curent and not from bound parameters; opening them outside
    // would separate the reads from the period just given.
    auto read = [&] {
        dmKvo->periodGuard().writeAndRead(dmKvo->pgConn, period, [&] {
            dsdata_list.close();
            dsdata_list.open();
            if (dsEu.isActive()) dsEu.refresh();
            else dsEu.open();
            ds->close();
            ds->open();
        });
    };
    if (chbxls->isChecked()) {
        // Returns before read(), so the period is not written either.
        if (!row->excel) return;  // the chess-board sheet prints only
        kvo::ExcelExportOptions o;
        o.parent = this;
        o.waitLabel = lblExport;
        o.closeDataset = true;
        // The lambda refers to locals of okAction, so it may run only while this call is active.
        o.prepare = [&] {
            read();
            return true;
        };
        kvo::exportDatasetToExcel(*ds, o);
        return;
    }
    // Reads first, so the page finds its bound queries open with the chosen period.
    read();
    RvBalanta_deb_cred.executeReport(row->page);
    RvBalanta_deb_cred.close();
}

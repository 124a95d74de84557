/*
 * Runs the posting-line screen: it reads one month's lines into a read-only grid, narrows them,
 * and starts the database functions that fill in missing accounts. A search takes the two date
 * editors, lets the database prepare bank deposits and, for one accounting type, the IFN note,
 * then reads the lines and the unprinted invoices inside the period guard. The grid query has a
 * connection of its own, while the screen's other statements use pgConn, so a period written for
 * one has to be written again for the other. The text and error filters act on the rows already
 * loaded. The functions that assign accounts change only the database, so their effect shows after
 * a new search.
 */
#include "accounting/u_frmContare_Doc.h"

#include "accounting/u_frmContare_modif.h"
#include "accounting/u_frmDepozit_bancar_curs_verif.h"
#include "core/screens/u_busyBar.h"
#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmGridStyle.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/os/shell.h"

#include "ui_u_frmContare_Doc.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

KVO_REGISTER_SCREEN(TfrmContare_Doc, frmContare_Doc, kvo::screens::Mode::Modeless);

// The alternatives stand without parentheses because both users take the text as the entire
// condition: postingErrorCount puts it right after "where", filtruErori passes it as the grid
// dataset's filter. Joining it to another condition with "and" needs parentheses around it first,
// since "and" binds tighter than "or". Every column named here must also stay in the output of
// kDetailSql, or the filter has nothing to test.
const QString TfrmContare_Doc::kErrorCondition = QStringLiteral(
    "jurnal is null or eroare1 is not null or eroare2 is not null or eroare3 is not null");

namespace {

// ---------------------------------------------------------------- SQL texts

const QString kDetailSql = QStringLiteral(
    "select view_contab_det.*, doc_poz.canal_vanzare, doc_poz.tara_vanzare, canal_vanzare.gr_canal_vanzare,"
    " doc.da_nu_validat_contabil,"
    " coalesce(cd.capitol_bugetar, cc.capitol_bugetar) as capitol_bugetar,"
    " coalesce(cbd.den_capitol_bugetar, cbc.den_capitol_bugetar) as den_capitol_bugetar,"
    " cd.capitol_bugetar as cont_db_ext, cbd.den_capitol_bugetar as den_cont_db_ext,"
    " cc.capitol_bugetar as cont_cr_ext, cbc.den_capitol_bugetar as den_cont_cr_ext,"
    " articol.grupa_articol,"
    " coalesce(ld.den_conta_lang, '') || '=' || coalesce(lc.den_conta_lang, '') || ' -' ||"
    " view_contab_det.tip_doc || ' ' || view_contab_det.nr_doc || '/' || to_char(view_contab_det.data_doc, 'DD.MM.YYYY')"
    " || ' ' || coalesce(view_contab_det.partener, '') as traducere_engleza"
    " from view_contab_det"
    " left join doc_poz on doc_poz.data_doc = view_contab_det.data_doc and doc_poz.tip_doc = view_contab_det.tip_doc"
    " and doc_poz.nr_doc = view_contab_det.nr_doc and doc_poz.scv = view_contab_det.scv and doc_poz.tip_doc = 'FactCI'"
    " left join doc on doc.data_doc = view_contab_det.data_doc and doc.tip_doc = view_contab_det.tip_doc"
    " and doc.nr_doc = view_contab_det.nr_doc"
    " left join canal_vanzare on canal_vanzare.canal_vanzare = doc_poz.canal_vanzare"
    " left join articol on articol.articol = view_contab_det.articol"
    " left join conta cd on cd.conts = view_contab_det.conts and cd.conta = view_contab_det.conta"
    " left join conta cc on cc.conts = view_contab_det.conts_coresp and cc.conta = view_contab_det.conta_coresp"
    " left join capitol_bugetar cbd on cbd.capitol_bugetar = cd.capitol_bugetar"
    " left join capitol_bugetar cbc on cbc.capitol_bugetar = cc.capitol_bugetar"
    " left join conta_lang ld on ld.lang = 'engleza' and ld.conts = view_contab_det.conts"
    " and ld.conta = view_contab_det.conta"
    " left join conta_lang lc on lc.lang = 'engleza' and lc.conts = view_contab_det.conts_coresp"
    " and lc.conta = view_contab_det.conta_coresp"
    // the search's own end (the view takes a month ending on the day before
    // its last day as the whole month, as the trial balance sends it)
    " where view_contab_det.data_doc <= cast(:pdata_sf as date)"
    " order by conts, conta, conts_coresp, conta_coresp, data_doc, tip_doc, nr_doc, scv");
// The pieces form one statement, so the blanks at their edges matter. The parameter luna chooses
// the upper bound: with data_sf on 30 March, true lets o_contab_sf_perioada move it to 31 March,
// while false keeps 30 March. Cancelled invoices are left out by the last piece.
const QStringList kNelistateSql{
    QStringLiteral("select data_doc, tip_doc, nr_doc, partener, da_nu_emis_calculator, emitent, data_emitere,"
                   " da_nu_contare, data_listare, data_anulare"),
    // a month sent up to the day before its last day still ends on its last
    // day, unless the caller asks for its end as it stands
    QStringLiteral("from doc where (data_doc between :data_incep and case when :luna"
                   " then o_contab_sf_perioada(cast(:data_sf as date)) else cast(:data_sf as date) end) "),
    QStringLiteral("and tip_doc ='FactCI' and"),
    QStringLiteral(" da_nu_contare and data_listare is null "), QStringLiteral("and data_anulare is null")};
const QString kFondSql = QStringLiteral("select * from depozit_bancar_fond");
const QString kNotaIfnSql = QStringLiteral("SELECT o_contab_notaIFN(:pdata_incep, :pdata_sf, :pemitent) as result");
const QString kKortabSql = QStringLiteral("select * from o_kortab_cont_upd(:data_incep,:data_sf)");
const QString kImplicitaSql = QStringLiteral("select * from o_contab_contare_implicita()");
const QString kEuSql = QStringLiteral("select cod_cci, tip_contabilitate from eu");

const QString kPerioadaRefuzata = QStringLiteral(
    "Pentru a obtine situatii coerente alegeti o perioada care sa apartina aceleiasi luni calendaristice");
const QString kNelistate = QStringLiteral("--ATENTIE aveti Facturi emise pe calculator Nelistate ! ");
const QString kImpliciteGata = QStringLiteral(
    "Documentele au fost contate cu valorile implicite. Rulati din nou functia de cautare");
const QString kFaraPersonalizata = QStringLiteral("Nu aveti contare personalizata!");
const QString kPersonalizataGata = QStringLiteral("S-a realizat contarea personalizata!");
const QString kHelpUrl = QStringLiteral("https://www.kvo.ro/help/contare_documente.html");

using kvo::screens::WaitCursor;

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

// An invalid date is bound as SQL null instead of being passed on as a date value.
kvo::db::Value dateValue(const QDate& d) { return d.isValid() ? kvo::db::Value(d) : kvo::db::Value::null(); }

// Reads one column of the first row of eu with a fresh query on each call, so a changed company
// record is seen at once. The field has to be one of the two columns kEuSql selects. Without a row
// the result is an empty string, which matches neither a customer code nor the accounting type
// tested in search. Database errors pass through to the caller, which must catch them.
QString companyValue(const char* field) {
    kvo::db::Query eu(&dmKvo->pgConn, kEuSql);
    eu.open();
    return eu.isEmpty() ? QString() : eu.field(QLatin1String(field)).asString();
}

}  // namespace

// ---------------------------------------------------------------- customer functions

const QList<TfrmContare_Doc::CustomerFunction>& TfrmContare_Doc::customerFunctions() {
    // One company may be listed with and without "RO"; both run its function.
    static const QList<CustomerFunction> t{
        {"RO12345678", "o_brisomar_update_conturi", true},   {"12345678", "o_brisomar_update_conturi", true},
        {"RO14233520", "o_fendaro_update_conturi", true},    {"14233520", "o_fendaro_update_conturi", true},
        {"RO18872651", "o_tolvexa_update_conturi", true},    {"RO21190473", "o_mirquel_update_conturi", true},
        {"RO24455108", "o_dranvel_update_conturi", true},    {"RO26617394", "o_sulvane_update_conturi", false},
        {"RO30092815", "o_gravisto_update_conturi", false},  {"30092815", "o_gravisto_update_conturi", false},
        {"RO33718046", "o_quimet_update_conturi", false},    {"RO35260187", "o_trandol_update_conturi", false},
        {"RO38841922", "o_contab_contare_implicita_plinor", false},
    };
    // The list is built on the first call and lives until the program ends, so callers may keep
    // references or pointers to its rows, as contarePersonalizata does.
    return t;
}

QString TfrmContare_Doc::customerFunctionOf(const QString& codCci) {
    // The comparison is exact, prefix included, so a code stored in both spellings needs two rows
    // in the table. An unknown or empty code falls through to the empty string, which showEvent
    // takes as a reason to hide the button.
    for (const CustomerFunction& f : customerFunctions())
        if (f.codCci == codCci) return f.function;
    return QString();
}

// ---------------------------------------------------------------- screen

TfrmContare_Doc::TfrmContare_Doc(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmContare_Doc) {
    // The controls exist only after this call, so the pointer copies below must follow it. The
    // copies do not own anything; the widgets belong to the dialog's object tree.
    ui->setupUi(this);
    // printGrid passes this name on to the grid's print dialog, so changing it changes what that
    // dialog receives.
    setObjectName(QStringLiteral("frmContare_Doc"));
    DateTimePicker1 = ui->DateTimePicker1;
    DateTimePicker2 = ui->DateTimePicker2;
    Image1 = ui->Image1;
    cxGrid1 = ui->cxGrid1;
    Edit1 = ui->Edit1;
    ComboBox1 = ui->ComboBox1;
    btnExportGrid = ui->btnExportGrid;
    btnDeschide = ui->btnDeschide;
    btnImplicite = ui->btnImplicite;
    btnLayout = ui->btnLayout;
    btnFiltruErori = ui->btnFiltruErori;
    btnModificare = ui->btnModificare;
    btnPersonalizata = ui->btnPersonalizata;
    Image2 = ui->Image2;
    lblHelp = ui->lblHelp;
    lblExportString = ui->lblExportString;
    Label5 = ui->Label5;
    Panel1 = ui->Panel1;
    Panel1->hide();
    Image1->setToolTip(QStringLiteral("cauta"));
    Image2->setToolTip(QStringLiteral("print"));
    btnImplicite->setToolTip(QStringLiteral("Atribuie conturile implicite documentelor care au conturile necompletate"));
    // The combo's text is used by textFilter as the column name of its condition, so its entries
    // must be field names of the detail query, as conts is.
    ComboBox1->setCurrentText(QStringLiteral("conts"));

    // Rows read here see only what is committed or done on pgConnGrid itself. Work still open in a
    // pgConn transaction is invisible to the grid, which is why search runs the guard separately
    // for each connection.
    dsview_contab_det.setConnection(&dmKvo->pgConnGrid);
    dsview_contab_det.setSql(kDetailSql);
    dsview_contab_det.setReadOnly(true);
    cmdcreare.setConnection(&dmKvo->pgConn);
    dsnelistate.setConnection(&dmKvo->pgConn);
    dsnelistate.setSql(kNelistateSql);
    dsdepozit_bancar_fond.setConnection(&dmKvo->pgConn);
    dsdepozit_bancar_fond.setSql(kFondSql);
    PgStoredProc1.setConnection(&dmKvo->pgConn);
    PgStoredProc1.setSql(QStringLiteral("select o_gen_genereaza_depozite_ist_dob()"));
    PgStoredProc2.setConnection(&dmKvo->pgConn);
    PgStoredProc2.setSql(kNotaIfnSql);
    dso_kortab_cont_upd.setConnection(&dmKvo->pgConn);
    dso_kortab_cont_upd.setSql(kKortabSql);

    using kvo::grid::GridColumn;
    QList<GridColumn> cols;
    // Each pair is a field of the detail query and its caption. A null caption becomes an empty
    // string in the loop below. The debit and credit sides have parallel fields, so those get
    // distinguishing captions, for example conts as conts_db and conts_coresp as conts_cr.
    const QList<QPair<const char*, const char*>> shown{
        {"conts", "conts_db"},      {"conta", "conta_db"},         {"conts_coresp", "conts_cr"},
        {"conta_coresp", "conta_cr"}, {"valoare_lei", nullptr},     {"reprezentind", nullptr},
        {"data_doc", nullptr},      {"tip_doc", nullptr},          {"nr_doc", nullptr},
        {"com_int", nullptr},       {"grupa_articol", nullptr},    {"loc", nullptr},
        {"jurnal", nullptr},        {"moneda", "moneda_db"},       {"valoare", "valoare_db"},
        {"moneda_coresp", "moneda_cr"}, {"valoare_coresp", "valoare_cr"}, {"aplicatie", nullptr},
        {"scv", nullptr},           {"articol", nullptr},          {"detaliu_articol", nullptr},
        {"partener", nullptr},      {"imp_taxa", nullptr},         {"activitate", nullptr},
        {"lot", nullptr},           {"magazie_sursa", nullptr},    {"da_nu_contare", nullptr},
        {"da_nu_validat_contabil", nullptr}, {"da_nu_in_postcalcul", nullptr}, {"nr_obiect", nullptr},
        {"gr_chelt_ven_postc", nullptr}, {"casa", nullptr},        {"banca_eu", nullptr},
        {"cont_banca_eu", nullptr}, {"deb_cred", nullptr},         {"eu_punct_lucru", nullptr},
        {"eroare1", nullptr},       {"eroare2", nullptr},          {"eroare3", nullptr},
        {"data_contare", nullptr},  {"data_incep", nullptr},       {"data_sf", nullptr},
        {"capitol_bugetar", nullptr}, {"traducere_engleza", nullptr}, {"den_capitol_bugetar", nullptr},
        {"cont_db_ext", nullptr},   {"den_cont_db_ext", nullptr},  {"cont_cr_ext", nullptr},
        {"den_cont_cr_ext", nullptr}, {"canal_vanzare", nullptr},  {"tara_vanzare", nullptr},
        {"gr_canal_vanzare", nullptr}};
    for (const auto& [field, caption] : shown)
        cols << GridColumn(QLatin1String(field), caption ? QLatin1String(caption) : QString());
    cxGrid1->setColumns(cols);
    cxGrid1->setReadOnly(true);
    cxGrid1->setIncrementalSearch(true);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setGroupFootersVisible(true);
    // Only these three amounts are totalled, each once for the whole grid and once per group. The
    // two foreign amounts are summed as plain numbers, whatever currency the rows carry.
    for (const char* f : {"valoare_lei", "valoare", "valoare_coresp"}) {
        cxGrid1->addFooterSummary(QLatin1String(f), kvo::grid::SummaryKind::Sum, QStringLiteral(",0.00;-,0.00"));
        cxGrid1->addGroupSummary(QLatin1String(f), kvo::grid::SummaryKind::Sum, QStringLiteral(",0.00;-,0.00"));
    }
    cxGrid1->setDataset(&dsview_contab_det);

    connect(Image1, &QPushButton::clicked, this, [this] { search(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) { textFilter(t); });
    connect(btnFiltruErori, &QPushButton::clicked, this, [this] { filtruErori(); });
    connect(btnImplicite, &QPushButton::clicked, this, [this] { atribuireConturiImplicite(); });
    connect(btnPersonalizata, &QPushButton::clicked, this, [this] { contarePersonalizata(); });
    connect(btnExportGrid, &QPushButton::clicked, this, [this] { exportGrid(); });
    connect(btnDeschide, &QPushButton::clicked, this, [this] { deschide(); });
    connect(btnLayout, &QPushButton::clicked, this, [this] { layoutGrid(); });
    connect(btnModificare, &QPushButton::clicked, this, [this] { modificareDocument(); });
    connect(Image2, &QPushButton::clicked, this, [this] { printGrid(); });
    lblHelp->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The address in the label's markup is only a trigger: any activated link opens kHelpUrl, and
    // the word "help" in the href is never used as a target.
    connect(lblHelp, &QLabel::linkActivated, this, [] { kvo::os::shellOpen(kHelpUrl, QStringLiteral("open")); });
    lblHelp->setText(QStringLiteral("<a href=\"help\">help</a>"));

    kvo::screens::translateOnActivate(this);
}

// The order follows from object lifetimes: the dataset is a member and is destroyed before the
// QDialog base deletes its child widgets. The grid therefore has to let go of it here, or it would
// outlive the dataset it points to. The busy bar is stopped first, while its panel still exists.
TfrmContare_Doc::~TfrmContare_Doc() {
    if (busy_) busy_->Terminate();
    cxGrid1->setDataset(nullptr);
    delete ui;
}

QString TfrmContare_Doc::detailSql() { return kDetailSql; }

// Every show event puts both dates back to the global period, so dates typed earlier do not
// survive hiding and showing the screen. An instance that is never shown does not get these
// defaults. If the company record can't be read, the error is displayed and the button keeps its
// current visibility.
void TfrmContare_Doc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QDate start = kvo::ledgerStartDate.date();
    DateTimePicker1->setDate(start);
    DateTimePicker2->setDate(kvo::workingPeriodEnd.date());
    try {
        btnPersonalizata->setVisible(!customerFunctionOf(companyValue("cod_cci")).isEmpty());
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

qint64 TfrmContare_Doc::postingErrorCount() {
    // The statement carries no dates, so the count depends on the period the caller has already
    // written, and it must run in that same pgConn transaction. Errors are not caught here, which
    // lets the caller abandon its transaction.
    const kvo::db::Value n =
        dmKvo->pgConn.scalar(QStringLiteral("select count(*) from view_contab_det where ") + kErrorCondition);
    return n.isNull() ? 0 : n.toInt64();
}

// The dataset stays open on return so that a caller can go on to read the invoices; search needs
// only the yes or no and closes it itself. Database errors are left to the caller.
bool TfrmContare_Doc::openUnprinted(const QDate& from, const QDate& to, bool monthEnd) {
    dsnelistate.close();
    dsnelistate.setParam(QStringLiteral("data_incep"), dateValue(from));
    dsnelistate.setParam(QStringLiteral("data_sf"), dateValue(to));
    dsnelistate.setParam(QStringLiteral("luna"), monthEnd);
    dsnelistate.open();
    return !dsnelistate.isEmpty();
}

bool TfrmContare_Doc::search() {
    const QDate start = DateTimePicker1->date();
    const QDate end = DateTimePicker2->date();
    // Year and month are both compared: 1 to 31 January passes, 31 January to 1 February is
    // refused, and so is January of one year to January of the next. The check comes before any
    // change to the screen, so a refusal leaves the loaded rows in place.
    if (start.year() != end.year() || start.month() != end.month()) {
        kvo::screens::showMessage(kPerioadaRefuzata);
        return false;
    }
    WaitCursor wait;
    Panel1->show();
    busy_ = TAnimationThread::start(Panel1, kvo::busyBarRect(Panel1), Panel1->palette().color(QPalette::Window),
                                    QColor(255, 128, 64), 25);
    // A local object does the clean-up because the function has several ways out, including
    // exceptions. Its destructor hides the panel, ends the animation and clears busy_, so the
    // dialog's destructor won't terminate the same thread again. Pending events are then processed
    // so that the hidden panel is repainted without delay.
    struct StopBar {
        TfrmContare_Doc* s;
        ~StopBar() {
            s->Panel1->hide();
            if (s->busy_) s->busy_->Terminate();
            s->busy_ = nullptr;
            QApplication::processEvents();
        }
    } stop{this};
    // The old rows go before the new period is written. If a later step fails before the
    // reopening, the dataset stays inactive, and modificareDocument then returns without doing
    // anything.
    dsview_contab_det.close();
    kvo::PeriodRow row;
    row.data_incep = start;
    row.data_sf = end;
    try {
        // the bank deposits: interest history, then the rates it needs
        dsdepozit_bancar_fond.close();
        dsdepozit_bancar_fond.open();
        // Only the presence of a row matters. With an empty fund table, neither the interest
        // history nor the check for missing rates is run.
        const bool deposits = !dsdepozit_bancar_fond.isEmpty();
        dsdepozit_bancar_fond.close();
        if (deposits) {
            // The history must be generated before the missing rates are looked up, because the
            // lookup concerns the deposits of this period.
            PgStoredProc1.exec();
            TfrmDepozit_bancar_curs_verif* check = frmDepozit_bancar_curs_verif();
            bool missing = false;
            // The lambda fills the local flag by reference, and the flag is read right after the
            // call. The dialog is opened only after the guard has returned, so no period
            // transaction waits while the operator works.
            dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, row, [&] {
                check->dsCursLipsa.close();
                check->dsCursLipsa.open();
                missing = !check->dsCursLipsa.isEmpty();
            });
            if (missing) {
                kvo::screens::CursorPause pause;  // the operator reads the rates: no hourglass
                // The dialog's result is not looked at: the search carries on once it is closed,
                // whether or not rates were entered.
                check->exec();
            }
        }
        // The text must match the stored accounting type character for character. An empty eu
        // table gives an empty string and skips the step.
        if (companyValue("tip_contabilitate") == QLatin1String("Ordin BNR 27/2011")) {
            PgStoredProc2.close();
            PgStoredProc2.setParam(QStringLiteral("pdata_incep"), dateValue(start));
            PgStoredProc2.setParam(QStringLiteral("pdata_sf"), dateValue(end));
            PgStoredProc2.setParam(QStringLiteral("pemitent"), kvo::operatorCode);
            // Opening the query is what runs the function; its result is not read, and the dataset
            // is closed at once.
            PgStoredProc2.open();
            PgStoredProc2.close();
        }
        // the posting lines and the unprinted invoices of this period: the
        // grid reads on its own connection, so each read takes the period
        // in its own transaction of the guard
        // (the operator's dates stand as typed: a search ending on the 30th
        // of a 31-day month ends on the 30th)
        dsview_contab_det.setParam(QStringLiteral("pdata_sf"), dateValue(end));
        // The detail query itself limits only the end date, through pdata_sf. The start of the
        // period reaches the view through the row the guard writes, so opening this dataset
        // outside the guard would read whatever period was current.
        dmKvo->periodGuard().writeAndRead(dmKvo->pgConnGrid, row, [&] { dsview_contab_det.open(); });
        bool unprinted = false;
        dmKvo->periodGuard().writeAndRead(dmKvo->pgConn, row, [&] {
            // Passing false keeps the typed end date, in line with the grid. With the default
            // true, a search ending on 30 March would also report invoices of 31 March that the
            // grid does not list.
            unprinted = openUnprinted(start, end, false);
            dsnelistate.close();
        });
        // The text is set in both cases, so a warning from an earlier search disappears when the
        // new period has no such invoices.
        Label5->setText(unprinted ? kNelistate : QString());
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return false;
    }
    return true;
}

void TfrmContare_Doc::textFilter(const QString& text) {
    // The pattern matches from the start of the field: typing 401 with conts chosen gives conts
    // like '401%'. Empty input leaves just the percent sign.
    const QString pattern = text.trimmed() + QLatin1Char('%');
    cxGrid1->clearFilters();
    dsview_contab_det.setFiltered(false);
    // The column name goes in as it stands, while the typed text is quoted as a literal, so an
    // apostrophe in it can't end the string. Filtering is switched off beforehand and on again
    // only for an open dataset.
    dsview_contab_det.setFilter(ComboBox1->currentText() + QStringLiteral(" like ") +
                                kvo::db::Connection::quoteLiteral(pattern));
    try {
        if (dsview_contab_det.isActive()) dsview_contab_det.setFiltered(true);
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

// The dataset holds one filter text at a time, so this replaces the condition from textFilter, and
// typing in Edit1 replaces this one in turn. Filters set in the grid itself are cleared too, so
// that they do not hide error lines.
void TfrmContare_Doc::filtruErori() {
    cxGrid1->clearFilters();
    dsview_contab_det.setFiltered(false);
    dsview_contab_det.setFilter(kErrorCondition);
    if (dsview_contab_det.isActive()) dsview_contab_det.setFiltered(true);
}

void TfrmContare_Doc::atribuireConturiImplicite() {
    try {
        WaitCursor wait;
        // both steps or neither
        kvo::db::Connection& c = dmKvo->pgConn;
        // Both functions must run on this same connection, or the rollback below would not undo
        // the second one.
        c.begin();
        try {
            c.select(kImplicitaSql);
            dso_kortab_cont_upd.close();
            dso_kortab_cont_upd.setParam(QStringLiteral("data_incep"), dateValue(DateTimePicker1->date()));
            dso_kortab_cont_upd.setParam(QStringLiteral("data_sf"), dateValue(DateTimePicker2->date()));
            // The function runs when the dataset opens, so this has to come before the commit; the
            // returned rows are not used.
            dso_kortab_cont_upd.open();
            dso_kortab_cont_upd.close();
            c.commit();
        } catch (...) {
            // Catching everything makes sure the transaction is closed for any kind of exception.
            // The rethrow then hands database errors to the outer handler, which shows them and
            // skips the success message.
            c.rollback();
            throw;
        }
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return;
    }
    // The wait cursor was scoped to the try block, so it has already ended when this message
    // appears. The grid still holds the old rows, which is why the text asks for a new search.
    kvo::screens::showMessage(kImpliciteGata);
}

void TfrmContare_Doc::contarePersonalizata() {
    WaitCursor wait;
    try {
        const QString cod = companyValue("cod_cci");
        const CustomerFunction* found = nullptr;
        // The loop does not stop at a match, but the codes in the table are unique, so it finds
        // the same row as customerFunctionOf. Adding a code twice would make the two differ: this
        // takes the last row, the other the first.
        for (const CustomerFunction& f : customerFunctions())
            if (f.codCci == cod) found = &f;
        if (!found) {
            kvo::screens::showMessage(kFaraPersonalizata);
            return;
        }
        // A function name can't be a bound parameter, so it is joined into the text. It comes from
        // the constant table and never from operator input.
        const kvo::db::Value r =
            dmKvo->pgConn.scalar(QStringLiteral("SELECT ") + found->function + QStringLiteral("() as result"));
        // A null or false result ends quietly; a message appears only when the function reports
        // true.
        if (r.isNull() || !r.toBool()) return;
        kvo::screens::showMessage(found->fixedMessage ? kPersonalizataGata : QStringLiteral("True"));
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
}

void TfrmContare_Doc::exportGrid() {
    const QString written = Tfrm_Export_Grid::run(cxGrid1);
    // The label doubles as storage for the last exported file, which deschide opens. An empty
    // result leaves the earlier name in place.
    if (!written.isEmpty()) lblExportString->setText(written);
}

void TfrmContare_Doc::deschide() {
    kvo::DeschideOptions o;
    o.verb = QStringLiteral("open");
    kvo::Deschide(lblExportString->text(), o);
}

void TfrmContare_Doc::layoutGrid() { TfrmGridStyle::showFor(cxGrid1, QStringLiteral("contare_documente_primare")); }

void TfrmContare_Doc::modificareDocument() {
    // Without a current row there is no document key to pass on, so the action does nothing before
    // a search or on an empty result.
    if (!dsview_contab_det.isActive() || dsview_contab_det.isEmpty()) return;
    TfrmContare_modif* editor = frmContare_modif();
    try {
        // The key is date, type and number, without the line number scv, so the editor receives
        // the document as a whole rather than the single posting line selected.
        editor->setDocument(dsview_contab_det.field(QStringLiteral("data_doc")).asDate(),
                            dsview_contab_det.field(QStringLiteral("tip_doc")).asString(),
                            dsview_contab_det.field(QStringLiteral("nr_doc")).asString());
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    // The editor is shown without blocking this screen; raising it brings forward a window that
    // was already open behind others.
    editor->show();
    editor->raise();
}

void TfrmContare_Doc::printGrid() { cxGrid1->printWithDialog(objectName()); }

/*
 * Prints the accounting balances, or exports them to Excel, for the month chosen on a parameter
 * screen. The report code selects everything through one table: the kind of balance, the SQL text,
 * the dataset and the report pages. On show the controls are reset for the code. On OK the
 * signatures and the posting check come first, then the selections, then the query is opened and
 * handed to the report or the export. Company balances are read in the same step that writes their
 * period row, while holding balances take their dates as parameters. The remark, the names and the
 * language are kept in members between these steps.
 */
#include "accounting/u_frmListeBalanteContabile.h"

#include "accounting/u_frmContare_Doc.h"
#include "accounting/u_codeTable.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/data/u_globals.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_nomenclature.h"
#include "platform/db/connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

KVO_REGISTER_SCREEN(TfrmListeBalanteContabile, frmListeBalanteContabile, kvo::screens::Mode::Modal);

using Kind = TfrmListeBalanteContabile::Kind;
using PageRun = TfrmListeBalanteContabile::PageRun;

namespace {

// ---------------------------------------------------------------- SQL texts

const QString kEuSql = QStringLiteral("select * from eu");
// Holds the period row that okAction writes just before reading. The analytic text of textA joins
// it as well, to find the date of the earlier balances.
const QString kDataListSql = QStringLiteral("select *  from data_list_curent");
const QString kAplicatieSql = QStringLiteral("select * from aplicatie where aplicatie = 'Contabilitate'");
const QString kFunctieSql = QStringLiteral("select * from functie_tipizat where functie=:pfunctie");
const QStringList kSemnaturiSql{QStringLiteral("select * from raport_semnatura"),
                                QStringLiteral("where den_raport = :denumire_raport ")};
const QString kVerificareSql = QStringLiteral("select cod_cci_verificare_contare from config_kvo");

// The holding texts call set-returning functions with the schema and both moments as arguments, so
// they depend on no stored period row. okAction binds the three parameters for each run.
const QString kHoldingA = QStringLiteral(
    "select * from o_holding_view_contab_bal_balanta_a_prez_sold(:gl_schema, :data_incep, :data_sf)");
const QString kHoldingS = QStringLiteral("o_holding_view_contab_bal_balanta_s(:gl_schema, :data_incep, :data_sf)");
// Texts given to the holding datasets at construction; okAction replaces them before opening. The
// synthetic one also serves, joined into one string, as the print text of Kind::HoldingG.
const QStringList kHoldingADesign{kHoldingA, QStringLiteral("order by conts, conta, cod_cci, firma")};
const QStringList kHoldingSDesign{
    QStringLiteral("select *, cast(conts as varchar(1)) as clasa, cast(conts as varchar(2)) as grupa, "
                   "cast(conts as varchar(3)) as subgrupa"),
    QStringLiteral("from ") + kHoldingS, QStringLiteral("order by conts, firma")};

// Columns of the balance views, in their order.
const QStringList kLeiColumns{
    "sold_db_init_lei",   "sold_cr_init_lei",   "total_rulaj_db_ant_lei", "total_rulaj_cr_ant_lei",
    "rulaj_db_lei",       "rulaj_cr_lei",       "total_rulaj_db_lei",     "total_rulaj_cr_lei",
    "total_sume_db_lei",  "total_sume_cr_lei",  "sold_db_lei",            "sold_cr_lei",
    "sold_db_lei_recalc", "sold_cr_lei_recalc"};
// The same fourteen balances as kLeiColumns, in the same order and without the "_lei" suffix. A
// change in one list normally needs its counterpart in the other.
const QStringList kCurrencyColumns{
    "sold_db_init",   "sold_cr_init",  "total_rulaj_db_ant", "total_rulaj_cr_ant", "rulaj_db",
    "rulaj_cr",       "total_rulaj_db", "total_rulaj_cr",    "total_sume_db",      "total_sume_cr",
    "sold_db",        "sold_cr",       "sold_db_recalc",     "sold_cr_recalc"};

// Needed only for a translated balance; without a language the texts take the whole view with
// ".*". A column added to a view must therefore be added here too, or it is absent as soon as a
// language is chosen.
QStringList analyticColumns(bool currency, bool workPoint) {
    QStringList c{QStringLiteral("data_incep_bal"), QStringLiteral("data_sf_bal")};
    if (workPoint) c << QStringLiteral("eu_punct_lucru");
    c << QStringLiteral("conts") << QStringLiteral("conta") << QStringLiteral("den_conta") << QStringLiteral("moneda");
    if (currency) c << kCurrencyColumns;
    return c << kLeiColumns;
}

// The view's columns, each qualified, with the account name `nameColumn`
// taken from `nameSource` (a language) instead.
QString columnList(const QString& view, const QStringList& columns, const QString& nameColumn,
                   const QString& nameSource) {
    QStringList out;
    // For a view V, the columns conts and den_conta and the source conta_lang.den_conta_lang, this
    // gives "V.conts,conta_lang.den_conta_lang as den_conta". The alias keeps the original column
    // name, so the report and the outer selects find the name under the same field in both
    // variants.
    for (const QString& c : columns)
        out << (c == nameColumn && !nameSource.isEmpty() ? nameSource + QStringLiteral(" as ") + c : view + '.' + c);
    return out.join(QLatin1Char(','));
}

// The balances stored on the day before the balance month, one row per
// account of the analytic view %1: the rows the month's close stored per
// work point (or per debtor) summed.
const QString kSoldAnterior = QStringLiteral(
    "left join lateral (select sum(s.sold_db_recalc) as sold_db_recalc, sum(s.sold_cr_recalc) as sold_cr_recalc,"
    " sum(s.sold_db_lei_recalc) as sold_db_lei_recalc, sum(s.sold_cr_lei_recalc) as sold_cr_lei_recalc"
    " from conta_sold s where s.data_sold = data_list_curent.data_incep_bal - 1 and s.conts = %1.conts"
    " and s.conta = %1.conta) as conta_sold on true");

// The texts use these names without an alias, both as the table and as the qualifier of its
// columns. textS also spells the name in kVS out in its literals, so a change of kVS has to be
// made there too.
const QString kVA = QStringLiteral("view_contab_bal_balanta_a_prez_sold");
const QString kVC = QStringLiteral("view_contab_bal_balanta_a_listare");
const QString kVW = QStringLiteral("view_contab_bal_balanta_a_listare_com_int");
const QString kVS = QStringLiteral("view_contab_bal_balanta_s");
const QString kVSW = QStringLiteral("view_contab_bal_balanta_s_com_int");

// The synthetic account's four balances of an analytic text.
QString syntheticBalances(const QString& s) {
    // Repeats the synthetic account's balances on each of its analytic rows. The new names ending
    // in "_conts" keep them apart from the analytic columns; sold_db_conts and sold_cr_conts come
    // from the recalculated lei balances.
    return s + QStringLiteral(".sold_db_lei_recalc as sold_db_conts,") + s +
           QStringLiteral(".sold_cr_lei_recalc as sold_cr_conts,") + s +
           QStringLiteral(".sold_db_init_lei as sold_db_init_conts,") + s +
           QStringLiteral(".sold_cr_init_lei as sold_cr_init_conts");
}

// The language is tested in the join condition and not in a where clause, so an account without a
// translation keeps its row and only gets a null name. A text with this join needs the parameter
// "lang", which bindCompanyParams sets.
QString languageJoin(const QString& view) {
    return QStringLiteral(" left join conta_lang on conta_lang.conts=") + view + QStringLiteral(".conts and conta_lang.conta=") +
           view + QStringLiteral(".conta and :lang=conta_lang.lang");
}

// The Excel columns of the analytic balance, with and without the earlier balances.
const QString kExcelA = QStringLiteral(
    "select data_incep_bal,clasa_conts,conts,conta,den_conta,sold_db_init_lei,sold_cr_init_lei,rulaj_db_lei,"
    "rulaj_cr_lei,total_rulaj_db_lei,total_rulaj_cr_lei,total_sume_db_lei,total_sume_cr_lei,sold_db_lei_recalc, "
    "sold_cr_lei_recalc,sold_db_lei,sold_cr_lei from (");
// Opens a bracket that excelSql closes after the inner text. The columns sold_db_anterior_lei and
// sold_cr_anterior_lei are produced by textA alone, so Excel::AAnt fits only codes of Kind::A.
const QString kExcelAAnt = QStringLiteral(
    "select data_incep_bal,conts,conta,den_conta,sold_db_anterior_lei,sold_cr_anterior_lei,rulaj_db_lei,rulaj_cr_lei,"
    "total_rulaj_db_lei,total_rulaj_cr_lei,total_rulaj_db_ant_lei,total_rulaj_cr_ant_lei,total_sume_db_lei,"
    "total_sume_cr_lei,sold_db_lei_recalc,sold_cr_lei_recalc ,sold_db_lei,sold_cr_lei from (");
const QString kExcelS = QStringLiteral(
    "select conts,den_conts,sold_db_init_lei,sold_cr_init_lei,rulaj_db_lei,rulaj_cr_lei,total_rulaj_db_lei,"
    "total_rulaj_cr_lei,total_sume_db_lei,total_sume_cr_lei,sold_db_lei_recalc,sold_cr_lei_recalc from ( ");
// A complete statement with its own order, which excelSql returns unchanged. The casts to
// numeric(18,2) fix the amounts at two decimals in the sheet.
const QString kExcelHoldingA = QStringLiteral(
    "select cast(firma as varchar(20)) as firma,cod_cci,conts,conta,cast(sold_db_init_lei as numeric(18,2)),"
    "cast(sold_cr_init_lei as numeric(18,2)),cast(rulaj_db_lei as numeric(18,2)),cast(rulaj_cr_lei as numeric(18,2)), "
    "cast(total_rulaj_db_lei as numeric(18,2)),cast(total_rulaj_cr_lei as numeric(18,2)), "
    "cast(total_sume_db_lei as numeric(18,2)),cast(total_sume_cr_lei as numeric(18,2)),"
    "cast(sold_db_lei_recalc as numeric(18,2)),cast(sold_cr_lei_recalc as numeric(18,2)) "
    "from o_holding_view_contab_bal_balanta_a_prez_sold(:gl_schema, :data_incep, :data_sf) "
    "order by conts, conta, cod_cci, firma ");

const QString kPostingCheckMessage = QStringLiteral(
    "Vom verifica suplimentar pt.dv. daca aveti erori la contarea documentelor din aplicatii, pentru a inscrie pe "
    "ListaBalA,ListaBalARulajeAnt,ListaBalASoldAnt,ListBalAValuta daca e lista balanta cu erori!");
// The two remarks can follow each other in one string, which postingCheck builds. The blank at the
// end of this one separates it from the second.
const QString kErbalErori = QStringLiteral("Balanta cu erori contare documente din aplicatii ");
const QString kErbalNelistate = QStringLiteral("-ATENTIE aveti Facturi emise pe calculator Nelistate ! ");
const QString kFiltruSiSelectie = QStringLiteral("Filtru cont si selectie conturi nu se pot folosi simultan!");

// ---------------------------------------------------------------- code table

enum class Excel { Print, A, AAnt, S, HoldingA, None };

// Ties a report code to its kind, which decides text, dataset and parameters, and to the shape of
// its Excel export. Excel::Print means that the export uses the print text itself.
struct CodeRow {
    QString code;
    Kind kind;
    Excel excel;
};

// The static list is built on the first call and lives until the program ends, so the row pointers
// from findCode stay valid. A new code also needs its page in pagesOf, otherwise a run opens the
// rows and prints nothing, and an entry in kAccountBoxCodes if it should offer the account
// selection.
const QList<CodeRow>& codeTable() {
    static const QList<CodeRow> t{
        {"ListaBalA", Kind::A, Excel::A},
        {"ListaBalA1", Kind::A, Excel::A},
        {"ListaBalASoldAnt", Kind::A, Excel::AAnt},
        {"ListaBalARulajeAnt", Kind::A, Excel::AAnt},
        {"ListaBalALei", Kind::A, Excel::A},
        {"ListBalAValuta", Kind::C, Excel::Print},
        {"ListBalAValuta1", Kind::C, Excel::Print},
        {"ListBalAValutaCS", Kind::C, Excel::Print},
        {"ListBalAValuta_TWLD", Kind::C, Excel::Print},
        {"ListBalAValuta_TWLD1", Kind::C, Excel::Print},
        {"ListaBalValutaRulajeAnt", Kind::C, Excel::Print},
        {"ListBalAValutaSpecial", Kind::C, Excel::Print},
        {"ListBalAValutaObiective", Kind::W, Excel::Print},
        {"ListaBal", Kind::S, Excel::S},
        {"ListaBalSpecial", Kind::S, Excel::S},
        {"ListaBalGr", Kind::G, Excel::Print},
        {"ListaBalGrSpecial", Kind::G, Excel::Print},
        {"ListaBalClase", Kind::G, Excel::Print},
        {"ListaBalA_Holding", Kind::HoldingA, Excel::HoldingA},
        {"ListaBalALei_Holding", Kind::HoldingA, Excel::HoldingA},
        {"ListaBalA_Holding_cum", Kind::HoldingA, Excel::Print},
        {"ListBalAValuta_Holdi", Kind::HoldingA, Excel::Print},
        {"ListaBal_Holding", Kind::HoldingS, Excel::Print},
        {"ListaBal_Holding_cum", Kind::HoldingS, Excel::Print},
        {"ListaBalGr_Holding", Kind::HoldingG, Excel::Print},
    };
    return t;
}

// Gives null for a code outside the table; the callers test for that before they use the row.
const CodeRow* findCode(const QString& code) { return kvo::accounting::findCodeRow(codeTable(), code); }

// For a code not listed here, such as "ListaBalA1" or "ListaBalClase", the account box is hidden.
// A tick left in the hidden box then has no effect, because okAction and confirmSelections test
// its visibility first.
const QStringList kAccountBoxCodes{"ListaBalA",      "ListaBalASoldAnt",     "ListaBalARulajeAnt", "ListaBalALei",
                                   "ListBalAValuta", "ListBalAValutaCS",     "ListBalAValuta_TWLD",
                                   "ListBalAValutaSpecial", "ListaBal",      "ListaBalGr",         "ListaBalSpecial",
                                   "ListaBalGrSpecial"};

// Kind::None belongs to neither group. okAction leaves on an unknown code before it branches, so
// there "not a company balance" means a holding balance.
bool isCompany(Kind k) { return k == Kind::A || k == Kind::C || k == Kind::W || k == Kind::S || k == Kind::G; }
bool isHolding(Kind k) { return k == Kind::HoldingA || k == Kind::HoldingS || k == Kind::HoldingG; }

// An invalid moment is bound as an SQL null.
kvo::db::Value dateTimeValue(const QDateTime& t) { return t.isValid() ? kvo::db::Value(t) : kvo::db::Value::null(); }

}  // namespace

// ---------------------------------------------------------------- screen

TfrmListeBalanteContabile::TfrmListeBalanteContabile(QWidget* parent) : kvo::ReportParameterScreen(parent) {
    setObjectName(QStringLiteral("frmListeBalanteContabile"));
    setWindowTitle(QStringLiteral("frmListeBalanteContabile"));

    // the base's month editor; the rest of the base's period and lists are not used here
    Label1->setText(QStringLiteral("Luna Contabila "));
    // Only the first date editor remains in use, and its month is what counts: okAction reduces
    // the chosen day to the first of the month.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, cxDateEdit2, Label3, lstFiltru, Label4, LstFiltru2})
        w->hide();
    chcont->setText(QStringLiteral("Selectie conturi"));

    lblFiltru = new QLabel(QStringLiteral("Filtru Cont"), this);
    lblFiltru->setObjectName(QStringLiteral("lblFiltru"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("Ex: 7% - clasa conturi venit"));
    chbPL = new QCheckBox(QStringLiteral("Selectie Puncte de Lucru"), this);
    chbPL->setObjectName(QStringLiteral("chbPL"));
    CheckBox1 = new QCheckBox(QStringLiteral("Da/Nu Limba straina"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // This label takes the object name "Label2", and the base's own Label2 is renamed two lines
    // below. Without the renaming, a lookup by object name could meet two labels called the same.
    lblLimba = new QLabel(this);
    lblLimba->setObjectName(QStringLiteral("Label2"));
    Label2->setObjectName(QStringLiteral("lblDataSf"));

    auto* extra = new QGridLayout;
    extra->addWidget(lblFiltru, 0, 0);
    extra->addWidget(Edit1, 0, 1);
    extra->addWidget(chbPL, 1, 0, 1, 2);
    auto* language = new QHBoxLayout;
    language->addWidget(CheckBox1);
    language->addWidget(lblLimba);
    language->addWidget(Button1);
    language->addStretch();
    extra->addLayout(language, 2, 0, 1, 2);
    // Index 1 places the block right after the first item of the base's layout.
    if (auto* main = qobject_cast<QVBoxLayout*>(layout())) main->insertLayout(1, extra);

    // Ticking the box only shows the language controls; the balance stays untranslated until
    // chooseLanguage fills balanceLanguage. Unticking empties it, and that is what switches the
    // translation off, since okAction looks at balanceLanguage and not at the box.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        lblLimba->setVisible(on);
        Button1->setVisible(on);
        if (!on) {
            balanceLanguage.clear();
            lblLimba->clear();
        } else {
            lblLimba->setText(balanceLanguage);
        }
    });
    connect(Button1, &QPushButton::clicked, this, [this] { chooseLanguage(); });

    // These datasets must share conKvo, because okAction passes that connection to the period
    // guard and reads the balances inside its step. On another connection they would be outside
    // that transaction.
    kvo::db::Connection* c = &dmKvo->conKvo;
    for (kvo::db::Query* q : {&dseu, &dsdata_list, &dsAplicatie, &dsfunctie_tipizat, &dsraport_semnaturi,
                              &dsView_contab_bal_balanta_a_prez_sold, &dsView_contab_bal_balanta_a_prez_sold_com_int,
                              &dsView_contab_bal_balanta_s})
        q->setConnection(c);
    // The holding datasets work on a connection of their own, conKvo_mgm, which is why okAction
    // reads them without the period guard.
    dsView_contab_bal_balanta_a_prez_sold_Holding.setConnection(&dmKvo->conKvo_mgm);
    dsView_contab_bal_balanta_s_Holding.setConnection(&dmKvo->conKvo_mgm);
    dseu.setSql(kEuSql);
    dsdata_list.setSql(kDataListSql);
    dsAplicatie.setSql(kAplicatieSql);
    dsfunctie_tipizat.setSql(kFunctieSql);
    dsraport_semnaturi.setSql(kSemnaturiSql);
    dsView_contab_bal_balanta_a_prez_sold_Holding.setSql(kHoldingADesign);
    dsView_contab_bal_balanta_s_Holding.setSql(kHoldingSDesign);

    // Both projects get the same set of connections, so a page can use any of these datasets
    // whichever project holds it. They receive pointers to the screen's member queries: okAction
    // changes text and rows in place, and the connections need no renewal per run.
    Rv_Balante_A.setProjectFile(QStringLiteral("rpt_kvo\\ListeBalanteContabile.rav"));
    Rv_Balante_S.setProjectFile(QStringLiteral("rpt_kvo\\Liste_Bal_Contab_Sintetic.rav"));
    for (kvo::report::ReportProject* p : {&Rv_Balante_A, &Rv_Balante_S}) {
        p->setDataConnection(QStringLiteral("RDSCEu"), &dseu);
        p->setDataConnection(QStringLiteral("RvDSCData_list"), &dsdata_list);
        p->setDataConnection(QStringLiteral("RDSCView_contab_bal_balanta_a_prez_sold"),
                             &dsView_contab_bal_balanta_a_prez_sold);
        p->setDataConnection(QStringLiteral("RvDSCView_contab_bal_balanta_a_prez_sold_Holding"),
                             &dsView_contab_bal_balanta_a_prez_sold_Holding);
        p->setDataConnection(QStringLiteral("RDSCView_contab_bal_balanta_s"), &dsView_contab_bal_balanta_s);
        p->setDataConnection(QStringLiteral("RvDSCView_contab_bal_balanta_s_Holding"),
                             &dsView_contab_bal_balanta_s_Holding);
        p->setDataConnection(QStringLiteral("RvDSCView_contab_bal_balanta_a_prez_sold_com_int"),
                             &dsView_contab_bal_balanta_a_prez_sold_com_int);
        p->setDataConnection(QStringLiteral("RvDSCraport_Semnaturi"), &dsraport_semnaturi);
    }
    // Both controls have to be hidden here because toggled is emitted only on a change, and the
    // box starts unticked.
    lblLimba->hide();
    Button1->hide();
}

TfrmListeBalanteContabile::~TfrmListeBalanteContabile() = default;

// ---------------------------------------------------------------- static tables

QStringList TfrmListeBalanteContabile::codes() { return kvo::accounting::codesOf(codeTable()); }

// Kind::None stands for a code outside the table.
Kind TfrmListeBalanteContabile::kindOf(const QString& code) {
    const CodeRow* r = findCode(code);
    return r ? r->kind : Kind::None;
}

bool TfrmListeBalanteContabile::offersAccountSelection(const QString& code) { return kAccountBoxCodes.contains(code); }

// Synthetic rows carry conts but no conta, so kinds S and G need the selector for synthetic
// accounts. The condition it returns is later set as a filter on those rows and can only use
// columns they have.
QString TfrmListeBalanteContabile::accountSelectorOf(const QString& code) {
    const Kind k = kindOf(code);
    return k == Kind::S || k == Kind::G ? QStringLiteral("frmConts_select") : QStringLiteral("frmConta_select");
}

// True for the three synthetic holding codes and for the currency one. The other holding codes end
// one day earlier, see holdingEnd.
bool TfrmListeBalanteContabile::holdingEndsAtMonthEnd(const QString& code) {
    return code == QLatin1String("ListBalAValuta_Holdi") || code == QLatin1String("ListaBal_Holding") ||
           code == QLatin1String("ListaBal_Holding_cum") || code == QLatin1String("ListaBalGr_Holding");
}

// The list order is the print order. For "ListaBalA" with "engleza" it gives "Balanta_A" and then
// "BalantaAEngleza"; without a language the second page is "Balanta_A_Total". Only the exact word
// "engleza" changes pages; another language keeps the standard pages and translates just the
// account names in the rows.
QList<PageRun> TfrmListeBalanteContabile::pagesOf(const QString& code, const QString& language) {
    const bool english = language == QLatin1String("engleza");
    // The three flags say whether the page gets the posting remark, the name of the preparer and
    // the name of the director. The helper also fixes the project: a() leads to Rv_Balante_A and
    // s() to Rv_Balante_S.
    auto a = [](const char* page, bool e, bool i, bool d) { return PageRun{false, QLatin1String(page), e, i, d}; };
    auto s = [](const char* page, bool e, bool i, bool d) { return PageRun{true, QLatin1String(page), e, i, d}; };
    QList<PageRun> out;
    // the analytic balance: "Balanta_A" first, then the code's own page
    if (code == "ListaBalA" || code == "ListaBalA1" || code == "ListaBalASoldAnt" || code == "ListaBalARulajeAnt" ||
        code == "ListaBalALei")
        out << a("Balanta_A", code == "ListaBalALei", true, true);
    // The second page carries the remark here, so "Balanta_A" was added without it. Only for
    // "ListaBalALei", where "Balanta_A" is the single page, does that page show the remark itself.
    if (code == "ListaBalASoldAnt") out << a("Balanta_A_SolduriPrecedente", true, false, false);
    if (code == "ListaBalARulajeAnt") out << a("Balanta_A_RulajePrecedente", true, false, false);
    if (code == "ListaBalA") out << a(english ? "BalantaAEngleza" : "Balanta_A_Total", true, true, true);
    if (code == "ListaBalA1") out << a("Balanta_A_fara_recalc", true, true, true);
    // currency
    if (code == "ListBalAValuta" || code == "ListBalAValuta1" || code == "ListBalAValutaCS" ||
        code == "ListBalAValuta_TWLD" || code == "ListBalAValuta_TWLD1") {
        // In English the five codes share one page. Otherwise each has its own, and the last
        // branch is left for "ListBalAValuta_TWLD1".
        if (english) out << a("BalantaAValutaEngleza", true, true, true);
        else if (code == "ListBalAValuta") out << a("Balanta_A_Valuta_Total", false, true, true);
        else if (code == "ListBalAValutaCS") out << a("Balanta_A_Valuta_Total_1", true, true, true);
        else if (code == "ListBalAValuta_TWLD") out << a("Balanta_A_Valuta_TWLD", true, true, true);
        else if (code == "ListBalAValuta1") out << a("Balanta_A_Valuta1", true, true, true);
        else out << a("Balanta_A_Valuta_TWLD1", true, true, true);
    }
    if (code == "ListaBalValutaRulajeAnt") out << a("Balanta_A_Valuta_RulajePrecedente", false, false, false);
    if (code == "ListBalAValutaSpecial") out << a("Balanta_A_Valuta_Special", false, false, false);
    if (code == "ListBalAValutaObiective") out << a("Balanta_A_Valuta_Obiective", false, false, false);
    // synthetic
    if (code == "ListaBal") out << s(english ? "BalantaSEngleza" : "Balanta_S", true, true, true);
    if (code == "ListaBalSpecial") out << s("Balanta_SSpecial", false, false, false);
    if (code == "ListaBalGr") out << s("Balanta_S_G", false, false, false);
    if (code == "ListaBalClase") out << s("Balanta_S_Clase", false, true, true);
    if (code == "ListaBalGrSpecial") out << s("Balanta_S_GSpecial", false, false, false);
    // holding
    if (code == "ListaBalA_Holding") out << a("Balanta_A_Total_Holding", false, false, false);
    if (code == "ListaBalALei_Holding") out << a("Balanta_A_Holding", false, false, false);
    if (code == "ListaBalA_Holding_cum") out << a("Bal_A_Total_Holding_cum", false, false, false);
    if (code == "ListBalAValuta_Holdi") out << a("Balanta_A_Valuta_Total_Holdi", false, false, false);
    if (code == "ListaBal_Holding") out << s("Balanta_S_Holding", false, false, false);
    if (code == "ListaBal_Holding_cum") out << s("Bal_S_Holding_cum", true, true, true);
    if (code == "ListaBalGr_Holding") out << s("Balanta_S_G_Holding", false, true, true);
    return out;
}

// With a language the columns are listed one by one, because ".*" together with the translated
// name would deliver den_conta twice. Without one the whole view is taken.
QString TfrmListeBalanteContabile::textA(bool language) {
    const QString cols = language ? columnList(kVA, analyticColumns(false, false), QStringLiteral("den_conta"),
                                               QStringLiteral("conta_lang.den_conta_lang"))
                                  : kVA + QStringLiteral(".*");
    // The class is the first character of the account: 401 gives "4". data_list_curent must be
    // joined before the lateral part, which reads its date: with data_incep_bal on 1 March 2024 it
    // sums the balances stored on 29 February. The sum gives one row even when nothing is stored,
    // so the account stays, with null earlier balances.
    return QStringLiteral("select ") + cols + QStringLiteral(",cast(") + kVA +
           QStringLiteral(".conts as varchar(1)) as clasa,") + syntheticBalances(kVS) +
           QStringLiteral(",conta_sold.sold_db_recalc as sold_db_anterior,conta_sold.sold_cr_recalc as sold_cr_anterior,"
                          "conta_sold.sold_db_lei_recalc as sold_db_anterior_lei,"
                          "conta_sold.sold_cr_lei_recalc as sold_cr_anterior_lei,conts.den_conts,conts.clasa_conts from ") +
           kVA + QStringLiteral(" join data_list_curent on true ") + kSoldAnterior.arg(kVA) + QStringLiteral(" left join ") +
           kVS + QStringLiteral(" on ") + kVS +
           QStringLiteral(".conts=") + kVA + QStringLiteral(".conts left join conts on conts.conts=") + kVA +
           QStringLiteral(".conts") + (language ? languageJoin(kVA) : QString());
}

// Like textA with the currency columns, but without earlier balances and without clasa. It
// delivers clasa_conts from conts instead, and the order that printSql adds for this kind relies
// on that column.
QString TfrmListeBalanteContabile::textC(bool language) {
    const QString cols = language ? columnList(kVC, analyticColumns(true, false), QStringLiteral("den_conta"),
                                               QStringLiteral("conta_lang.den_conta_lang"))
                                  : kVC + QStringLiteral(".*");
    return QStringLiteral("select ") + cols + QLatin1Char(',') + syntheticBalances(kVS) +
           QStringLiteral(",conts.clasa_conts from ") + kVC + QStringLiteral(" left join conts on conts.conts=") + kVC +
           QStringLiteral(".conts left join ") + kVS + QStringLiteral(" on ") + kVS + QStringLiteral(".conts=") + kVC +
           QStringLiteral(".conts") + (language ? languageJoin(kVC) : QString());
}

QString TfrmListeBalanteContabile::textW(bool language) {
    const QString cols = language ? columnList(kVW, analyticColumns(true, true), QStringLiteral("den_conta"),
                                               QStringLiteral("conta_lang.den_conta_lang"))
                                  : kVW + QStringLiteral(".*");
    // The synthetic balances are matched by work point as well as by account. "is not distinct
    // from" treats two nulls as equal, so rows without a work point still find their synthetic
    // row, which "=" would miss.
    return QStringLiteral("select ") + cols + QLatin1Char(',') + syntheticBalances(kVSW) + QStringLiteral(" from ") + kVW +
           QStringLiteral(" left join ") + kVSW + QStringLiteral(" on ") + kVSW +
           QStringLiteral(".eu_punct_lucru is not distinct from ") + kVW + QStringLiteral(".eu_punct_lucru and ") + kVSW +
           QStringLiteral(".conts=") + kVW + QStringLiteral(".conts") + (language ? languageJoin(kVW) : QString());
}

QString TfrmListeBalanteContabile::textS(bool language) {
    // The leading characters of the account give the levels for grouping: 401 becomes class "4",
    // group "40" and subgroup "401".
    const QString head = QStringLiteral(
        "select cast(view_contab_bal_balanta_s.conts as varchar(1)) as clasa,cast(view_contab_bal_balanta_s.conts as "
        "varchar(2)) as grupa, cast(view_contab_bal_balanta_s.conts as varchar(3)) as subgrupa,clasa_conts,");
    if (!language)
        return head + QStringLiteral("view_contab_bal_balanta_s.* from view_contab_bal_balanta_s  left join conts on "
                                     "view_contab_bal_balanta_s.conts = conts.conts");
    QStringList cols{QStringLiteral("data_incep_bal"), QStringLiteral("data_sf_bal"), QStringLiteral("conts"),
                     QStringLiteral("den_conts")};
    cols << kLeiColumns;
    // The translated name of a synthetic account is taken from the conta_lang rows whose conta is
    // ".". The distinct in the subselect merges identical rows, which would otherwise repeat the
    // account in the balance.
    return head + columnList(kVS, cols, QStringLiteral("den_conts"), QStringLiteral("s.den_conta_lang")) +
           QStringLiteral(" from view_contab_bal_balanta_s left join (select distinct conts,lang,den_conta_lang from "
                          "conta_lang where conta='.') as s on view_contab_bal_balanta_s.conts=s.conts and :lang=s.lang "
                          " left join conts on view_contab_bal_balanta_s.conts = conts.conts");
}

// This text already ends with its order, so the default branch of printSql adds none for Kind::G.
QString TfrmListeBalanteContabile::textG(bool language) {
    return textS(language) + QStringLiteral(" order by view_contab_bal_balanta_s.conts");
}

// The text becomes a subselect so that conts means its single output column and not one of the
// several joined tables that have it. The pattern is used as typed: "7%" keeps the accounts
// starting with 7, while "401" keeps only 401. A wrapped text needs the parameter "filtru_cont".
QString TfrmListeBalanteContabile::wrapWithPattern(Kind kind, const QString& text) {
    if (kind == Kind::A || kind == Kind::C)
        return QStringLiteral("select * from ( ") + text + QStringLiteral(" ) as balanta where conts like :filtru_cont");
    return QStringLiteral("select * from ( ") + text + QStringLiteral(" ) as balanta where balanta.conts like :filtru_cont");
}

namespace {

// Empty for holding kinds; printSql and excelSql deal with those before they call it.
QString companyText(Kind kind, bool language) {
    switch (kind) {
    case Kind::A: return TfrmListeBalanteContabile::textA(language);
    case Kind::C: return TfrmListeBalanteContabile::textC(language);
    case Kind::W: return TfrmListeBalanteContabile::textW(language);
    case Kind::S: return TfrmListeBalanteContabile::textS(language);
    case Kind::G: return TfrmListeBalanteContabile::textG(language);
    default: return QString();
    }
}

QString holdingPrintText(const QString& code, Kind kind) {
    if (kind == Kind::HoldingA) {
        const QString blank = code == QLatin1String("ListBalAValuta_Holdi") ? QStringLiteral("  ") : QStringLiteral(" ");
        // The filter uses ilike and a parameter that okAction always completes with "%", so here
        // the typed text works as a prefix, unlike the pattern of the company balances.
        return kHoldingA + blank + QStringLiteral("where conts ilike :filtru_holding order by conts, conta, cod_cci, firma") +
               (code == QLatin1String("ListBalAValuta_Holdi") ? QString() : QStringLiteral(" "));
    }
    if (kind == Kind::HoldingS)
        return QStringLiteral("select *, cast(conts as varchar(1)) as clasa, cast(conts as varchar(2)) as grupa, "
                              "cast(conts as varchar(3)) as subgrupa from ") +
               kHoldingS + QStringLiteral(" where conts ilike :filtru_holding order by conts, firma ");
    // Kind::HoldingG ends here, with a text that has no filter parameter. The parts carry no
    // blanks at their ends, so the line break is what separates "subgrupa" from "from".
    return kHoldingSDesign.join(QLatin1Char('\n'));
}

}  // namespace

QString TfrmListeBalanteContabile::printSql(const QString& code, bool pattern, bool language) {
    const CodeRow* r = findCode(code);
    if (!r) return QString();
    if (isHolding(r->kind)) return holdingPrintText(code, r->kind);
    QString t = companyText(r->kind, language);
    // The wrapping has to come before the order is appended, so that the order belongs to the
    // outermost select. That select sees only the columns delivered by the inner text, which is
    // why each kind sorts by columns its own text provides.
    if (pattern) t = wrapWithPattern(r->kind, t);
    switch (r->kind) {
    case Kind::A: return t + QStringLiteral(" order by clasa, conts, conta");
    case Kind::C: return t + QStringLiteral(" order by clasa_conts, conts, conta");
    case Kind::W: return t + QStringLiteral(" order by eu_punct_lucru, conts, conta");
    case Kind::S: return t + QStringLiteral(" order by conts");
    default: return t;
    }
}

// Builds the export from the inside out: balance text, optional pattern, then the column list.
// "ListaBalA" with a pattern becomes kExcelA, then "select * from ( ... ) as balanta where conts
// like :filtru_cont", then ") as balanta_excel order by conts,conta". Codes marked Excel::Print
// export exactly the printed rows.
QString TfrmListeBalanteContabile::excelSql(const QString& code, bool pattern, bool language) {
    const CodeRow* r = findCode(code);
    if (!r) return QString();
    if (r->excel == Excel::Print) return printSql(code, pattern, language);
    if (r->excel == Excel::HoldingA) return kExcelHoldingA;
    QString t = companyText(r->kind, language);
    if (pattern) t = wrapWithPattern(r->kind, t);
    switch (r->excel) {
    case Excel::A: return kExcelA + t + QStringLiteral(") as balanta_excel order by conts,conta");
    case Excel::AAnt: return kExcelAAnt + t + QStringLiteral(") as balanta_excel order by conts,conta");
    case Excel::S: return kExcelS + t + QStringLiteral(" ) as balanta_s_excel order by conts");
    default: return QString();
    }
}

QDateTime TfrmListeBalanteContabile::holdingStart(const QDate& month) {
    return QDateTime(QDate(month.year(), month.month(), 1), QTime(0, 0));
}

QDateTime TfrmListeBalanteContabile::holdingEnd(const QString& code, const QDate& month) {
    // Going to the next month's first day and one day back finds the month's length by itself, 29
    // February 2024 included.
    const QDate last = QDate(month.year(), month.month(), 1).addMonths(1).addDays(-1);
    const QDateTime lastMoment(last, QTime(23, 59, 59, 999));
    // For March 2024 "ListaBal_Holding" ends on 31 March at 23:59:59.999 and "ListaBalA_Holding"
    // on 30 March at the same time.
    return holdingEndsAtMonthEnd(code) ? lastMoment : lastMoment.addDays(-1);
}

// Any day of the month gives the same row. For 17 March 2024 both start dates are 1 March and
// data_sf is 30 March. data_sf must stay filled, because postingCheck dereferences it.
kvo::PeriodRow TfrmListeBalanteContabile::periodFor(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    kvo::PeriodRow row;
    row.data_incep_bal = first;
    row.data_incep = first;
    // the last moment of the month minus one day, as a date: the day before the last day
    row.data_sf = first.addMonths(1).addDays(-2);
    return row;
}

// ---------------------------------------------------------------- showing

void TfrmListeBalanteContabile::showEvent(QShowEvent* event) {
    // The base handles the event first, then the controls are set for the current code. A database
    // error is turned into a message here, since an exception must not travel through Qt's event
    // handling.
    kvo::ReportParameterScreen::showEvent(event);
    try {
        configureForCode(kvo::currentReportCode());
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

// Brings the screen back to its starting state at each show, so that pattern, language and boxes
// of an earlier balance do not reach this one. The proposed month comes from data_co of the
// application's row; without that row an empty date is passed.
void TfrmListeBalanteContabile::configureForCode(const QString& code) {
    Edit1->clear();
    dsAplicatie.close();
    dsAplicatie.open();
    const QDate dataCo = dsAplicatie.isEmpty() ? QDate() : dsAplicatie.field(QStringLiteral("data_co")).asDate();
    dsAplicatie.close();
    setPeriod(dataCo, QDate());
    if (dseu.isActive()) dseu.refresh();
    else dseu.open();
    // Unticking emits toggled only if the box was ticked, so the language and its controls are
    // also reset directly below.
    CheckBox1->setChecked(false);
    lblLimba->hide();
    Button1->hide();
    balanceLanguage.clear();
    lblLimba->clear();
    chbxls->setVisible(true);
    // the work-point selector serves the per-work-point balance only
    const bool pePuncte = !dseu.isEmpty() && dseu.field(QStringLiteral("da_nu_balanta_pe_obiective")).asBool();
    chbPL->setVisible(pePuncte && kindOf(code) == Kind::W);
    chcont->setVisible(offersAccountSelection(code));
    dsraport_semnaturi.close();
    // Without a report context the name is empty. The dataset stays open for the pages; runPages
    // opens it again if it is closed by then.
    dsraport_semnaturi.setParam(QStringLiteral("denumire_raport"),
                                kvo::reportContext() ? kvo::reportContext()->reportClass() : QString());
    dsraport_semnaturi.open();
}

// Leaves the present language untouched when the list is missing, is cancelled or offers no picked
// row. The dynamic_cast is needed because the picker arrives as a plain QDialog.
void TfrmListeBalanteContabile::chooseLanguage() {
    QDialog* picker = kvo::masterdata::pickListScreen(QStringLiteral("frmLang"));
    if (!picker) return;
    if (picker->exec() != QDialog::Accepted) return;
    auto* source = dynamic_cast<kvo::masterdata::PickListSource*>(picker);
    if (!source) return;
    // The text picked here serves twice: as the value of "lang" in the queries and as the word
    // pagesOf compares with "engleza".
    balanceLanguage = kvo::masterdata::pickedText(source->pickedRow(), QStringLiteral("lang"));
    lblLimba->setText(balanceLanguage);
}

// ---------------------------------------------------------------- the run

QString TfrmListeBalanteContabile::signature(const QString& function) {
    // Closed first so that the new parameter takes effect when the query opens. The name comes
    // from the first row found, and a function without a row gives an empty name, which the page
    // prints as blank.
    dsfunctie_tipizat.close();
    dsfunctie_tipizat.setParam(QStringLiteral("pfunctie"), function);
    dsfunctie_tipizat.open();
    const QString name =
        dsfunctie_tipizat.isEmpty() ? QString() : dsfunctie_tipizat.field(QStringLiteral("nume_prenume")).asString();
    dsfunctie_tipizat.close();
    return name;
}

// Returns the remark for the balance pages, or an empty string when the check does not apply or
// finds nothing. It applies only if the company's cod_cci equals the one in the settings.
QString TfrmListeBalanteContabile::postingCheck(const QDate& first) {
    if (dseu.isActive()) dseu.refresh();
    else dseu.open();
    const QString cod = dseu.isEmpty() ? QString() : dseu.field(QStringLiteral("cod_cci")).asString();
    kvo::db::Query setting(&dmKvo->conKvo, kVerificareSql);
    setting.open();
    const QString enabled = setting.isEmpty() ? QString() : setting.field(QStringLiteral("cod_cci_verificare_contare")).asString();
    setting.close();
    // The empty code is excluded separately, otherwise a missing company code and a missing
    // setting would count as equal and start the check.
    if (cod.isEmpty() || cod != enabled) return QString();
    // Months before the working period are not checked: with a start of 1 March 2024, February is
    // skipped and March is examined. Without a valid start this limit does not apply.
    if (kvo::workingPeriodStart.isValid() && first < kvo::workingPeriodStart.date()) return QString();

    kvo::screens::showMessage(kPostingCheckMessage);
    TfrmContare_Doc* review = frmContare_Doc();
    const kvo::PeriodRow row = periodFor(first);
    QString erbal;
    // The period row is handed over together with the reading, so both questions are answered for
    // the month of this balance. The result leaves the callback through erbal, captured by
    // reference; with both findings the error remark comes first.
    dmKvo->periodGuard().writeAndRead(dmKvo->pgConn, row, [&] {
        if (review->postingErrorCount() > 0) erbal = kErbalErori;
        if (review->openUnprinted(first, *row.data_sf)) erbal += kErbalNelistate;
        review->dsnelistate.close();
    });
    return erbal;
}

QString TfrmListeBalanteContabile::confirmSelections(const QString& code) {
    // a selector confirmed in this run, from a box shown for this balance
    auto run = [](const QString& key) -> QString {
        // An unregistered selector counts as no selection. The condition left by the selector is
        // collected after it closes, and since the store was emptied before, a cancelled selector
        // yields an empty string and adds no term.
        if (!kvo::screens::isRegistered(key)) return QString();
        kvo::takeConditieSelectie();  // nothing of an earlier run
        kvo::screens::open(key);  // shown without the hourglass of the balance's OK
        return kvo::takeConditieSelectie();
    };
    QStringList terms;
    // isVisibleTo asks whether the box itself was hidden for this code, regardless of whether the
    // window is on screen at the moment.
    if (chcont->isVisibleTo(this) && chcont->isChecked()) {
        const QString c = run(accountSelectorOf(code));
        // The brackets keep an "or" inside one selection from mixing with the "and" between the
        // two: "a or b" and "c" become "(a or b) and (c)".
        if (!c.isEmpty()) terms << QStringLiteral("(") + c + QStringLiteral(")");
    }
    if (chbPL->isVisibleTo(this) && chbPL->isChecked()) {
        const QString c = run(QStringLiteral("frmEu_punct_lucru_select"));
        if (!c.isEmpty()) terms << QStringLiteral("(") + c + QStringLiteral(")");
    }
    return terms.join(QStringLiteral(" and "));
}

// Kinds A and C share one dataset, as do S and G, and the two synthetic holding kinds, because the
// report pages are tied to datasets by connection name. A shared dataset holds only the rows of
// the last text opened, so okAction sets the text anew for each run.
kvo::db::Query& TfrmListeBalanteContabile::datasetOf(Kind kind) {
    switch (kind) {
    case Kind::W: return dsView_contab_bal_balanta_a_prez_sold_com_int;
    case Kind::S:
    case Kind::G: return dsView_contab_bal_balanta_s;
    case Kind::HoldingA: return dsView_contab_bal_balanta_a_prez_sold_Holding;
    case Kind::HoldingS:
    case Kind::HoldingG: return dsView_contab_bal_balanta_s_Holding;
    default: return dsView_contab_bal_balanta_a_prez_sold;
    }
}

// Parameters of the previous run are dropped first, then only those present in the text are bound.
// The pattern and the language flag must therefore be the same ones the SQL text was built with.
void TfrmListeBalanteContabile::bindCompanyParams(kvo::db::Query& ds, const QString& pattern, bool language) {
    ds.params().clear();
    if (!pattern.isEmpty()) ds.setParam(QStringLiteral("filtru_cont"), pattern);
    if (language) ds.setParam(QStringLiteral("lang"), balanceLanguage);
}

void TfrmListeBalanteContabile::runPages(const QString& code) {
    // Normally open since the screen was shown; this covers the case where it is not.
    if (!dsraport_semnaturi.isActive()) {
        dsraport_semnaturi.setParam(QStringLiteral("denumire_raport"),
                                    kvo::reportContext() ? kvo::reportContext()->reportClass() : QString());
        dsraport_semnaturi.open();
    }
    // Every page gets every parameter from this run: the run's value where
    // the page shows it, empty otherwise (a remark or a name of an earlier
    // run never survives on a later page).
    for (const PageRun& p : pagesOf(code, balanceLanguage)) {
        // Expects the balance dataset to be open already, since the pages read it through the
        // connections set in the constructor.
        kvo::report::ReportProject& project = p.synthetic ? Rv_Balante_S : Rv_Balante_A;
        project.setParam(QStringLiteral("erbal"), p.erbal ? lastErbal : QString());
        project.setParam(QStringLiteral("Intocmit"), p.intocmit ? lastIntocmit : QString());
        project.setParam(QStringLiteral("DirectorEconomic"), p.director ? lastDirector : QString());
        project.executeReport(p.page);
    }
}

// Runs one balance from the screen's values. The order matters: signatures and remark are stored
// in members before runPages uses them, and the selections are confirmed before the period guard's
// step starts, so no selector is open during it.
void TfrmListeBalanteContabile::okAction() {
    const QString code = kvo::currentReportCode();
    const CodeRow* row = findCode(code);
    // The destructor closes the balance datasets on each way out, including the early returns and
    // an exception from a query. It runs after runPages, so the rows remain available while the
    // pages print.
    struct CloseAll {
        TfrmListeBalanteContabile* s;
        ~CloseAll() {
            for (kvo::db::Query* q :
                 {&s->dsView_contab_bal_balanta_a_prez_sold, &s->dsView_contab_bal_balanta_a_prez_sold_com_int,
                  &s->dsView_contab_bal_balanta_s, &s->dsView_contab_bal_balanta_a_prez_sold_Holding,
                  &s->dsView_contab_bal_balanta_s_Holding})
                q->close();
        }
    } closeAll{this};
    lastFilter.clear();

    const QDate day = cxDateEdit1->date();
    const QDate first(day.year(), day.month(), 1);

    // 1. signatures, 2. the posting check
    lastIntocmit = signature(QStringLiteral("Intocmit Balanta Contabila"));
    lastDirector = signature(QStringLiteral("Director Economic"));
    lastErbal = postingCheck(first);

    // 3. the balances of an earlier run are closed (CloseAll did it at its end)
    const QString filtru = Edit1->text();
    // A pattern of blanks alone counts as none. The trimming is only for this test; the text
    // itself is bound as typed.
    const bool pattern = !filtru.trimmed().isEmpty();
    const bool language = !balanceLanguage.isEmpty();

    // 5. the account pattern and the account selection exclude each other
    if (chcont->isVisibleTo(this) && chcont->isChecked() && pattern) {
        kvo::screens::showMessage(kFiltruSiSelectie);
        return;
    }
    // An unknown code stops here; from this point on the row can be used without a test.
    if (!row) return;

    // 6. the selections confirmed now
    const QString selection = isCompany(row->kind) ? confirmSelections(code) : QString();
    lastFilter = selection;

    kvo::db::Query& ds = datasetOf(row->kind);
    // sql and the dataset are chosen once here, and the same opening steps below serve print and
    // export.
    const bool excel = chbxls->isChecked() && row->excel != Excel::None;
    const QString sql = excel ? excelSql(code, pattern, language) : printSql(code, pattern, language);

    // opens the code's rows with its filter (within the caller's transaction)
    auto open = [&] {
        // The filter of the previous run is removed before the new text is set, because it may
        // name columns that this balance does not have.
        ds.close();
        ds.setFiltered(false);
        ds.setFilter(QString());
        ds.setSql(sql);
        if (isCompany(row->kind)) {
            bindCompanyParams(ds, pattern ? filtru : QString(), language);
        } else {
            ds.params().clear();
            ds.setParam(QStringLiteral("gl_schema"), kvo::databaseName);
            ds.setParam(QStringLiteral("data_incep"), dateTimeValue(holdingStart(first)));
            ds.setParam(QStringLiteral("data_sf"), dateTimeValue(holdingEnd(code, first)));
            // Bound only where the text names it, as the export text and the one of Kind::HoldingG
            // do not. An empty filter becomes "%" and keeps each account that is not null; "401"
            // becomes "401%" and also finds 4011.
            if (sql.contains(QLatin1String(":filtru_holding")))
                ds.setParam(QStringLiteral("filtru_holding"), filtru + QLatin1Char('%'));
        }
        if (!selection.isEmpty()) {
            ds.setFilter(selection);
            ds.setFiltered(true);
        }
        ds.open();
    };
    auto read = [&] {
        if (isCompany(row->kind)) {
            // The views are read in the same step that writes the period, so the rows belong to
            // the month chosen here. dsdata_list is reopened inside it as well, so the page shows
            // the period just written and not an earlier one.
            dmKvo->periodGuard().writeAndRead(dmKvo->conKvo, periodFor(first), [&] {
                dsdata_list.close();
                dsdata_list.open();
                if (dseu.isActive()) dseu.refresh();
                else dseu.open();
                open();
            });
        } else {
            // No period is written for a holding balance: its dates went into the parameters.
            if (dseu.isActive()) dseu.refresh();
            else dseu.open();
            open();
        }
    };

    if (excel) {
        kvo::ExcelExportOptions o;
        o.parent = this;
        o.waitLabel = lblExport;
        o.closeDataset = true;
        // The export gets the reading as a callback instead of an open dataset; returning true
        // lets it continue. Pages, signatures and remark play no part on this path.
        o.prepare = [&] {
            read();
            return true;
        };
        kvo::exportDatasetToExcel(ds, o);
        return;
    }
    // Reading must finish before the pages run, as they print what the dataset holds at that time.
    read();
    runPages(code);
}

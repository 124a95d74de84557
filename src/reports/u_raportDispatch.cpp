/*
 * Turns the report row chosen in the chooser into an ordered list of steps and carries them out:
 * screens to open, messages to show, pages to print. The OK action passes application, class and
 * code to dispatchSteps(), which decides from fixed code lists without touching screen or
 * database, and hands the result to runDispatch(). The Intrastat declaration has two ways out, a
 * printed one run as a step and an XML export with its own action. Both ask for the month through
 * the same dialog and go through periodGuard() to write that month before the data is read.
 */
#include "reports/u_raportDispatch.h"

#include "core/procedures/u_DatasetToXML.h"
#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_periodGuard.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_reportParameterScreen.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/quoting.h"
#include "platform/report/report_error.h"
#include "reports/u_frmRaport.h"

#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <exception>

namespace kvo::dispatch {

namespace {

// ---------------------------------------------------------------- code lists

// Block "Contabilitate" (first match wins).
const QStringList kTrialBalances{
    "ListaBalA", "ListaBalA1", "ListaBalASoldAnt", "ListaBalARulajeAnt", "ListaBalA_Holding",
    "ListaBalA_Holding_cum", "ListBalAValuta", "ListBalAValuta1", "ListBalAValuta_TWLD", "ListBalAValuta_TWLD1",
    "ListBalAValutaCS", "ListBalValuta", "ListaBalValutaRulajeAnt", "ListBalAValutaSpecial",
    "ListBalAValutaObiective", "ListBalAValuta_Holdi", "ListaBalALei", "ListaBalALei_Holding", "ListaBal",
    "ListaBal_Holding", "ListaBal_Holding_cum", "ListaBalClase", "ListaBalGr", "ListaBalGrSpecial",
    "ListaBalGr_Holding", "ListaBalSpecial"};
// These lists are compared with QStringList::contains, which is case-sensitive and exact, so "Fise
// Sah" needs its blank and capitals as written. The same text also stands in kStocMovementClasses,
// where it is compared with the report class instead of the code.
const QStringList kPeriodLedgers{
    "ListRegJn", "ListRegJnHold", "ListRegJn_Det", "FiseAnalitice", "FiseAnaliticeFSPg", "Fise Sah",
    "FiseSahCentralizate", "ContabLChVen", "ContabLChVenPer", "LBalChVenAnticipate", "ListaCheltuieliD",
    "ListaCheltuieliC", "DecontTurismC", "DecontTurismRegulaSpec", "ReportingVCCcAct", "DecontTurismVC",
    "DecontTurismTK", "ComisionEmitenti", "DecontTurismDet", "DecontTurismSup", "VerifDecontTurism",
    "VerifDecontCrono", "SoldChVen", "SoldChVenCentralizat", "NoteContabile", "ChVenTurismPer", "SoldChVenCont",
    "SoldDocAnticipateCont"};
const QStringList kGeneralLedger{
    "ListCM"};
const QStringList kSpecialAccounts{
    "ListBalSpec", "ListBalSpecMoneda", "ListFisaContSpec", "ListBalantaParteneri", "ListRegJnSpec",
    "RealizPSTC"};
const QStringList kExchangeDifferences{
    "LDifCurs"};
const QStringList kSalesJournal{
    "CLJurnVNrDoc11R2", "CLJurnV2007_Holding", "CLJurnVNrDoc11R2Loc", "CLJurnVData", "CLJurnVTVALaIncasare",
    "CLJurnVTurism", "CLJurnVConsignatie", "CLJurnVDataLoc", "CLJurnVClient", "CLJurnVMag11R10", "CLJurnVMag"};
const QStringList kReceivables{
    "CLCreanteBanci", "CLExtrConfirmSold", "CLExtrConfirmSoldC", "CLExtrConfirmSoldC_R", "CLFNeinc30CliC",
    "CLFNeinc30CliCS", "CLFNeinc30CliD", "CLFNeinc30DataEmD", "CLFNeinc30Orizontal", "CLFNeincCdCsCliD",
    "CLFNeincCliCCont", "CLFNeincCliCProd", "CLFNeincCliD", "CLFNeincCliDAvans", "CLFNeincCliDCont",
    "CLFNeincCliDProd", "CLFNeincCliDestComD", "CLFNeincCliPLD", "CLFNeincComCliD", "CLFNeincCsCliC",
    "CLFNeincCsCliD", "CLFNeincCsDataFactD", "CLFNeincCsGrFactCliC", "CLFNeincDestComD", "CLFNeincDestGrClComD",
    "CLFNeincFaraGar", "CLFNeincFaraGar30C", "CLFNeincFaraGar30D", "CLFNeincFaraGarLunD", "CLFNeincGar",
    "CLFNeincGarDestComD", "CLFNeincGestD", "CLFNeincGrCliCliC", "CLFNeincGrCliCliCAvans", "CLFNeincGrCliCliD",
    "CLFNeincGrFactC", "CLFNeincGrFactCliC", "CLFNeincGrFactCliD", "CLFNeincGrFactCliDScadente", "CLFNeincGrup",
    "CLFNeincJudLocCliC", "CLFNeincJudLocCliD", "CLFNeincLocD", "CLFNeincLunD", "CLFNeincNrZileScD",
    "CLFNeincScadente", "CLFNeincSupraincasD", "CLFNeincValCliC", "CLGarNeinc", "CLGarNeinc30CliC",
    "CLGarNeinc30CliD", "CLGarNeincTermenSc", "CLNotificareSold", "ExtrConfirmSold"};
const QStringList kCustomerLists{
    "Clienti", "ClientiContacte", "ClientiContacteKvo"};
// Opens the same screen as kIssuedSecond. The two are separate lines of tableB(), and that table
// yields every match, so a code entered in both lists would open frmList_Clienti_Emise twice.
const QStringList kIssuedFirst{
    "CLAvExpClientProdusD", "CLAvExpClientProdusC", "CLAvExpMagCost", "CLAvExpProdusClientC",
    "CLAvExpProdusClientD", "CLAvExpCritProdusC", "CLAvExpPctLucruCli", "CLAvExpPctLucruCliD", "CLAvExp",
    "AvFaraFacturare", "CLAvExpNefacturate", "Notificare Dobanda DC"};
// This code is also in kSales, and the Clienti block takes all matching lines. CLVanzCsC25R17
// therefore gives two steps, frmListClienti_FNeincV first and frmList_Clienti_Vinzari second.
const QStringList kByAgent{
    "CLVanzCsC25R17"};
const QStringList kDueWindow{
    "CLFNeincPerSc"};
const QStringList kMarkupCurrency{
    "CLAdaosGrProdusMon", "CLAdaosGrupeCMon"};
const QStringList kRestIncasatPrint{
    "CLFNeincCliEfecteC", "CLFNeincCliEfecteD"};
const QStringList kGarBlocate{
    "CLGarDeDeblocat"};
const QStringList kIssuedSecond{
    "CLFEmCliD11R11", "CLFEmContCliD11R12", "CLFEmDJMCDD7R2", "CLFEmGrcCliD7R7", "CLFEmGrfCliD7R8",
    "CLFEmGrfCliC", "CLFEmComandaGrcCR7", "CLFEmMAnLunaGrfR3", "CLFEmSubc", "CLFEmSubcC", "CLFEmCliC", "CLFEmIncas", "CLAdaosGestD",
    "CLAdaosProdusDDen", "CLAdaosProdusC", "CLAdaosGrCumPrC", "CLAdaosClientC", "CLAdaosGrProdusC",
    "CLAdaosGrPartGrProdC", "CLImpfAdComD28R9", "CLImpAdComGD28R10", "CLImpAdComC28R11", "CLSahMonContCliD7R3",
    "CLSahMonContC7R4", "CLSahMonContTVA", "CLSahContC7R5"};
const QStringList kSales{
    "CLVanzAdaosC28R12", "CLVanzCliC25R8", "CLVanzCliProdD25R9", "CLVanzCliProdD25R10", "CLVanzCsC25R17",
    "CLVanzCsCliC25R13", "CLVanzCsCliProd", "CLVanzCsCodD", "CLVanzCsGpD25R16", "CLVanzCsGrpC25R15",
    "CLVanzCsProdC25R12", "CLVanzCsProdD25R11", "CLVanzCsProdD25R14", "CLVanzFilatelice", "CLVanzFilateliceDet",
    "CLVanzFurnCodC30R3", "CLVanzFurnPretAC30R3", "CLVanzFurnProdC30R2", "CLVanzGrcC25R14", "CLVanzGrcCli24R12",
    "CLVanzGrpC25R7", "CLVanzJudLocCliC", "CLVanzPJMijTRCD24R8", "CLVanzProdC25R3", "CLVanzProdCliD",
    "CLVanzProdSubventii", "CLVanzProodGrcD25R1", "CLVanzRabat", "CLVanzRabatC", "CLVanzSubventii", "CLVanzTopCliC30R5",
    "CLVanzTopCsProC30R10", "CLVanzTopCsProCl", "CLVanzTopFurnAdC30R7", "CLVanzTopFurnC30R6",
    "CLVanzTopMagC30R8", "CLVanzTopProd30R9"};
// Shares its screen with kClientiSold. What differs is the setup, which shows or hides the start
// date, so moving a code between the two lists changes how the screen looks and not which one
// opens.
const QStringList kClientiBalance{
    "CLBalCCont31R7", "CLBalSocCont31R5", "CLBalDCont31R6", "CLBalCContGrup", "CLBalDContGrup", "CLBalDGrup",
    "CLBalCCli31R3", "CLBalD31R2", "CLBalCIncas", "CLBalSocCli31R4", "CLBalAvansD", "CLBalGrFactD",
    "CLBalGrFactC", "CLBalDContPL", "CLBalAvansCont", "CLBalAvansC"};
const QStringList kClientiSold{
    "CLSoldAvansC", "CLSoldAvansD"};
const QStringList kCollections{
    "CLIncasChitD", "CLIncasContZileD", "CLIncasModPlCliD", "CLIncasModPlC", "CLIncasDatEmCliD",
    "CLIncasGestCliD", "CLIncasCsZileIntCliD", "CLIncasGarDestCliD", "CLIncasGarCliD", "CLIncasGarModPlCliD",
    "CLIncasCliComD", "CLIncasComC", "CLIncasAntR", "CLIncasCliC", "CLIncasContCliC", "CLIncasContCliD",
    "CLIncasSubc", "CLIncasFaraSubc", "CLIncasCliD"};
const QStringList kPriceDeviations{
    "CLAbateriPreturi"};
const QStringList kSubscriptions{
    "rVanzariAbonamentePeAn_QN"};
const QStringList kPayables{
    "FZFNepl30DataEmD", "FZFNepl30FurnD", "FZFNepl30FurnC", "FZFNepl30FurnCS", "FZFNeplScadente",
    "FZFNepl30Orizontal", "FurnRestPlMScadFD2R4", "FZFNeplContFurnD", "FZFNeplContFurnC", "FZFNeplGrFactD",
    "FZFNeplGrFactC", "FZFNeplFurnComD", "FZFNeplValFurnC", "FZFNeplFurnGarD", "FZFNeplGarD",
    "FZFNeplFurnFaraGarD", "FZFNeplFurnD", "FZFNeplFurnDAvans", "FZFNeplFurnCAvans", "FZFNeplNrZileScD",
    "FZExtrConfirmSold", "FZExtrConfirmSoldC", "FZExtrConfirmSoldC_R", "FZFNeplLunD", "FurnF", "FurnKvo"};
const QStringList kSupplierPayments{
    "FZPlatiContZileD", "FZPlatiContFurnD", "FZPlatiContFurnC", "FZPlatiComFurnD", "FZPlatiFurnD",
    "FZPlatiContModPlC", "FZPlatiFurnCafC"};
const QStringList kPurchases{
    "FurnIntrCPD10R1", "FurnIntrFPD10R2", "FurnIntrCD10R3", "FurnIntrCC10R4", "FurnIntrComD", "FurnIntrComC",
    "FurnIntrZile", "FurnIntrDet", "FurnSahD10R5", "FurnSahGD10R5", "FurnSahContFC10R7", "FurnSahContC10R8",
    "AIC-LIC", "FurnFactPerC", "FurnFactPerD", "FurnFactPlati", "FurnTopCumpC", "FurnJurnCump_Holding",
    "FurnJurnalCumpConsignatie", "FurnJurnalCumpTVALaPlata", "CentralizatorJurnalCump", "FurnJurnalCump4R",
    "FurnJurnalCump4R1", "FurnJurnalCump4R1Loc"};
const QStringList kIntrastat{
    "DeclaratieIntrastat"};
const QStringList kFurnBalance{
    "FurnBalContFC6R3", "FurnBalContFD6R1", "FurnBalGrFactD", "FurnBalGrFactC", "FurnBalC6R5", "FurnBalFD6R2",
    "FurnBalFC6R4", "FurnBalSocR3", "FurnBal408D", "FurnBalContDPL", "FurnBalContCPL", "FurnBal408C",
    "FurnBalAvansD", "FurnBalAvansCont", "FurnBalAvansC"};
const QStringList kFurnSold{
    "FurnSoldAvansC", "FurnSoldAvansD"};
const QStringList kFurnLaData{
    "FurnRestLeasingC", "FurnSold408", "ContRestLeasingC"};
const QStringList kComF{
    "FurnCmdTr"};
// Same screen key as kRestPlPrint below, but a code here shows frmListRestPlEfecte, while a code
// there runs that screen's chooserPrint action without opening it from here.
const QStringList kRestPlEfecte{
    "FZFNeplFurnEfecteD"};
const QStringList kRestPlPrint{
    "FZFNeplFurnEfecteC"};
const QStringList kPostcalcul{
    "LPostPerD", "LPostPerC", "LPostPerDC", "LPostPerCC", "LPostPerCS", "LPostPerVQM", "LPostPerFecne",
    "LPostPerComSup", "LPostPerDSup", "LPostPerCSup", "LPostPerDS", "LPostContComD", "LPostContComC",
    "LPostComCont", "LPostComLocContD", "LPostComLocContC", "LPostContComLoc", "LPostChVObiectD", "LPostChVPLD",
    "LPostChVD", "LPostChVContD", "LPostChVContC", "LPostChVContDSup", "LPostChVContCSup", "LPostChVObiectC",
    "LPostChVLocComObD", "LPostChVLocComObC", "LPostChVPLC", "LPostChVC", "LPostD", "LPostDGrupe"};

// The debtor and creditor codes, whatever the application.
const QStringList kDebtorCodes{"LBalD",    "LBalDLoc",  "LSoldDeb",      "LBalDC",  "Ldecont", "LdecontZ",
                               "LdecontAC", "LdecontNumeAC", "LCheltD", "LCheltC", "LRulajDeb"};
// Report classes, not codes: the Stoc block tests them against reportClass and looks at the code
// afterwards.
const QStringList kStocMovementClasses{"I/E in perioada", "Balante Stocuri",    "Jurnale in perioada",
                                       "Fise Sah",        "FiseSahCentralizate", "Fise Magazie",
                                       "Consumuri de Materiale"};

// Shared by the Contabilitate, Furnizori and Stoc blocks for a row they have no line for. Clienti
// and Postcalcul use texts of their own.
const QString kInProgress = QStringLiteral("Functie in curs de elaborare....");

// Builds a Show step. Setup matters to runStep() for this kind alone; the other kinds ignore it.
Step show(const QString& key, Step::Setup setup = Step::Setup::None) {
    Step s;
    s.kind = Step::Kind::Show;
    s.key = key;
    s.setup = setup;
    return s;
}
Step message(const QString& text) {
    Step s;
    s.kind = Step::Kind::Message;
    s.text = text;
    return s;
}
Step chooserPrint(const QString& key) {
    Step s;
    s.kind = Step::Kind::ChooserPrint;
    s.key = key;
    return s;
}

// One line of a block: its codes and what it does.
struct Line {
    // Points at one of the lists above and does not own it. The list must live as long as the
    // program, since the tables keep these pointers in function-level statics; a pointer to a
    // local list would dangle.
    const QStringList* codes;
    Step step;
};

// Built on the first call and kept. Order counts here: dispatchSteps() stops at the first line
// that holds the code, so a code added to two lists goes to the upper one.
const QList<Line>& tableA() {
    static const QList<Line> t{
        {&kTrialBalances, show(QStringLiteral("frmListeBalanteContabile"))},
        {&kPeriodLedgers, show(QStringLiteral("frmListeContabilePer_nou"))},
        {&kGeneralLedger, show(QStringLiteral("frmListeContabileAn"))},
        {&kSpecialAccounts, show(QStringLiteral("frmListeContabileSpec"))},
        {&kExchangeDifferences, show(QStringLiteral("frmListeContabileLaData"))},
    };
    return t;
}

// Order is the order in which the screens open, because allMatches() takes each line that holds
// the code. A line inserted higher up changes the sequence for codes found in several lists.
const QList<Line>& tableB() {
    static const QList<Line> t{
        {&kSalesJournal, show(QStringLiteral("frmList_Jurnale_Vanzari"))},
        {&kReceivables, show(QStringLiteral("frmListClienti_FNeinc"))},
        {&kCustomerLists, show(QStringLiteral("frmListParteneri"), Step::Setup::Hourglass)},
        {&kIssuedFirst, show(QStringLiteral("frmList_Clienti_Emise"))},
        {&kByAgent, show(QStringLiteral("frmListClienti_FNeincV"))},
        {&kDueWindow, show(QStringLiteral("frmListClienti_FNeinc_PerScad"))},
        {&kMarkupCurrency, show(QStringLiteral("frmList_Clienti_Moneda_Raportare"))},
        {&kRestIncasatPrint, chooserPrint(QStringLiteral("frmListRestIncasatEfecte"))},
        {&kGarBlocate, show(QStringLiteral("frmGarBlocate"))},
        {&kIssuedSecond, show(QStringLiteral("frmList_Clienti_Emise"))},
        {&kSales, show(QStringLiteral("frmList_Clienti_Vinzari"))},
        {&kClientiBalance, show(QStringLiteral("frmList_Clienti_Balante"), Step::Setup::ClientiBalance)},
        {&kClientiSold, show(QStringLiteral("frmList_Clienti_Balante"), Step::Setup::ClientiSold)},
        {&kCollections, show(QStringLiteral("frmList_Clienti_Incasari"))},
        {&kPriceDeviations, show(QStringLiteral("frmListAbateri"))},
        {&kSubscriptions, show(QStringLiteral("frmListVanzariAbonamente"))},
    };
    return t;
}

const QList<Line>& tableC() {
    // The print step needs a kind that none of the helpers sets, so the table is built by a lambda
    // that runs once, when the static is initialised. Its key stays empty, as printIntrastat()
    // takes nothing from the step.
    static const QList<Line> t = [] {
        Step intrastat;
        intrastat.kind = Step::Kind::IntrastatPrint;
        return QList<Line>{
            {&kPayables, show(QStringLiteral("frmListeFurnizori_RestComFin"))},
            {&kSupplierPayments, show(QStringLiteral("frmListeFurnizori_PerFin"))},
            {&kPurchases, show(QStringLiteral("frmListeFurnizori_PerCom"))},
            {&kIntrastat, intrastat},
            {&kFurnBalance, show(QStringLiteral("frmListeFurnizori_Balante"), Step::Setup::FurnBalance)},
            {&kFurnSold, show(QStringLiteral("frmListeFurnizori_Balante"), Step::Setup::FurnSold)},
            {&kFurnLaData, show(QStringLiteral("frmListeFurnLaData"))},
            {&kComF, show(QStringLiteral("frmComF_select"))},
            {&kRestPlEfecte, show(QStringLiteral("frmListRestPlEfecte"))},
            {&kRestPlPrint, chooserPrint(QStringLiteral("frmListRestPlEfecte"))},
        };
    }();
    return t;
}

// Tells "no line at all" apart from a match, so that the caller can choose the message before
// allMatches() collects the steps.
bool inAnyLine(const QList<Line>& table, const QString& code) {
    for (const Line& l : table)
        if (l.codes->contains(code)) return true;
    return false;
}

// Every matching line, in table order.
void allMatches(const QList<Line>& table, const QString& code, QList<Step>& out) {
    for (const Line& l : table)
        if (l.codes->contains(code)) out << l.step;
}

// ---------------------------------------------------------------- running

// The hourglass of the dispatch, taken back at the end on every path (also
// when a step fails) and never over a screen it opens or a message it shows.
using DispatchCursor = kvo::screens::WaitCursor;

// The working folder belongs to the whole process, and what runs in between, a file dialog for
// instance, may change it. The folder is read when the object is created and set back when it goes
// out of scope, so it must be declared before the work it covers. An early return or an exception
// restores it as well.
struct KeepWorkingFolder {
    QString dir = QDir::currentPath();
    ~KeepWorkingFolder() { QDir::setCurrent(dir); }
};

// Looks the control up by object name among all descendants of the screen. A name that is absent,
// or that belongs to something other than a widget, is passed over silently, so renaming a control
// on a screen switches its setup off without an error.
void setVisible(QObject* screen, const char* name, bool visible) {
    if (auto* w = screen->findChild<QWidget*>(QLatin1String(name))) w->setVisible(visible);
}

// Needs a QLabel of that name; any other kind of control is left as it is.
void setCaption(QObject* screen, const char* name, const QString& text) {
    if (auto* l = screen->findChild<QLabel*>(QLatin1String(name))) l->setText(text);
}

// Runs before the screen is opened. The screen may be an instance left from an earlier opening, so
// paired setups must each state the full condition: after ClientiSold has hidden Label1 and
// DateTimePicker1, ClientiBalance has to show them again. A control added to one half of a pair
// belongs in the other half too.
void applySetup(QObject* screen, Step::Setup setup) {
    switch (setup) {
    case Step::Setup::None:
    // Nothing to set on the screen, since runDispatch() already holds the wait cursor when any
    // step starts.
    case Step::Setup::Hourglass: break;
    case Step::Setup::Debitori:
        for (const char* n : {"Label1", "Label2", "Label4", "lstdeb_cred", "Label3", "Edit1", "Edit2", "chbxls"})
            setVisible(screen, n, true);
        // Reset on each opening, so a value left on a reused screen does not carry over.
        screen->setProperty("debitoriDetailMode", false);
        break;
    case Step::Setup::ClientiBalance:
        setVisible(screen, "Label1", true);
        setVisible(screen, "DateTimePicker1", true);
        setCaption(screen, "Label2", QStringLiteral("DataSfirsitBalanta "));
        break;
    case Step::Setup::ClientiSold:
        setVisible(screen, "Label1", false);
        setVisible(screen, "DateTimePicker1", false);
        setCaption(screen, "Label2", QStringLiteral("Data Sold :"));
        break;
    case Step::Setup::FurnBalance:
        setVisible(screen, "Label1", true);
        setVisible(screen, "cxDateEdit1", true);
        setCaption(screen, "Label2", QStringLiteral("DataSfirsitBalanta"));
        break;
    case Step::Setup::FurnSold:
        setVisible(screen, "Label1", false);
        setVisible(screen, "cxDateEdit1", false);
        setCaption(screen, "Label2", QStringLiteral("Data Sold :"));
        break;
    }
}

// Used by both the printed declaration and the XML export, through askIntrastatMonth().
const QString kMonthDialog = QStringLiteral("frmDialogListaDeclaratieIntrastat");

// The month dialog, modal: the chosen month's first day, or an invalid date
// when it is not confirmed (or when no part of the program offers it).
QDate askIntrastatMonth() {
    if (!kvo::screens::isRegistered(kMonthDialog)) return QDate();
    auto* dialog = kvo::screens::instance<QDialog>(kMonthDialog);
    if (!dialog) return QDate();
    // Starts as rejected, and the inner block ends the cursor pause as soon as the dialog closes,
    // before the answer is looked at.
    int result = QDialog::Rejected;
    {
        kvo::screens::CursorPause pause;  // the operator picks the month
        result = dialog->exec();
    }
    if (result != QDialog::Accepted) return QDate();
    const auto* edit = dialog->findChild<QDateEdit*>(QStringLiteral("cxDateEdit1"));
    // A dialog without a date edit of this name counts as not confirmed, so callers have one test
    // to make, isValid().
    if (!edit) return QDate();
    const QDate d = edit->date();
    // The day picked does not matter: 17 March 2025 becomes 1 March 2025, the form monthRow()
    // relies on.
    return QDate(d.year(), d.month(), 1);
}

// Expects the first day of a month. The end is one month on and one day back, which takes care of
// month lengths and leap years: 2024-02-01 goes to 2024-03-01 and then to 2024-02-29. From another
// day the end would be wrong, as 2025-03-17 would give 2025-04-16.
kvo::PeriodRow monthRow(const QDate& first) {
    kvo::PeriodRow row;
    row.data_incep = first;
    row.data_sf = first.addMonths(1).addDays(-1);
    return row;
}

// Leaves before anything is written when no month was chosen. The month then travels twice, as the
// WHERE text handed to the report and as the row written by the period guard, and both come from
// the same date so that they agree. Errors are not caught here; they rise to runDispatch(), which
// shows them.
void printIntrastat() {
    const QDate first = askIntrastatMonth();
    if (!first.isValid()) return;
    const QString where = intrastatWhere(first);
    // the service reads data_list through its own connection: the month is
    // committed and held for the call
    QString result;
    dmKvo->periodGuard().writeForService(dmKvo->pgConn, monthRow(first), [&] {
        result = frmProcedures()->printRaportDoiParam(QString(), where, QStringLiteral("rDeclaratieIntrastat"),
                                                      QStringLiteral("rDeclaratieIntrastat"), QStringLiteral("Open"), 1);
    });
    // the shell could not open the declaration: say why, as the new launcher does
    if (!result.isEmpty()) kvo::screens::showMessage(result, kvo::screens::MessageKind::Warning);
}

// Does one step and lets exceptions through, which is how a failing step ends the loop in
// runDispatch(). An unregistered key is tested before instance() is called and makes the step do
// nothing, with no message.
void runStep(const Step& step) {
    switch (step.kind) {
    case Step::Kind::Message: kvo::screens::showMessage(step.text); return;
    case Step::Kind::Show: {
        if (!kvo::screens::isRegistered(step.key)) return;  // a screen of a later part
        QObject* screen = kvo::screens::instance(step.key);
        if (!screen) return;
        // The setup comes before open(), otherwise the screen would appear in the state of its
        // previous use and a modal one would be set up after it had closed.
        applySetup(screen, step.setup);
        // the dispatch's hourglass goes as the screen shows (Setup::Hourglass too)
        kvo::screens::open(step.key);
        return;
    }
    case Step::Kind::AssetList: {
        if (!kvo::screens::isRegistered(step.key)) return;
        // The typed lookup gives null when the screen is not a ReportParameterScreen. The dates
        // are then not preset, but the screen still opens.
        if (auto* screen = kvo::screens::instance<kvo::ReportParameterScreen>(step.key))
            screen->presetDefaultPeriod();
        kvo::screens::open(step.key);
        return;
    }
    case Step::Kind::ChooserPrint: {
        if (!kvo::screens::isRegistered(step.key)) return;
        // The screen is created here so that the action has its controls to work on, but it is not
        // opened. The action name is the key plus a suffix: frmListRestPlEfecte.chooserPrint for
        // the supplier line.
        if (QObject* screen = kvo::screens::instance(step.key))
            kvo::screens::runAction(step.key + QStringLiteral(".chooserPrint"), *screen);
        return;
    }
    case Step::Kind::IntrastatPrint: printIntrastat(); return;
    }
}

}  // namespace

// Leaves the setup out, so the balance and the sold variant both read "show
// frmList_Clienti_Balante". Compare steps with operator== when the setup matters.
QString Step::describe() const {
    switch (kind) {
    case Kind::Message: return QStringLiteral("message ") + text;
    case Kind::Show: return QStringLiteral("show ") + key;
    case Kind::AssetList: return QStringLiteral("asset list ") + key;
    case Kind::ChooserPrint: return QStringLiteral("print ") + key;
    case Kind::IntrastatPrint: return QStringLiteral("intrastat print");
    }
    // Reached only for a value outside the enum; the switch has no default, which lets a compiler
    // warn when a new kind is not handled.
    return QString();
}

// Pure decision with no side effects, so it can be tested without screens. The blocks are separate
// ifs, not an else chain, and one row can collect steps from more than one: Contabilitate with
// LBalD has no line in tableA(), gives the in-progress message, and then the debtor block adds
// frmBalanta_Debitori. An application not named here, with a code outside the debtor list, gives
// an empty list.
QList<Step> dispatchSteps(const QString& application, const QString& reportClass, const QString& code) {
    QList<Step> out;
    // 1. Contabilitate: the first matching line
    if (application == QLatin1String("Contabilitate")) {
        bool found = false;
        for (const Line& l : tableA()) {
            if (l.codes->contains(code)) {
                out << l.step;
                found = true;
                break;
            }
        }
        if (!found) out << message(kInProgress);
    }
    // 2. Clienti: every matching line
    if (application == QLatin1String("Clienti")) {
        // The two codes named here have no line in tableB(). They take this branch, add no step
        // and so keep the message from appearing.
        if (inAnyLine(tableB(), code) || code == QLatin1String("CLAdaosGrClient") || code == QLatin1String("LIncantR"))
            allMatches(tableB(), code, out);
        else
            out << message(QStringLiteral("Lista in curs de elaborare. Lista=") + code);
    }
    // 3. Furnizori: every matching line
    if (application == QLatin1String("Furnizori")) {
        // As in the Clienti block, the two codes named here match no line of tableC() and end with
        // neither step nor message.
        if (inAnyLine(tableC(), code) || code == QLatin1String("FurnComenziC") || code == QLatin1String("FurnComenziD"))
            allMatches(tableC(), code, out);
        else
            out << message(kInProgress);
    }
    // 4. the debtor and creditor balances, whatever the application
    if (kDebtorCodes.contains(code)) out << show(QStringLiteral("frmBalanta_Debitori"), Step::Setup::Debitori);
    // 5. Stoc, by class
    if (application == QLatin1String("Stoc")) {
        // The class decides first and the code then picks a variant within it. "Balante Stocuri"
        // with LBalMagPI_PA opens frmListStoc_Miscari_PI_PA, with another code
        // frmListStoc_Miscari; under "Stocuri Curente" the code plays no part.
        if (reportClass == QLatin1String("Stocuri Curente") || reportClass == QLatin1String("Inventare"))
            out << show(QStringLiteral("frmListStoc_StocCrt"));
        else if (kStocMovementClasses.contains(reportClass))
            out << show(code == QLatin1String("LBalMagPI_PA") ? QStringLiteral("frmListStoc_Miscari_PI_PA")
                                                               : QStringLiteral("frmListStoc_Miscari"));
        else if (reportClass == QLatin1String("Obiecte Inventar"))
            out << show(code == QLatin1String("LObMiscD") ? QStringLiteral("frmListMiscOb")
                                                           : QStringLiteral("frmListOb_Inventar"));
        else
            out << message(kInProgress);
    }
    // 6. Mijloace Fixe: every code opens the fixed-asset list screen
    if (application == QLatin1String("Mijloace Fixe")) {
        // Built by hand because AssetList makes runStep() preset the period before opening, which
        // a plain Show step would not do.
        Step s;
        s.kind = Step::Kind::AssetList;
        s.key = QStringLiteral("frmListe_Intr_TaVur");
        out << s;
    }
    // 7. Postcalcul
    if (application == QLatin1String("Postcalcul")) {
        if (kPostcalcul.contains(code)) out << show(QStringLiteral("frmList_postcalcul_per"));
        else out << message(QStringLiteral("In curs de elaborare!"));
    }
    return out;
}

// Both guards stand outside the try, so they are still in force while a handler shows its message
// and are released when the function ends. The loop is inside it, so the first exception drops the
// steps that follow. An empty list passes through without visible effect.
void runDispatch(const QList<Step>& steps) {
    KeepWorkingFolder folder;
    DispatchCursor cursor;
    try {
        for (const Step& s : steps) runStep(s);
    } catch (const kvo::db::DbError& e) {
        // Handlers are tried from the top, so the two error types that carry their own message()
        // keep their place ahead of the general one.
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const kvo::report::ReportError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
    }
}

// Takes any day of the month and works out both bounds itself: 2024-02-10 gives '2024-02-01' and
// '2024-02-29', both included by between. The date must be valid, which printIntrastat() checks
// first. The blanks at both ends keep the text apart from whatever it is joined to.
QString intrastatWhere(const QDate& d) {
    const QDate first(d.year(), d.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // ISO dates: the server reads them the same whatever its DateStyle
    return QStringLiteral("  where data_doc between ") +
           kvo::db::quoteLiteral(first.toString(QStringLiteral("yyyy-MM-dd"))) + QStringLiteral(" and ") +
           kvo::db::quoteLiteral(last.toString(QStringLiteral("yyyy-MM-dd"))) + QStringLiteral(" ");
}

// No column of data_list_curent is selected, yet the cross join makes the result depend on it:
// with no row there the declaration is empty, and with two rows each line would come out twice.
// The bounds are parameters, and the sort gives the XML a steady order.
QString declIntrastatSql() {
    return QStringLiteral(
        "select v.data_doc, v.tip_doc, v.nr_doc, v.partener, v.articol, v.cod_art, v.poz_tarifara, v.tara,"
        " v.tara_origine, v.transport, v.mod_transport, v.greutate_neta, v.cant, v.val_lei,"
        " v.val_cu_transport_lei, v.natura_tranzactie"
        " from view_declaratie_intrastat v cross join data_list_curent"
        " where v.data_doc between :data_incep and :data_sf"
        " order by v.data_doc, v.tip_doc, v.nr_doc, v.tara, v.poz_tarifara, v.articol");
}

// Asks for everything first, month and then file name, and returns quietly if either is cancelled,
// before the database is touched. A row with any other code does nothing.
void exportIntrastatXml(const QString& code, QWidget* parent) {
    if (code != QLatin1String("DeclaratieIntrastat")) return;
    KeepWorkingFolder folder;
    try {
        const QDate first = askIntrastatMonth();
        if (!first.isValid()) return;
        // The suggested path starts from the working folder, read here before the save dialog
        // opens and has a chance to change it.
        const QString preset =
            QDir(QDir::currentPath() + QStringLiteral("/DeclIntrastatFiles")).filePath(QStringLiteral("DeclaratieIntrastat.xml"));
        QString file = kvo::proc::saveFileName(parent, QString(), preset, QStringLiteral("xml (*.xml)"));
        if (file.isEmpty()) return;
        // Added only when the name has no suffix: "martie" becomes "martie.xml", while "decl.2025"
        // already counts as having one and stays as typed.
        if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xml");  // default extension
        // Created after both dialogs, so the hourglass covers just the query and the writing of
        // the file.
        DispatchCursor cursor;
        kvo::db::Query dsDeclIntrastat(&dmKvo->pgConn, declIntrastatSql());
        // The same row supplies the query parameters and the month written by the guard, so the
        // two cannot differ.
        const kvo::PeriodRow month = monthRow(first);
        dsDeclIntrastat.setParam(QStringLiteral("data_incep"), *month.data_incep);
        dsDeclIntrastat.setParam(QStringLiteral("data_sf"), *month.data_sf);
        // The query is opened inside the callback, after its parameters are set, so that it runs
        // under the month the guard writes. The dataset stays open beyond the guard because
        // DatasetToXML() still has to read it; close() comes after that.
        dmKvo->periodGuard().writeAndRead(dmKvo->pgConn, month, [&] { dsDeclIntrastat.open(); });
        DatasetToXML(&dsDeclIntrastat, file);
        dsDeclIntrastat.close();
        // Reached only if the query and the export raised nothing. It names the final path, with
        // the extension added above.
        kvo::screens::showMessage(QStringLiteral("Fisierul se gaseste in ") + file);
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
    }
}

}  // namespace kvo::dispatch

// The row is read when OK is pressed, not at registration, so the current choice counts. All three
// values are taken before the first step runs.
KVO_REGISTER_ACTION(TfrmRaport, "frmRaport.OK", [](TfrmRaport& chooser) {
    kvo::dispatch::runDispatch(kvo::dispatch::dispatchSteps(chooser.reportApplication(), chooser.reportClass(),
                                                            chooser.reportCode()));
});
// The chooser is handed over as parent for the save dialog. Errors are shown inside
// exportIntrastatXml(), which is why no handler stands here.
KVO_REGISTER_ACTION(TfrmRaport, "frmRaport.Intrastat",
                    [](TfrmRaport& chooser) { kvo::dispatch::exportIntrastatXml(chooser.reportCode(), &chooser); });

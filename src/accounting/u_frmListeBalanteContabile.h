#pragma once
// TfrmListeBalanteContabile: the trial balances (caption
// "frmListeBalanteContabile"), opened modally by the classic chooser for its
// trial-balance codes. One month (cxDateEdit1, "Luna Contabila "), an
// account pattern (Edit1, "Filtru Cont": an SQL LIKE pattern as typed),
// the account and work-point selectors, account names in a foreign
// language, and "Export Excel".
//
// The company balances read the views over data_list: the month is written
// through the data module's period guard (data_incep_bal = data_incep = its
// first day, data_sf = the day before its last day, as the suite sends a
// month's end) and the rows are read in the guard's transaction. The group
// ("holding") balances are server functions of the management database
// called with the database name and the two moments of the month; they
// write no period.
//
// Each code is one row of the code table in the .cpp: the text it runs
// (analytic A, currency C, work point W, synthetic S or G, or a holding
// text), its Excel text, the project and pages it prints and the
// parameters set before each page ("Intocmit", "DirectorEconomic",
// "erbal"). Values typed or picked by the operator (account pattern,
// language) reach the server as bound parameters.
//
// Selections: a selector box counts only when it is visible for the code and
// ticked; its selector (analytic, synthetic or work point, by the code) is
// shown and the condition it confirms in this run filters this balance,
// printed or exported; the account and the work-point conditions are
// joined with "and". Nothing selected before carries over.
//
// The posting check: for the company whose fiscal code config_kvo names
// (cod_cci_verificare_contare), from the open accounting month on, the
// posting lines of the month are counted with the posting review's error
// condition and its unprinted invoices are looked up; the finding goes
// into "erbal".
#include "core/data/u_periodGuard.h"
#include "core/screens/u_reportParameterScreen.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmListeBalanteContabile : public kvo::ReportParameterScreen {
    Q_OBJECT
public:
    explicit TfrmListeBalanteContabile(QWidget* parent = nullptr);
    ~TfrmListeBalanteContabile() override;

    // --- controls (besides the base's cxDateEdit1, chcont, chbxls, lblExport, OK, Cancel)
    QLabel* lblFiltru = nullptr;       // "Filtru Cont"
    QLineEdit* Edit1 = nullptr;        // account pattern
    QCheckBox* chbPL = nullptr;        // "Selectie Puncte de Lucru"
    QCheckBox* CheckBox1 = nullptr;    // "Da/Nu Limba straina"
    QPushButton* Button1 = nullptr;    // "...": the language list
    QLabel* lblLimba = nullptr;        // the chosen language

    // --- datasets
    kvo::db::Query dseu;                 // conKvo: company row
    kvo::db::Query dsdata_list;          // conKvo: the period row
    kvo::db::Query dsAplicatie;          // conKvo: the open accounting month
    kvo::db::Query dsfunctie_tipizat;    // conKvo: signature names
    kvo::db::Query dsraport_semnaturi;   // conKvo: signature block
    kvo::db::Query dsView_contab_bal_balanta_a_prez_sold;          // analytic
    kvo::db::Query dsView_contab_bal_balanta_a_prez_sold_com_int;  // per work point
    kvo::db::Query dsView_contab_bal_balanta_s;                    // synthetic
    kvo::db::Query dsView_contab_bal_balanta_a_prez_sold_Holding;  // conKvo_mgm
    kvo::db::Query dsView_contab_bal_balanta_s_Holding;            // conKvo_mgm

    kvo::report::ReportProject Rv_Balante_A;  // "rpt_kvo\ListeBalanteContabile.rav"
    kvo::report::ReportProject Rv_Balante_S;  // "rpt_kvo\Liste_Bal_Contab_Sintetic.rav"

    // The language of the account names ("" for Romanian).
    QString balanceLanguage;

    // --- what a code does (static, for the chooser's codes)
    enum class Kind { None, A, C, W, S, G, HoldingA, HoldingS, HoldingG };
    struct PageRun {
        bool synthetic = false;  // Rv_Balante_S, else Rv_Balante_A
        QString page;
        bool erbal = false, intocmit = false, director = false;
        bool operator==(const PageRun&) const = default;
    };
    static QStringList codes();
    static Kind kindOf(const QString& code);
    // The pages a code prints, in order, with the parameters set before each.
    static QList<PageRun> pagesOf(const QString& code, const QString& language);
    // Whether a code shows the account box (chcont).
    static bool offersAccountSelection(const QString& code);
    // The selector an account box of the code opens ("frmConta_select",
    // "frmConts_select").
    static QString accountSelectorOf(const QString& code);
    // Whether a code's holding period ends at the last moment of the month
    // (else that moment minus one day).
    static bool holdingEndsAtMonthEnd(const QString& code);

    // The base texts (with a language they bind :lang).
    static QString textA(bool language);
    static QString textC(bool language);
    static QString textW(bool language);
    static QString textS(bool language);
    static QString textG(bool language);
    // A company text wrapped by the account pattern (bound :filtru_cont).
    static QString wrapWithPattern(Kind kind, const QString& text);
    // The print and the Excel texts of a code (with the pattern and the
    // language as given).
    static QString printSql(const QString& code, bool pattern, bool language);
    static QString excelSql(const QString& code, bool pattern, bool language);

    // The moments sent to the holding functions for a month.
    static QDateTime holdingStart(const QDate& month);
    static QDateTime holdingEnd(const QString& code, const QDate& month);

    // The period written for a company balance of the month of `day`.
    static kvo::PeriodRow periodFor(const QDate& day);

    // Shows the languages list; on OK keeps its language.
    void chooseLanguage();
    // Configures the boxes for the chooser's code (done on every showing).
    void configureForCode(const QString& code);

    // The last run: the parameters as set and the filter applied.
    QString lastIntocmit, lastDirector, lastErbal, lastFilter;

protected:
    void showEvent(QShowEvent* event) override;
    void okAction() override;

private:
    QString signature(const QString& function);
    QString postingCheck(const QDate& first);
    QString confirmSelections(const QString& code);
    kvo::db::Query& datasetOf(Kind kind);
    void bindCompanyParams(kvo::db::Query& ds, const QString& pattern, bool language);
    void runPages(const QString& code);
};

TfrmListeBalanteContabile* frmListeBalanteContabile();

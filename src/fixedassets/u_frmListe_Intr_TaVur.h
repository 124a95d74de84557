#pragma once
// TfrmListe_Intr_TaVur: the fixed-asset list screen (caption
// "frmListe_TaVur"), opened modally by the classic chooser for every
// catalogue row of "Mijloace Fixe". It produces the 37 fixed-asset lists:
// entry and exit registers, depreciation lists, inventory and location
// lists, the asset sheet, account lists and the depreciation balances.
//
// Each code is one row of the code table in the .cpp: its dataset and
// query (with the WHERE fragments of the two selection lists), its report
// project and page, and whether it has an Excel path. OK (the
// ReportParameterScreen skeleton) writes data_incep and data_sf through the
// data module's period guard and reads the code's rows in the guard's
// transaction (committed once they are fetched), then prints the page or
// writes the workbook. "TaVurContInvD" with "Selectie Cont" shows the
// account selector frmConta_select over the fetched rows.
#include "core/screens/u_reportParameterScreen.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QString>
#include <QStringList>

class TfrmListe_Intr_TaVur : public kvo::ReportParameterScreen {
    Q_OBJECT
public:
    explicit TfrmListe_Intr_TaVur(QWidget* parent = nullptr);
    ~TfrmListe_Intr_TaVur() override;

    // --- datasets (conKvo)
    kvo::db::Query dsData_amo;            // the latest depreciation month
    kvo::db::Query dsData_list;           // the report-period row
    kvo::db::Query dsEu;                  // the company row
    kvo::db::Query dsView_TaVur_Amo;      // most codes
    kvo::db::Query dsView_TaVur_Amo_Bal;  // the balance codes (stored query)
    kvo::db::Query dsView_Tav_Curent;     // entry and exit registers
    kvo::db::Query dsValad;               // the asset sheet: the assets listed and their value additions
    kvo::db::Query dsTaVurInventar;       // the inventory list
    kvo::db::Query dsfiltru, dsfiltru2;   // values of lists 1 and 2

    // --- report projects
    kvo::report::ReportProject Rv_Intrari_Tavur;
    kvo::report::ReportProject Rv_Amortizari;
    kvo::report::ReportProject Rv_Iesiri_TaVur;
    kvo::report::ReportProject Rv_TaVur;
    kvo::report::ReportProject Rv_TaVur_Bal;

    // The columns lists 1 and 2 filter on (set when the screen is shown).
    QString filterColumn1;
    QString filterColumn2;

    // The 37 codes, in the catalogue's order.
    static QStringList codes();
    // The page a code prints and the project file it lies in (empty for an
    // unknown code).
    static QString pageOf(const QString& code);
    static QString projectFileOf(const QString& code);
    // Whether a code has an Excel path.
    static bool hasExcelPath(const QString& code);
    // The query a code runs with the fragments W1 and W2 (empty for an
    // unknown code and for the balance codes' stored query: see balanceSql()).
    static QString sqlOf(const QString& code, const QString& w1 = QStringLiteral(" true "),
                         const QString& w2 = QStringLiteral(" true "));
    static QString balanceSql();

    // The chooser's preset: the first and last day of the latest
    // depreciation month (the zero date when there is none).
    void presetDefaultPeriod() override;
    // Configures the lists and boxes for the chooser's current code (done
    // on every showing).
    void configureForCode(const QString& code);

    // The WHERE fragments of the two lists as they are selected now.
    QString w1() const;
    QString w2() const;

protected:
    void showEvent(QShowEvent* event) override;
    void okAction() override;

private:
    kvo::report::ReportProject& projectOf(const QString& code);
    void print(const QString& code, const QString& page);
    void closeReportDatasets();
};

TfrmListe_Intr_TaVur* frmListe_Intr_TaVur();

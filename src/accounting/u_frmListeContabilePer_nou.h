#pragma once
// TfrmListeContabilePer_nou: the period lists of the accounting, opened
// modally by the classic chooser for its ledger codes: the journal register
// (also over the group's companies), the accounting notes, the analytic and
// chess-board account sheets, the expense/revenue statement, the balances of
// deferred expenses and revenues (471/472) and of goods not invoiced
// (408/418), the expense lists of the post-calculation and the settlements,
// commissions and reports of the tourism business.
//
// Each code is one row of the code table in the .cpp: the period it writes
// into data_list, its dataset and query, whether it has an Excel path (and
// whether the export ends the run) and the pages it prints. OK (the
// ReportParameterScreen skeleton) writes the period through the data
// module's period guard and reads the code's rows in the guard's transaction,
// then prints or exports. Every run starts with the account filters of the
// last run switched off.
//
// The tourism codes restrict their rows to the orders selected in the order
// grid; the selected orders reach the query as bound parameters.
#include "core/screens/u_reportParameterScreen.h"
#include "core/data/u_periodGuard.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QLabel;

namespace kvo::grid {
class DbGrid;
}

class TfrmListeContabilePer_nou : public kvo::ReportParameterScreen {
    Q_OBJECT
public:
    explicit TfrmListeContabilePer_nou(QWidget* parent = nullptr);
    ~TfrmListeContabilePer_nou() override;

    // --- controls besides those of the base (Label1/cxDateEdit1 "Data Incep  ",
    // Label2/cxDateEdit2 "Data Sf   ", chbxls, chcont "Selectie cont", lblExport)
    QLabel* Label5 = nullptr;          // "Data Incep Ant "
    QDateEdit* cxDateEdit3 = nullptr;  // start of the previous period ("ContabLChVen")
    QLabel* Label6 = nullptr;          // "Data Sf Ant   "
    QDateEdit* cxDateEdit4 = nullptr;  // end of the previous period
    QLabel* lblComanda = nullptr;      // "Selectati comanda"
    kvo::grid::DbGrid* cxGrid1 = nullptr;  // the internal orders (multi-select, filter row)
    QCheckBox* ChbIntern = nullptr;    // "interne" ("DecontTurismVC")
    QCheckBox* chComInt = nullptr;     // "Selectie comanda" (not read)

    // --- datasets (conKvo unless stated)
    kvo::db::Query dsdata_list, dseu;
    kvo::db::Query dscom_int, dscom_int_sup;  // pgConn: the order grid
    kvo::db::Query dsView_contab_rulaj_per;   // "ListRegJn"
    kvo::db::Query dsRegJurnalHolding;        // conKvo_mgm: "ListRegJnHold"
    kvo::db::Query dsreg_jurnal;              // "ListRegJn_Det"
    kvo::db::Query dsdoc_contareper;          // "NoteContabile"
    kvo::db::Query dsview_contab_fisa_cont;   // analytic sheets
    kvo::db::Query dssah_incep, dssahrulaj;   // chess-board sheets
    kvo::db::Query dsview_contab_rulaj_reg_per;  // "Fise Sah"
    kvo::db::Query dsChVen;                   // expense/revenue statement
    kvo::db::Query dsSoldChVen;               // 471/472 and 408/418 balances
    kvo::db::Query dschelt, dschelt_sum;      // expense lists
    kvo::db::Query dscheltanticipate;         // "LBalChVenAnticipate"
    kvo::db::Query dsDecontTurism, dsDecontTurismVerif, dsDecontTurismSum, dsdecontTurismTK,
        dsDecontTurismRegulaSpec, dsChVenTurism, dsReportingVC, dsComisionEmitenti;

    // --- report projects
    kvo::report::ReportProject Rv_Registru_Jurnal;
    kvo::report::ReportProject Rv_NoteContabilePer;
    kvo::report::ReportProject Rv_Fise_Analitice;
    kvo::report::ReportProject Rv_Fisa_Sah;
    kvo::report::ReportProject Rv_DecontTurism;
    kvo::report::ReportProject Rv_ReportingTurism;

    // --- the code table (static: what a code does, for the tests)
    static QStringList codes();
    // Whether the code writes or exports: "no" codes print also with the box ticked.
    static bool hasExcelPath(const QString& code);
    // Whether the export step ends the run (the closing steps are skipped).
    static bool exportEndsRun(const QString& code);
    // The pages the plain run prints, in order, and the project file.
    static QStringList pagesOf(const QString& code);
    static QString projectFileOf(const QString& code);
    // The data_list columns a code writes for the four date editors.
    static kvo::PeriodRow periodOf(const QString& code, const QDate& d1, const QDate& d2, const QDate& d3 = QDate(),
                                   const QDate& d4 = QDate());
    // The query of a code with the list condition P (plain print; `excel`
    // for the analytic sheets' Excel text).
    static QString sqlOf(const QString& code, const QString& p = QStringLiteral("true"), bool excel = false);
    // The arguments of o_holding_reg_jurnal: the first day of the month of
    // the start and the last moment of the month of the end minus one day.
    static QDateTime holdingStart(const QDate& d1);
    static QDateTime holdingEnd(const QDate& d2);

    // The order condition of the tourism codes over the selected orders
    // (in selection order): " true" when none, otherwise
    // " (com_int=:com_int_1 or com_int=:com_int_2 )" with the values bound.
    struct OrderCondition {
        QString text;
        QList<QPair<QString, QString>> params;  // (name, order)
    };
    static OrderCondition orderCondition(const QString& column, const QStringList& orders);
    // The selected orders of the grid, in selection order.
    QStringList selectedOrders() const;

    // The show rules for a code (dates, visibilities, the order grid).
    // False when the screen must not open ("DecontTurismSup" without
    // superior orders: "Nu aveti declarate comenzi superioare!").
    bool formShow();

    // The commission query (pdata_incep, pdata_sf).
    static QString commissionSql();

    // Closing the screen closes the account sheets and the company row.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void okAction() override;

private:
    kvo::report::ReportProject* projectOf(const QString& code);
    kvo::db::Query* datasetOf(const QString& code);
    void closeDatasets();
    void filtersOff();
    void accountSheets(const QString& code);
    QString soldChVenWhere(const QString& code);
};

TfrmListeContabilePer_nou* frmListeContabilePer_nou();

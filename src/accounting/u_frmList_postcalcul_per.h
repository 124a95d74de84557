#pragma once
// TfrmList_postcalcul_per: the post-calculation reports, opened modeless by
// the classic chooser for its "Postcalcul" rows. The code of the chooser's
// current row decides, at show and at OK, what the screen offers and does:
//
//  - "LPostPerVQM": expenses, revenues and the overhead share by order
//    (view_postc_chelt_vqm), after a regeneration of the period;
//  - order level (ten codes): the sums of view_postc by order and expense
//    group, with the opening values from the history year;
//  - account and order summaries (eight codes): postcalcul_rulaj by account,
//    order, place or article;
//  - detailed lists (twelve codes): the lines of view_postc_rulaj_det by
//    object, work point, place or account, filtered by the second list.
//
// Every code outside the detailed lists regenerates postcalcul_rulaj for
// the period (the run screen's regeneration: the period written through the
// period guard, the table rebuilt and the report's rows read in one
// transaction) and checks it with view_postc_erori: errors show "Aveti
// erori  in rulaje postcalcul !" and print "-Postcalcul cu erori-" through
// the parameter "eroare". A code outside the four groups regenerates and
// prints nothing. The values of the three lists reach the queries as bound
// parameters. The detailed lists close the window after their report; the
// others leave it open for another run.
#include "core/screens/u_reportParameterScreen.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QDateEdit;
class QLabel;
class QListWidget;

class TfrmList_postcalcul_per : public kvo::ReportParameterScreen {
    Q_OBJECT
public:
    explicit TfrmList_postcalcul_per(QWidget* parent = nullptr);
    ~TfrmList_postcalcul_per() override;

    // --- controls besides those of the base (cxDateEdit1 "Data Inceput
    // Document", cxDateEdit2 "Data Sfarsit Document", lstFiltru the second
    // filter, LstFiltru2 the object list, chbxls "Export XLS")
    QLabel* Label6 = nullptr;              // "Istorie din anul"
    QDateEdit* DateTimePicker3 = nullptr;  // the history year ("yyyy")
    QListWidget* lstCom_Int = nullptr;     // the orders
    QListWidget* lstFiltruNrObiect = nullptr;  // = LstFiltru2
    QLabel* Label5 = nullptr;              // "Aveti erori  in rulaje postcalcul !"

    // --- datasets (conKvo)
    kvo::db::Query dsData_List, dseu, dsPerioada, dscom_int, dsfiltru, dsfiltruNrObiect, dsview_postc_erori,
        dsview_postc_c, dspostcalcul_rulaj, dsview_postc_rulaj_det, dspostc_vqm;
    kvo::report::ReportProject Rv_PostPer;  // "rpt_kvo\Rv_PostPer.rav"

    // --- the code table
    enum class Group { None, Vqm, Order, Summary, Detail };
    static Group groupOf(const QString& code);
    static QStringList codes();         // the 31 codes
    static QString pageOf(const QString& code);  // empty outside the groups
    // The report query of a code (order, summary, detailed and VQM codes)
    // with its conditions already in place.
    static QString sqlOf(const QString& code, const QString& orderCond = QStringLiteral(" true "),
                         const QString& filterCond = QStringLiteral(" true "),
                         const QString& objectCond = QStringLiteral("and true "));

    // A condition over the selected items with the values bound: the text
    // and the (name, value) pairs. order/filter: " true " or
    // "( a.<col>=:<p>1 or a.<col>=:<p>2 ) "; object: "and true " or
    // "and (  a.nr_obiect  =:<p>1 or a.nr_obiect  =:<p>2 ) ".
    struct Condition {
        QString text;
        QList<QPair<QString, QString>> params;
    };
    static Condition listCondition(const QString& column, const QString& prefix, const QStringList& items);
    static Condition objectCondition(const QStringList& items);

    // The columns the order list and the second filter filter on.
    QString orderColumn() const { return orderColumn_; }
    QString filterColumn() const { return filterColumn_; }

    // The show rules for the current code; refills the lists.
    void formShow();
    // Refills the order list for the end date.
    void fillOrders();
    // The default period of "Postcalcul" (data_co and its month's end).
    void applyDefaultPeriod(bool historyYear);

    // OK: the report of the current code (errors shown); closes the window
    // after a detailed list.
    void okClick();

protected:
    void showEvent(QShowEvent* event) override;
    void okAction() override;

private:
    void bindParams(kvo::db::Query& q, const QList<Condition>& conditions);
    void output(kvo::db::Query& ds, const QString& page);
    void closeAll();
    QString orderColumn_ = QStringLiteral("com_int");
    QString filterColumn_ = QStringLiteral("loc");
};

TfrmList_postcalcul_per* frmList_postcalcul_per();

#pragma once
// TfrmListeFurnizori_PerCom: the purchases of a period of commercial
// documents: entries by account, article, supplier or internal order,
// supplier ledger sheets, intra-community acquisitions, the top suppliers,
// the supplier invoices of the period, and the purchase VAT journals (by
// work point, by cost place, consignment, summary, VAT on payment with its
// summary, the group journal over the member companies). One ListCode row
// per code; see core/screens/u_listReportScreen.h for the run.
//
// Every run: the standard-rate caption "tvamare" (the rate in force at the
// start date, from cota_tva), the checks of the VAT-on-payment journals,
// the period written through the period guard, the work-point filter. The
// journals choose their view and page by the start date (before 2007 the
// old view; from 2008-05-01 the 2008 pages).
#include "core/screens/u_listReportScreen.h"

class QListWidget;

class TfrmListeFurnizori_PerCom : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListeFurnizori_PerCom(QWidget* parent = nullptr);

    QLabel* lblPunctLucru = nullptr;      // "Filtru Punct Lucru"
    QListWidget* lstPunct_lucru = nullptr;

    // " ( eu_punct_lucru='A' or eu_punct_lucru='B' )", " true" for none;
    // each name an escaped literal.
    static QString workPointFilter(const QStringList& names);
    // The filter of a list's selected work points.
    static QString selectedWorkPointFilter(const QListWidget* list);
    QString selectedWorkPointFilter() const { return selectedWorkPointFilter(lstPunct_lucru); }
    // A work-point list ("Filtru Punct Lucru", several with CTRL) and its label.
    static QListWidget* newWorkPointList(QWidget* parent, QLabel*& label);
    // Empties and refills a work-point list from the active work points
    // (ordered by name, or as the table returns them).
    static void refillWorkPoints(QListWidget* list, bool ordered);
    // "Cota de N%": the standard rate in force at `start` (cota_tva).
    static QString tvaMareCaption(const QDate& start);
    // The message that stops a VAT-on-payment journal (empty: it runs).
    static QString paymentJournalCheck(const QString& code, const QDate& start, const QDate& end);
    // The group journal's bounds: the first day of the start's month; the
    // last moment of the end's month minus one day.
    static QDateTime holdingStart(const QDate& start);
    static QDateTime holdingEnd(const QDate& end);
    // Sets a group journal's query on the management database: `sql` with
    // gl_schema (the company database) and the bounds above.
    static void prepareHolding(kvo::db::Query& ds, const QString& sql, const QDate& start, const QDate& end);

    bool stopped = false;  // the prologue refused this run

protected:
    QString runWhere(const kvo::lists::ListCode& row, const kvo::lists::ReportQuery& q,
                     const QString& code) const override;
    void beforeRun(const QString& code) override;
};

TfrmListeFurnizori_PerCom* frmListeFurnizori_PerCom();

#pragma once
// TfrmListeFurnizori_RestComFin: the payables list screen (supplier documents
// not, or not wholly, paid at a date): guarantee splits, posting accounts with
// their account lists, one row per open document, due-period bands, the
// balance confirmation letters with their printed-form variant, the supplier
// list and the supplier contact list. One ListCode row per code (26 codes);
// see core/screens/u_listReportScreen.h for the run.
#include "core/screens/u_listReportScreen.h"

class QListWidget;

class TfrmListeFurnizori_RestComFin : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListeFurnizori_RestComFin(QWidget* parent = nullptr);

    QLabel* lblConts = nullptr;
    QListWidget* lstconts = nullptr;  // "Filtru Conts": synthetic accounts of the supplier invoices
    QLabel* lblConta = nullptr;
    QListWidget* lstconta = nullptr;  // "Filtru Conta": analytic accounts

    // The account filter of the three account codes: " and (conts_doc=... or
    // ...) and (conta_doc=... or ...)", each account an escaped literal;
    // empty when nothing is selected.
    static QString accountFilter(const QStringList& conts, const QStringList& conta);
    // The filter of the lists' current selection (taken once per run).
    QString selectedAccountFilter() const;
    // "FZExtrConfirmSoldC_R": the opening balance at the end of the previous
    // year, the movements from the start of the chosen date's year to the
    // end of its month.
    static kvo::PeriodDates yearToMonthDates(const QDate& chosen, const QDate& today);
    // Refills the two account lists from the supplier invoices.
    void refillAccountLists();

protected:
    QString runWhere(const kvo::lists::ListCode& row, const kvo::lists::ReportQuery& q,
                     const QString& code) const override;
    void beforeRun(const QString& code) override;
};

TfrmListeFurnizori_RestComFin* frmListeFurnizori_RestComFin();

#pragma once
// TfrmListClienti_FNeinc: the receivables list screen (customer documents not,
// or not wholly, collected at a date): due-period bands, document lists,
// advances, accounts and guarantees, commission agents, producers, the balance
// letters and the receivables for banks. One ListCode row per code (54
// codes); see core/screens/u_listReportScreen.h for the run.
#include "core/screens/u_listReportScreen.h"

class TfrmListClienti_FNeinc : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListClienti_FNeinc(QWidget* parent = nullptr);

    // The SQL the notification letter runs (report or Excel).
    static QString notificareSelect(bool excel);
    // The producers' lists (parameters :pproducator, :pproducator1), one row
    // per invoice and article line or one per invoice, with its currency.
    static QString producerSelect(bool detailed);
    // CLExtrConfirmSoldC_R: the period of a chosen date (start of its year,
    // end of its month).
    static kvo::PeriodDates rulajeDates(const QDate& chosen, const QDate& today);
};

TfrmListClienti_FNeinc* frmListClienti_FNeinc();

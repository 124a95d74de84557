#pragma once
// TfrmListeContabileLaData: the foreign-currency remainders of customers and
// suppliers on the cash and settlement accounts at a month end, with their
// exchange difference between the month-end rate and the revaluation rate
// ("LDifCurs", page "LDifCurs" or the workbook).
#include "accounting/u_ledgerReportScreen.h"

class TfrmListeContabileLaData : public kvo::accounting::LedgerReportScreen {
    Q_OBJECT
public:
    explicit TfrmListeContabileLaData(QWidget* parent = nullptr);
    ~TfrmListeContabileLaData() override;

    kvo::db::Query dsview_doc_com_rest;
    kvo::report::ReportProject RvLDifCurs;

    // data_sf and data_sf_f: the last moment of the month of `d` minus one
    // day (a date column keeps the day before the month's last day).
    static kvo::PeriodRow periodOf(const QDate& d);
    static QString sql();

    void formShow() override;

protected:
    void okAction() override;
};

TfrmListeContabileLaData* frmListeContabileLaData();

#pragma once
// TfrmListeFurnLaData: three supplier lists at one date: the delivery notes
// still open on 408/418 (goods received, not invoiced yet) and the remaining
// amounts of the leasing contracts by supplier or by account. Each is printed
// or written to a workbook.
#include "core/screens/u_listReportScreen.h"

class TfrmListeFurnLaData : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListeFurnLaData(QWidget* parent = nullptr);
};

TfrmListeFurnLaData* frmListeFurnLaData();

#pragma once
// TfrmListParteneri: the customer master lists (no dates, no tick lists):
// customers with their default bank account, customers with contacts and
// work points, customers with contacts and their latest open contract.
#include "core/screens/u_listReportScreen.h"

class TfrmListParteneri : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListParteneri(QWidget* parent = nullptr);

    static const QString kPartenerSql;
    static const QString kContactSql;
    static const QString kContactKvoSql;
};

TfrmListParteneri* frmListParteneri();

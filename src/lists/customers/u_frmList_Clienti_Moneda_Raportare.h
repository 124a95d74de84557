#pragma once
// TfrmList_Clienti_Moneda_Raportare: the markup of the stock articles sold
// in a period, per article and group, in a reporting currency at the
// historical rates or at the rate of one imposed date. The currency and the
// date reach view_adaos through data_list (moneda_raportare, data_sf_bal;
// 1900-01-01 means the historical rates).
#include "core/screens/u_listReportScreen.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmList_Clienti_Moneda_Raportare : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmList_Clienti_Moneda_Raportare(QWidget* parent = nullptr);

    QLineEdit* DBEdit33 = nullptr;        // "Moneda de Raportare"
    QPushButton* SpeedButton5 = nullptr;  // "...": the currency list
    QRadioButton* rbIstoric = nullptr;    // " curs istoric"
    QRadioButton* rbImpus = nullptr;      // " curs impus la data"
    kvo::lists::DateBox* DateTimePicker3 = nullptr;  // the imposed rate date

    // The currency list; on OK its current currency goes into the edit.
    void speedButton5Click();
    // The rate date written and passed: the imposed one, or 1900-01-01 for
    // the historical rates.
    QDate rateDate() const;
    // "-la curs impus <date>" or "-la curs istoric".
    QString rateKindText() const;
};

TfrmList_Clienti_Moneda_Raportare* frmList_Clienti_Moneda_Raportare();

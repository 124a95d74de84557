#pragma once
// Currencies (TfrmMoneda) and the rate history of one currency (TfrmCurs).
//
// TfrmMoneda is the currency nomenclature and the pick list of currencies
// (callers copy `moneda`). Besides the grid it holds the date box
// "Data Curs" (today on every show, may be emptied; it reads the forms of
// kvo::dateFromTypedText, and says so when what is typed is not a date)
// and two buttons:
//  - "PreluareCursBNR" stores, in one statement, the central bank's rates of
//    that day (server function o_curs_bnr()) for every currency of the
//    table, retired ones included; a database refusal is shown as the
//    database's message, and a day without rates says so instead of the
//    success text;
//  - "Curs" opens the history of the current currency, modeless; pressed
//    again while the history is open it re-reads it for the new currency.
//    Opened from the currency list shown as a modal pick list, the history
//    belongs to that list (kvo::screens::showOwned) and takes input.
#include "masterdata/u_nomenclature.h"

class QLineEdit;
class QPushButton;

class TfrmMoneda : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmMoneda(QWidget* parent = nullptr);
    static const kvo::masterdata::NomenclatureDescriptor& descriptorData();

    QLineEdit* edDataCurs = nullptr;  // "dd.MM.yyyy", empty allowed
    QPushButton* btnPreluareCursBNR = nullptr;
    QPushButton* btnCurs = nullptr;

    static const QString kDateFormat;

public slots:
    void btnPreluareCursBNRClick();
    void btnCursClick();

    void refreshOnShow() override;
};

class TfrmCurs : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmCurs(QWidget* parent = nullptr);
    static const kvo::masterdata::NomenclatureDescriptor& descriptorData();

    // Sets the currency and shows the history (re-read even when it is
    // already on screen), owned by `opener` when that one is modal.
    void showFor(const QString& moneda, QWidget* opener = nullptr);
    QString moneda() const;
};

TfrmMoneda* frmMoneda();
TfrmCurs* frmCurs();

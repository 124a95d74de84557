#pragma once
// TfrmCalc_Amo ("Calcul Amortizare", menu node "Calcul Amortizari"): the
// monthly depreciation run and its cancellation.
//
// The screen shows the newest month of the calendar data_amo: "Ultimul
// Calcul al Amortizarii a fost facut pentru" <month>, "la" <when>, "de
// catre" <operator>, read again every time the screen becomes active and
// after each call.
//
// "Calcul amortizare pentru luna urmatoare" calls o_mf_calc_amo with the
// first day of the shown month and the operator: the server computes the
// month after it; its answer 1 means the calendar moved meanwhile ("Altcineva
// a lucrat la Amortizari intre timp..."). "Anularea ultimului Calcul de
// Amortizare" calls o_mf_calc_amo_anul with the shown month, which removes
// that month on the server. Neither asks for confirmation. With no calendar
// row shown nothing is sent: the screen says that depreciation is not
// initialised. The hourglass is restored on every path; a database error is
// shown with the server's message (after a failed run the shown month is
// not read again, after a cancellation it is).
#include "platform/db/query.h"

#include <QDate>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace Ui {
class TfrmCalc_Amo;
}

class TfrmCalc_Amo : public QWidget {
    Q_OBJECT
public:
    static const QString kMsgAltcineva;       // "Altcineva a lucrat la Amortizari intre timp..."
    static const QString kMsgNeinitializat;   // no calendar row: nothing is sent
    static const QString kHelpAddress;        // the screen's online help page

    explicit TfrmCalc_Amo(QWidget* parent = nullptr);
    ~TfrmCalc_Amo() override;

    // --- datasets (on the data module's pgConn)
    kvo::db::Query dsData_Amo;        // the newest calendar row
    kvo::db::Query dso_mf_calc_amo;   // the run
    kvo::db::Query dso_mf_calc_amo_anul;  // the cancellation

    // Reads the newest calendar row again and shows it.
    void readLastMonth();
    // The month shown (invalid when the calendar is empty).
    QDate shownMonth();

    // The buttons and the help label.
    void btnCalculClick();
    void btnAnulareClick();
    void lblHelpClick();

    QLabel* lblDataAmo() const;
    QLabel* lblDataTimpCrt() const;
    QLabel* lblEmitent() const;
    QPushButton* btnCalcul() const;
    QPushButton* btnAnulare() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readLastMonth(bool onActivation);
    void showLastMonth();

    QString lastActivationError_;
    Ui::TfrmCalc_Amo* ui_;
};

// The screen (registry key "frmCalc_Amo"), opened by the menu node
// "Calcul Amortizari".
TfrmCalc_Amo* frmCalc_Amo();

#pragma once
// TfrmInit_Amo: the depreciation calendar's first month (menu node
// "Initializare Amortizari").
//
// Each time the screen is shown it reads again the accounting module's row
// ('Contabilitate' of table aplicatie) and the calendar data_amo, and shows
// one of these states, from S = data_sold_initial, C = data_co,
// N = number of calendar rows and D = C - S in days:
//
//   S or C empty   "Contabilitatea trebuie initializata!" (teal) /
//                  "Mijloacele fixe nu pot fi initializate!"; button off
//   D = 1, N = 0   "Contabilitatea poate fi initializata!" (teal) /
//                  "Mijloacele fixe pot fi initializate! Apasati butonul!" (teal); button on
//   D = 1, N >= 1  "Contabilitatea poate fi initializata!" (teal) /
//                  "Mijloacele fixe au fost deja initializate!"; button off
//   D <> 1, N = 0  "Contabilitatea a fost initializata!" /
//                  "Mijloacele fixe pot fi initializate doar la luna in curs! Apasati butonul!" (teal);
//                  button on, date box editable
//   D <> 1, N = 1  "Contabilitatea a fost initializata!" /
//                  "Mijloacele fixe nu pot fi initializate!"; button off
//   D <> 1, N >= 2 "Contabilitatea a fost initializata!" /
//                  "Mijloacele fixe au fost deja initializate!"; button off
// With the button off the date box is read-only; in the state D = 1, N = 0
// it keeps what it was. A label once teal stays teal.
//
// "Initializeaza" records the first month: the first day of S's month when
// D = 1, else the first day of the month before C (the month of C - 1 day),
// whatever the date box shows; emitent = the operator, data_timp_crt = now.
// The row is inserted by one statement, under the calendar's lock, only
// while the calendar is empty, so two operators (or a second click after
// another operator's initialisation) never add a second row: when the
// calendar is no longer empty nothing is written and the state is shown
// again.
#include "platform/db/query.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmInit_Amo;
}

class TfrmInit_Amo : public QWidget {
    Q_OBJECT
public:
    // What the screen shows for S, C and N (see above).
    struct State {
        QString accountingText;
        bool accountingTeal = false;
        QString assetText;
        bool assetTeal = false;
        bool buttonEnabled = false;
        std::optional<bool> dateReadOnly;  // empty: left as it is
    };
    static State stateFor(const QDate& dataSoldInitial, const QDate& dataCo, int calendarRows);

    // The standard teal of the message labels.
    static const QColor kTeal;

    explicit TfrmInit_Amo(QWidget* parent = nullptr);
    ~TfrmInit_Amo() override;

    // --- datasets (on the data module's pgConn)
    kvo::db::Query dsAplicatie;  // the 'Contabilitate' row
    kvo::db::Query dsData_Amo;   // every calendar row, oldest first

    // Reads the two datasets again and shows the state.
    void showState();
    // "Initializeaza".
    void btnInitializeazaClick();

    // --- the controls
    QLabel* lblMesajContabilitate() const;
    QLabel* lblMesajMijloaceFixe() const;
    QLineEdit* edDataSoldInitial() const;
    QLineEdit* edDataCo() const;
    QLineEdit* edDataAmo() const;
    QPushButton* btnInitializeaza() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readDatasets();
    void applyState(const State& state);
    void showDataAmo();

    Ui::TfrmInit_Amo* ui_;
};

// The screen (registry key "frmInit_Amo"), opened by the menu node
// "Initializare Amortizari".
TfrmInit_Amo* frmInit_Amo();

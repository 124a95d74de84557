#pragma once
// TfrmContare_Doc: "Contare Documente", the review of the posting lines of
// one calendar month (view_contab_det): search, text filter, "Filtru
// Erori", default accounts, the customer's own posting adjustment, grid
// export and layouts, and the document posting editor (TfrmContare_modif).
//
// The trial balances create it (never shown) for their posting check and
// use postingErrorCount() and dsnelistate inside their period transaction.
//
// The search writes the period through the data module's period guard and
// reads the posting lines and the unprinted invoices in the guard's
// transaction; a failure of that step is shown (it is not swallowed). The
// default accounts run their two functions in one transaction.
//
// TfrmDepozit_bancar_curs_verif lists the (currency, date) pairs the bank
// deposits of the month need and the rate table lacks.
#include "platform/db/command.h"
#include "platform/db/query.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TAnimationThread;

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class TfrmContare_Doc;
}

class TfrmContare_Doc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmContare_Doc(QWidget* parent = nullptr);
    ~TfrmContare_Doc() override;

    // The error lines ("Filtru Erori"): no journal or any check failed. The
    // same text is an SQL condition and a grid filter.
    static const QString kErrorCondition;
    // The fiscal codes of the companies with their own posting adjustment
    // and the function each runs (installation data).
    struct CustomerFunction {
        QString codCci;
        QString function;
        bool fixedMessage;  // "S-a realizat contarea personalizata!" (else the result as text)
    };
    static const QList<CustomerFunction>& customerFunctions();
    // The function of a fiscal code (empty when none).
    static QString customerFunctionOf(const QString& codCci);

    // --- controls
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* Image1 = nullptr;  // search
    kvo::grid::DbGrid* cxGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* btnExportGrid = nullptr;
    QPushButton* btnDeschide = nullptr;
    QPushButton* btnImplicite = nullptr;
    QPushButton* btnLayout = nullptr;
    QPushButton* btnFiltruErori = nullptr;
    QPushButton* btnModificare = nullptr;
    QPushButton* btnPersonalizata = nullptr;
    QPushButton* Image2 = nullptr;  // print
    QLabel* lblHelp = nullptr;
    QLabel* lblExportString = nullptr;
    QLabel* Label5 = nullptr;
    QFrame* Panel1 = nullptr;

    // --- datasets and commands
    kvo::db::Query dsview_contab_det;      // pgConnGrid, read-only
    kvo::db::Command cmdcreare;            // pgConn; no text of its own (the period goes through the guard)
    kvo::db::Query dsnelistate;            // pgConn: issued invoices never printed
    kvo::db::Query dsdepozit_bancar_fond;  // pgConn
    kvo::db::Command PgStoredProc1;        // o_gen_genereaza_depozite_ist_dob
    kvo::db::Query PgStoredProc2;          // o_contab_notaIFN
    kvo::db::Query dso_kortab_cont_upd;    // pgConn

    static QString detailSql();

    // The error lines of the period now in data_list, counted on pgConn
    // (within the caller's transaction).
    qint64 postingErrorCount();
    // Reopens dsnelistate for the two dates; true when it has rows.
    // monthEnd: a month sent up to the day before its last day ends on its last day.
    bool openUnprinted(const QDate& from, const QDate& to, bool monthEnd = true);

    // --- actions
    // The search (Image1); false when refused or failed.
    bool search();
    void textFilter(const QString& text);
    void filtruErori();
    void atribuireConturiImplicite();
    void contarePersonalizata();
    void exportGrid();
    void deschide();
    void layoutGrid();
    void modificareDocument();
    void printGrid();

    // "Contare Personalizata" is shown only for a company of the table.
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmContare_Doc* ui;
    TAnimationThread* busy_ = nullptr;
};

TfrmContare_Doc* frmContare_Doc();

#pragma once
// TfrmImport_Tavur: the three asset imports ("Transferuri", "Intrari",
// "Iesiri"), modeless from the menu node "Importuri".
//
// Each button asks for a tab-delimited text file, loads its lines after the
// heading into the button's work table and calls the button's server
// function with the operator code, all in one transaction on dmKvo->pgConn.
// The work table is a temporary table of that connection (found first by
// its unqualified name), so two operators importing at once each import
// their own lines; a failure leaves nothing behind. The file layouts are in
// docs/imports.md.
//
// Messages: a database error "Nu s-a facut importul ! " + its text;
// transfers and entries "S-a facut importul" on a true result (a false one
// is silent); exits the function's mesaj when it is not null. A file
// without data lines: the loader's own message and no call.
#include <QString>
#include <QWidget>

class QPushButton;

namespace Ui {
class TfrmImport_Tavur;
}

class TfrmImport_Tavur : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Transferuri, Intrari, Iesiri };

    static inline const QString kMsgNuSaFacut = QStringLiteral("Nu s-a facut importul ! ");
    static inline const QString kMsgSaFacut = QStringLiteral("S-a facut importul");

    explicit TfrmImport_Tavur(QWidget* parent = nullptr);
    ~TfrmImport_Tavur() override;

    // The work table and the call of each kind.
    static QString workTable(Kind k);
    static QString functionSql(Kind k);

    // A button; false when nothing was imported (cancelled, no data, error
    // or a false result).
    bool importa(Kind k);

    QPushButton* btnTransferuri() const { return btnTransferuri_; }
    QPushButton* btnIntrari() const { return btnIntrari_; }
    QPushButton* btnIesiri() const { return btnIesiri_; }

private:
    Ui::TfrmImport_Tavur* ui_;
    QPushButton* btnTransferuri_ = nullptr;
    QPushButton* btnIntrari_ = nullptr;
    QPushButton* btnIesiri_ = nullptr;
};

TfrmImport_Tavur* frmImport_Tavur();

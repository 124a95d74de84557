#pragma once
// TfrmDeclIntrastat: the EU purchases of a month at the exchange rate of the
// goods-receipt date ("Detalii intrastat la curs NIR"), one row per receipt
// line taken in from a supplier of another member state, with the transport,
// outside services and discounts spread on it.
//
// Opened modeless from the Intrastat export screen, which copies its two
// dates in. "Cauta" widens the dates to the month of the start date, writes
// that month into data_list and reads the rows in the same transaction (the
// data module's period guard). "Export Grid" and "&Deschide" act as on the
// export screens; the screen's own "Detalii..." button stays hidden.
#include "platform/db/query.h"

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;

namespace Ui {
class TfrmDeclIntrastat;
}
namespace kvo::grid {
class DbGrid;
}

class TfrmDeclIntrastat : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDeclIntrastat(QWidget* parent = nullptr);
    ~TfrmDeclIntrastat() override;

    kvo::db::Query dsDeclaratieIntrastat;  // on pgConnGrid

    QDateEdit* cxDateEdit1 = nullptr;
    QDateEdit* cxDateEdit2 = nullptr;
    kvo::grid::DbGrid* grid() const;
    QLabel* lblExportString() const;

    // "Cauta"; false when nothing was read (the message is shown).
    bool cauta();
    void exportGrid();
    void deschide();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::TfrmDeclIntrastat* ui_;
};

TfrmDeclIntrastat* frmDeclIntrastat();

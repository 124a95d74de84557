#pragma once
// PartnerListScreen: the read-only list screens of one partner opened from
// the partner register (outstanding amounts, client ledger, products sold).
//
// A grid with footer and group sums, incremental search, column hiding and
// row selection; "E&xportGrid" (the grid export dialog, the written file
// shown beside "Ultimul fisier exportat:"), "&Deschide" (opens that file)
// and "Print" (the grid through the print dialog, titled with the form's
// name). The register calls showFor(partner): the screen's query is closed,
// its preparation statement (if any) runs for the partner on the same
// connection, and the query is opened again before the screen shows.
// Closing the screen leaves the query open.
//
// The members differ only by their descriptor (u_frmPartnerLists.cpp).
#include "platform/db/query.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

namespace Ui {
class PartnerListScreen;
}

namespace kvo::grid {
class DbGrid;
}

namespace kvo::masterdata {

struct PartnerListDescriptor {
    QString name{};             // class name: "TfrmRestIncPlCrt" (window title: without the T)
    QStringList sql{};          // the list query, in lines, with :ppartener
    QString prepareSql{};       // run for :ppartener before the list opens (empty: none)
    QStringList columns{};      // shown, in this order
    QStringList hidden{};       // in the grid but hidden (the operator may show them)
    QStringList sums{};         // footer and group sums
    QStringList decimals{};     // money columns shown with two decimals
    // The column naming each row's currency (empty: one currency). The sums
    // are then kept per currency: the grid groups by it (a group footer per
    // currency) and the footer under the grid holds one line per currency.
    QString currency{};
    QString formName() const { return name.mid(1); }
};

class PartnerListScreen : public QDialog {
    Q_OBJECT
public:
    explicit PartnerListScreen(const PartnerListDescriptor& descriptor, QWidget* parent = nullptr);
    ~PartnerListScreen() override;

    const PartnerListDescriptor& descriptor() const { return d_; }

    // The register's entry: (re)opens the list for the partner and shows
    // the screen modally.
    int showFor(const QString& partner);
    // The opening half of showFor.
    virtual void openFor(const QString& partner);
    // Closes and reopens the list with the same partner.
    void reopen();

    void exportGrid();
    void deschide();
    void print();
    // The printed report's title: the form's name.
    QString printTitle() const { return d_.formName(); }

    kvo::db::Query ds;
    kvo::grid::DbGrid* grid() const;
    QLabel* exportedFile() const;
    QPushButton* exportButton() const;
    QPushButton* openButton() const;
    QPushButton* printButton() const;
    // The footer's totals per currency ("EUR: val_mon 1.100,00 ..."), one
    // line each, in the order of the currencies; empty without `currency`.
    QLabel* totals() const { return totals_; }
    // Reads the footer's totals again from the rows the grid shows.
    void refreshTotals();

protected:
    // The area above the grid, for the members' own controls.
    QWidget* topPanel() const;

private:
    PartnerListDescriptor d_;
    Ui::PartnerListScreen* ui_;
    QString partner_{};
    QLabel* totals_ = nullptr;
};

}  // namespace kvo::masterdata

#pragma once
// TfrmGridStyle: named layouts of one grid, kept in table grid_style.
//
// Caller contract (the "Salvare/Restaurare Mod Prezentare Grid" button):
//   TfrmGridStyle::showFor(grid, "TaVur_Analiza1");   // modeless; created on first use
//
// The operator adds a row with the navigator and names it, then "Salveaza"
// stores the grid's layout (columns, order, widths, visibility, filters,
// sums) into that row: grid_style_bytea = the layout bytes (also written to
// the temporary file Documents/temp.ini), grid_style_string = " ",
// discontinued = false. "Restaureaza" applies the current row's layout, or
// says "Style invalid!" when the row holds none or one that cannot be read
// (the grid stays as it was). Rows belong to the operator who created them:
// another operator's row cannot be changed or deleted.
#include "platform/db/query.h"

#include <QDialog>
#include <QString>

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class TfrmGridStyle;
}

class TfrmGridStyle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGridStyle(QWidget* parent = nullptr);
    ~TfrmGridStyle() override;

    QString v_grid_name;                   // grid_name key of the calling grid
    kvo::grid::DbGrid* v_grid = nullptr;   // the grid whose layout is saved or restored

    kvo::db::Query ds_style;
    QString tempFileName;                  // Documents + "/temp.ini", set on show

    // Creates frmGridStyle when needed, hands it the grid and shows it modeless.
    static TfrmGridStyle* showFor(kvo::grid::DbGrid* grid, const QString& gridName);

    Ui::TfrmGridStyle* ui;

public slots:
    void btnSalveazaClick();
    void btnRestaureazaClick();
    void filtruChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool writeTempFile(const QByteArray& bytes, QByteArray* written);
    void storeLayout(const QByteArray& bytes);
};

// The single instance (created on first use).
TfrmGridStyle* frmGridStyle();

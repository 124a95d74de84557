#pragma once
// Tfrm_Export_Grid: writes a grid to a file in the format the operator picks
// (Excel, Html, Text, Xml, Csv), under a name chosen in a save dialog.
//
// Caller contract (the export button of the grid screens):
//   QString written = Tfrm_Export_Grid::run(grid);   // creates frm_Export_Grid on first use
//   if (!written.isEmpty()) lblExportString->setText(written);
// or by hand: set ExpGrid, exec(); on QDialog::Accepted read sFileName.
//
// The file name is worked out once: the chosen name plus "." + the format's
// extension unless it already ends with it; that name is written, reported
// in " Export reusit in " + name and left in sFileName. A failure shows
// " Eroare la export in <kind> " + the error's kind + " cu mesajul:  " + its
// text, keeps the dialog open and leaves no file behind.
#include <QDialog>
#include <QString>

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class Tfrm_Export_Grid;
}

class Tfrm_Export_Grid : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_Export_Grid(QWidget* parent = nullptr);
    ~Tfrm_Export_Grid() override;

    kvo::grid::DbGrid* ExpGrid = nullptr;  // set by the caller
    QString sFileName;                      // the file written (with its extension)

    // Shows the dialog modally for `grid`; the written file name on OK, else "".
    static QString run(kvo::grid::DbGrid* grid);

    Ui::Tfrm_Export_Grid* ui;

public slots:
    void btnExportaClick();
};

// The single instance (created on first use).
Tfrm_Export_Grid* frm_Export_Grid();

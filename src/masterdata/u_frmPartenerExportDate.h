#pragma once
// TfrmPartenerExportDate: every active partner with its bank accounts (one
// row per account; a partner without accounts once, with empty bank
// columns) written to a workbook. The save dialog is preset to the
// temporary folder + "ExportClientiBanca"; success shows " Export reusit in "
// + the workbook's name, a failure " Eroare la export in xlsx " + its kind +
// " cu mesajul:  " + its text, and nothing more is written.
#include "platform/db/query.h"

#include <QWidget>

class QPushButton;

namespace Ui {
class TfrmPartenerExportDate;
}

class TfrmPartenerExportDate : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPartenerExportDate(QWidget* parent = nullptr);
    ~TfrmPartenerExportDate() override;

    // The button; returns the workbook written ("" when cancelled or failed).
    QString exportDate();

    kvo::db::Query dsExport;
    QPushButton* btnExport = nullptr;

private:
    Ui::TfrmPartenerExportDate* ui_;
};

TfrmPartenerExportDate* frmPartenerExportDate();

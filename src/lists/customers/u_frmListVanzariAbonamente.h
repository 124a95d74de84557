#pragma once
// TfrmListVanzariAbonamente: the yearly subscription sales, rendered by the
// report service from one date (sent as all six dates of the period).
// Modeless; it closes after a run and stays open after an error.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kvo::lists {
class DateBox;
}

class TfrmListVanzariAbonamente : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListVanzariAbonamente(QWidget* parent = nullptr);

    QLabel* cxLabel1 = nullptr;
    kvo::lists::DateBox* cxDateEdit1 = nullptr;
    QPushButton* Ok = nullptr;

    void okClick();

protected:
    void showEvent(QShowEvent* event) override;
};

TfrmListVanzariAbonamente* frmListVanzariAbonamente();

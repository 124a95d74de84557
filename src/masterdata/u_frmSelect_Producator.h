#pragma once
// TfrmSelect_Producator: the producer pick list of the receivables screens.
// The distinct producers of the articles (read-only, on conKvo); the search
// box keeps, on every change and without a query, the producers whose name
// starts with the typed text in any case (empty: every producer). On "Ok"
// the caller reads `producator` of the list's current row (the list is the
// child dataset "dsproducator_select"; the value is also the property
// "producator").
#include "platform/db/query.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmSelect_Producator;
}

namespace kvo::grid {
class DbGrid;
}

class TfrmSelect_Producator : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelect_Producator(QWidget* parent = nullptr);
    ~TfrmSelect_Producator() override;

    kvo::db::Query dsproducator_select;

    // Opens the list when closed (what showing does).
    void openList();
    // The search box's filter.
    void applySearch(const QString& text);
    // The producer of the current row ("" when the list is empty).
    QString producator() const;

    QLineEdit* searchBox() const;
    kvo::grid::DbGrid* grid() const;
    QPushButton* okButton() const;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmSelect_Producator* ui_;
};

TfrmSelect_Producator* frmSelect_Producator();

#pragma once
// TfrmGarBlocate: the guarantees due for release, opened by the report
// chooser for "CLGarDeDeblocat". "La data" proposes the first day of the
// open accounting month on the first showing and the date chosen last time
// afterwards. "OK" writes data_sf and data_sf_f of data_list (today) through
// the data module's period guard, reads the guarantees kept in account that
// are due by the chosen date and not yet settled in the guard's transaction
// on conKvo, prints page "CLGarDeDeblocat" of "RvGarBlocate.rav" (report
// parameter "data_sf": the chosen date as "dd.MM.yyyy hh:mm:ss") and closes
// with OK.
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QDialog>

class QDateEdit;
namespace Ui {
class TfrmGarBlocate;
}
class QPushButton;

class TfrmGarBlocate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGarBlocate(QWidget* parent = nullptr);
    ~TfrmGarBlocate() override;

    // The date box as a first showing finds it.
    static QDate initialDate() { return QDate(1900, 1, 1); }
    // The proposal of a showing (what showing does to the box).
    void proposeDate();
    // "OK".
    void ok();

    QDateEdit* cxDateEdit1 = nullptr;  // "La data"
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    kvo::db::Query dsGarBlocate;
    kvo::db::Query dsEu;
    kvo::report::ReportProject RvGarBlocate;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmGarBlocate* ui_;
};

TfrmGarBlocate* frmGarBlocate();

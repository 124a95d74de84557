#pragma once
// TfrmDialogListaDeclaratieIntrastat: the month of the Intrastat declaration
// ("Raportare Intrastat"), asked modally by the classic chooser before it
// prints the declaration or writes its XML file.
//
// Shown, it proposes the last day of the previous month. "Ok" writes the
// chosen date's month into data_list (data_incep its first day, data_sf its
// last) through the data module's period guard and closes with the OK
// result only once the write has succeeded; a failed write shows its
// message and the dialog stays open. The caller reads cxDateEdit1.
#include <QDate>
#include <QDialog>

class QDateEdit;

namespace Ui {
class TfrmDialogListaDeclaratieIntrastat;
}

class TfrmDialogListaDeclaratieIntrastat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDialogListaDeclaratieIntrastat(QWidget* parent = nullptr);
    ~TfrmDialogListaDeclaratieIntrastat() override;

    QDateEdit* cxDateEdit1 = nullptr;

    // The proposal of the show: the day before the first of `today`'s month.
    void propose(const QDate& today = QDate::currentDate());
    // "Ok": true (and the dialog accepted) when the month was written.
    bool ok();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmDialogListaDeclaratieIntrastat* ui_;
};

TfrmDialogListaDeclaratieIntrastat* frmDialogListaDeclaratieIntrastat();

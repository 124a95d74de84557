#pragma once
// TfrmDepozit_bancar_curs_verif: the bank-deposit rate check of the posting
// review: the (currency, date) pairs the deposits of the month in data_list
// need and the rate table lacks.
#include "platform/db/query.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class TfrmDepozit_bancar_curs_verif;
}

class TfrmDepozit_bancar_curs_verif : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDepozit_bancar_curs_verif(QWidget* parent = nullptr);
    ~TfrmDepozit_bancar_curs_verif() override;

    kvo::db::Query dsCursLipsa;  // conKvo
    kvo::grid::DbGrid* grid = nullptr;

private:
    Ui::TfrmDepozit_bancar_curs_verif* ui;
};

TfrmDepozit_bancar_curs_verif* frmDepozit_bancar_curs_verif();


#pragma once
// TfrmIsoTara: the ISO country pick list of the partner card (iso_tara of
// the shared general database, read-only, by country name). "OK" closes
// with OK; the card copies cod_tara of the current row.
#include "masterdata/u_nomenclature.h"

#include "platform/db/query.h"

#include <QDialog>

class QPushButton;

namespace Ui {
class TfrmIsoTara;
}

namespace kvo::grid {
class DbGrid;
}

class TfrmIsoTara : public QDialog, public kvo::masterdata::PickListSource {
    Q_OBJECT
public:
    explicit TfrmIsoTara(QWidget* parent = nullptr);
    ~TfrmIsoTara() override;

    void openList();
    kvo::db::Query* pickedRow() override { return &dsIsoTara; }

    kvo::db::Query dsIsoTara;
    kvo::grid::DbGrid* grid() const;
    QPushButton* okButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmIsoTara* ui_;
};

TfrmIsoTara* frmIsoTara();

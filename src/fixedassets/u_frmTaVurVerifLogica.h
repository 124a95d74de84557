#pragma once
// TfrmTaVurVerifLogica ("Verificare Logica a Mijloacelor Fixe"): the result
// window of the consistency checks. A caption label, a read-only grid over
// one query on the data module's pgConn (its columns are whatever the
// current check selects) and an OK button that closes it. The runner
// (TfrmTaVurVerifLogica_ui) sets the query and the caption and shows it
// modally.
#include "platform/db/query.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class TfrmTaVurVerifLogica;
}

class TfrmTaVurVerifLogica : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTaVurVerifLogica(QWidget* parent = nullptr);
    ~TfrmTaVurVerifLogica() override;

    // The rows of the current check.
    kvo::db::Query dsVerificare;

    QLabel* lblTest() const;
    kvo::grid::DbGrid* grid() const;
    QPushButton* btnOK() const;

private:
    Ui::TfrmTaVurVerifLogica* ui_;
};

// The result window (registry key "frmTaVurVerifLogica"), created by the
// runner on first use.
TfrmTaVurVerifLogica* frmTaVurVerifLogica();

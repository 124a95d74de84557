#pragma once
// TfrmEntitatiPublice: the public entities the tax authority publishes
// (anaf_entitati_publice of the shared general database) matched to the
// partners by fiscal code, and the update of the partners' da_nu_bugetar.
//
// The list is read on the connection to the shared database (pgConKvoGen)
// and handed to the company database as one bound parameter, where it is
// joined to partener; no statement carries a server address or a
// password. Showing reads the list again: when the first entity has no
// publication date (or there is none) the list is closed and the heading
// says "Data publicare necompletata, contactati KVO."; otherwise it says
// "Entitati publice la data " + the date. The update sets da_nu_bugetar on
// the partners whose fiscal code is one of the entities' codes, reads the
// list again and says "Partenerii au fost actualizati.". The label
// "Lista entitatilor publice (ANAF)" opens the authority's page.
#include "platform/db/query.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace Ui {
class TfrmEntitatiPublice;
}

namespace kvo::grid {
class DbGrid;
}

class TfrmEntitatiPublice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEntitatiPublice(QWidget* parent = nullptr);
    ~TfrmEntitatiPublice() override;

    static const QString kPaginaAnaf;

    // What showing does.
    void refresh();
    // "Actualizare da_nu_bugetar in tabela partener".
    void actualizare();
    void openAnafPage();

    kvo::db::Query dsEntitati;
    QLabel* heading() const;
    QPushButton* updateButton() const;
    kvo::grid::DbGrid* grid() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString publishedEntities();  // the shared list as a JSON array of {cif, data_publicare}
    Ui::TfrmEntitatiPublice* ui_;
};

TfrmEntitatiPublice* frmEntitatiPublice();

#pragma once
// TfrmContare_modif: the document posting editor of the posting review.
#include "platform/db/query.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class TfrmContare_modif;
}

// The document posting editor: the header's accounts and cost dimensions,
// its lines and its posting rows, each with the pickers of its fields.
class TfrmContare_modif : public QDialog {
    Q_OBJECT
public:
    explicit TfrmContare_modif(QWidget* parent = nullptr);
    ~TfrmContare_modif() override;

    kvo::db::Query dsdoc;          // conKvo
    kvo::db::Query dsdoc_poz;      // conKvo
    kvo::db::Query dsDoc_contare;  // conKvo
    kvo::grid::DbGrid* gridDoc = nullptr;
    kvo::grid::DbGrid* gridPoz = nullptr;
    kvo::grid::DbGrid* gridContare = nullptr;

    // Sets the document key of the three datasets and requeries the open ones.
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    // Requeries (or opens) the three datasets.
    void reopen();
    // The "..." of a header field: the picker and the fields it fills
    // ("Cont_doc", "Cont_tva", "Cont_gar", "Cont_tva_gar", "Cont_coresp",
    // "Cont_av", "Comanda", "Loc", "GrChelt", "Activitate", "Tip_tva").
    bool pickHeader(const QString& button);
    static QStringList headerButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmContare_modif* ui;
};

TfrmContare_modif* frmContare_modif();

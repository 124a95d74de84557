#pragma once
// TfrmContare_modif: the document posting editor of the posting review: the
// header's accounts and cost dimensions in edit boxes (the key, partner,
// text, issuer and currency shown only) with the navigator, its lines and its
// posting rows in grids.
#include "platform/db/query.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;

namespace kvo::grid {
class DbGrid;
class DbNavigator;
}  // namespace kvo::grid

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
    kvo::grid::DbNavigator* navDoc = nullptr;  // the header's navigator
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
    // The edit box of a header field ("ed_<field>"), null when it has none.
    QLineEdit* box(const QString& field) const;

private:
    // The boxes show the current header row; an edited box puts the row
    // into edit and sets its field (nothing is posted until the operator posts).
    void showHeader();
    void boxEdited(const QString& field);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmContare_modif* ui;
    QHash<QString, QLineEdit*> boxes_;
    QHash<QString, QCheckBox*> checks_;
    bool showing_ = false;
};

TfrmContare_modif* frmContare_modif();

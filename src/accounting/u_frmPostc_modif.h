#pragma once
// TfrmPostc_modif: the order, place, expense/revenue group and cost-tracked
// object of one document's header, lines, posting rows and line details, as
// the post-calculation reads them. Opened modally by the run screen for the
// document of the clicked row. Every "..." runs its pick list (an order
// picked also writes the order's place); nothing is posted by a pick, the
// navigators post or cancel. Closing is refused with "Apasati Commit sau
// RollBack.." while any of the four datasets holds unsaved edits.
#include "core/screens/u_screens.h"
#include "platform/db/query.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QLineEdit;

namespace kvo::grid {
class DbGrid;
class DbNavigator;
}  // namespace kvo::grid

namespace Ui {
class TfrmPostc_modif;
}

class TfrmPostc_modif : public QDialog, public kvo::screens::CommitGuard {
    Q_OBJECT
public:
    explicit TfrmPostc_modif(QWidget* parent = nullptr);
    ~TfrmPostc_modif() override;

    kvo::db::Query dsdoc, dsdoc_poz, dsdoc_contare, dsdoc_poz_det_postc;  // pgConnGrid

    QLineEdit *DataDoc = nullptr, *TipDoc = nullptr, *NrDoc = nullptr, *Partener = nullptr, *Explicatie = nullptr;
    QLineEdit *ComInt = nullptr, *Loc = nullptr, *GrChelt = nullptr, *NrObiect = nullptr;
    kvo::grid::DbNavigator* navDoc = nullptr;
    kvo::grid::DbGrid *gridPoz = nullptr, *gridContare = nullptr, *gridDet = nullptr;

    // The document key (and the line of the details) of the clicked row.
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv);
    // The show: each dataset refreshed when open, opened otherwise.
    void reopen();

    // A pick into `target` (one of the four datasets) for one of the four
    // dimension fields; true when the picker's row was copied.
    bool pick(kvo::db::Query& target, const QString& field);

    bool closeQuery() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    Ui::TfrmPostc_modif* ui_;
    int scv_ = 0;
};

TfrmPostc_modif* frmPostc_modif();

#pragma once
// Tfrmpostc_modif_tavur: how one asset's depreciation is spread for the
// post-calculation. The asset's own cost place, expense group and internal
// order (the spread when it has no allocation rows) and its dated
// allocation rows (tav_postc, the rows the asset card shows on its
// "Postcalcul" tab).
//
// Opened modally by the post-calculation run screen for the asset of the
// clicked row: setAsset() binds nr_inv, the show reopens the asset and then
// its rows. The header's three "..." buttons and the grid's three lookup
// columns run the pick lists (only an OK copies, nothing is posted); the
// asset row is saved with its navigator, the allocation rows as the grid
// leaves them. Closing is refused with "Apasati Commit sau RollBack.."
// while the asset or one of its rows holds unsaved edits.
#include "core/screens/u_screens.h"
#include "platform/db/query.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace kvo::grid {
class DbGrid;
class DbNavigator;
}  // namespace kvo::grid

namespace Ui {
class Tfrmpostc_modif_tavur;
}

class Tfrmpostc_modif_tavur : public QDialog, public kvo::screens::CommitGuard {
    Q_OBJECT
public:
    explicit Tfrmpostc_modif_tavur(QWidget* parent = nullptr);
    ~Tfrmpostc_modif_tavur() override;

    kvo::db::Query dstavur;      // the asset (pgConn, exact decimals)
    kvo::db::Query dstav_postc;  // its allocation rows, linked on nr_inv

    // --- controls
    QLineEdit* NrINV = nullptr;
    QLineEdit* DenTAV = nullptr;
    QLineEdit* ComINT = nullptr;
    QLineEdit* LocChelt = nullptr;
    QLineEdit* GrChelt = nullptr;
    QPushButton* btnComINT = nullptr;
    QPushButton* btnLocChelt = nullptr;
    QPushButton* btnGrChelt = nullptr;
    kvo::grid::DbNavigator* navTavur = nullptr;
    kvo::grid::DbGrid* cxGrid1 = nullptr;

    // Binds the asset number (given as text) of both queries.
    Q_INVOKABLE void setAsset(const QString& nrInv);
    // The show: both queries closed, the asset opened, then its rows.
    void reopen();

    // The header picks ("ComINT", "LocChelt", "GrChelt"): true when a value was copied.
    bool pickHeader(const QString& control);
    // The grid's picks on the current allocation row (loc, gr_chelt_ven_postc, com_int).
    bool pickRow(const QString& field);

    bool closeQuery() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    Ui::Tfrmpostc_modif_tavur* ui_;
};

Tfrmpostc_modif_tavur* frmpostc_modif_tavur();

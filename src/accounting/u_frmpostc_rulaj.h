#pragma once
// The monthly post-calculation run and its corrections:
//
//  - regeneratePostcalcul(): the one way postcalcul_rulaj is rebuilt. The
//    period is written through the data module's period guard and, in the
//    same transaction on the same connection, the table is locked against
//    other regenerations (readers go on reading the previous rows; another
//    regeneration in progress is waited for as long as the guard waits,
//    then PeriodBusyError), emptied
//    and filled from view_postc_rulaj_det with one set-based insert; the
//    caller's read runs last, still in that transaction, so every report
//    reads its own period and rows. A failure rolls everything back: the
//    previous rows and period stay, the error reaches the caller.
//  - Tfrmpostc_rulaj (modeless, always on top): a month picker, the
//    regeneration of the picked month under the busy bar, the rows of the
//    table with the two parts of nr_obiect, the error list, and a click on a
//    row opens the editor of its document or, for an asset's row, the
//    asset's cost-allocation editor. The post-calculation reports create it
//    only to use its two datasets.
// The document editor (TfrmPostc_modif) and the error list (TfrmPostc_erori)
// have their own units.
#include "core/data/u_periodGuard.h"
#include "core/screens/u_screens.h"
#include "platform/db/query.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>

class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;

namespace kvo::db {
class Connection;
}
namespace kvo::grid {
class DbGrid;
class DbNavigator;
}  // namespace kvo::grid

namespace kvo::accounting {

// data_incep and data_sf: the first and the last day of the month of `day`.
kvo::PeriodRow postcalculMonth(const QDate& day);

// Rebuilds postcalcul_rulaj for `period` (see above); `read` (optional)
// runs after the insert, before the commit.
void regeneratePostcalcul(kvo::db::Connection& conn, const kvo::PeriodRow& period,
                          const std::function<void()>& read = {});

}  // namespace kvo::accounting

namespace Ui {
class Tfrmpostc_rulaj;
}

class Tfrmpostc_rulaj : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmpostc_rulaj(QWidget* parent = nullptr);
    ~Tfrmpostc_rulaj() override;

    // --- datasets (pgConnGrid)
    kvo::db::Query dsdata_list;         // "select * from data_list_curent" (read; written through the period guard)
    kvo::db::Query dspostcalcul_rulaj;  // the table with nr_obiect_1 / nr_obiect_2

    // --- controls
    QDateEdit* DateTimePicker2 = nullptr;  // "Luna postcalcul"
    QPushButton* Image2 = nullptr;         // "cauta": regenerates the month
    kvo::grid::DbGrid* cxGrid1 = nullptr;
    QPushButton* btnErori = nullptr;       // "Erori postcalcul"
    QPushButton* btnPrint = nullptr;
    QPushButton* btnExportGrid = nullptr;
    QPushButton* btnDeschide = nullptr;
    QPushButton* btnGridStyle = nullptr;
    QLabel* lblFisier = nullptr;           // the last exported file ("----")
    QFrame* Panel2 = nullptr;              // the busy bar's panel

    // The regeneration of the picked month; false (with the error shown)
    // when it failed.
    bool regenerate();
    // "Erori postcalcul": false when the table is empty ("Postculul nu a fost generat!").
    bool showErrors();
    // The click on a row: the document editor, or the asset's editor when
    // the row carries nr_inv. Acts on the current row of dspostcalcul_rulaj.
    void openRowEditor();

    static QString rulajSql();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::Tfrmpostc_rulaj* ui_;
};

Tfrmpostc_rulaj* frmpostc_rulaj();

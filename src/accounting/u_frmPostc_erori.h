#pragma once
// TfrmPostc_erori: the lines of the last post-calculation regeneration that
// view_postc_erori finds at fault, read-only, with their sums; exported,
// opened and printed like the run screen's grid.
#include "platform/db/query.h"

#include <QWidget>

class QLabel;

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class TfrmPostc_erori;
}

class TfrmPostc_erori : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPostc_erori(QWidget* parent = nullptr);
    ~TfrmPostc_erori() override;

    kvo::db::Query dsview_postc_erori;  // pgConn, read-only
    kvo::grid::DbGrid* cxGrid1 = nullptr;
    QLabel* lblFisier = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::TfrmPostc_erori* ui_;
};

TfrmPostc_erori* frmPostc_erori();

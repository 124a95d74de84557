#pragma once
// TfrmListMiscOb: the movements of inventory objects between holders in a
// period (code "LObMiscD" of the chooser's "Obiecte Inventar" rows), by
// giver (first list) and receiver (second list); a page of
// "rpt_kvo\Rv_ListMiscOb.rav" or a workbook. Modeless; OK leaves it open,
// Cancel closes it. The period is written and the movements read in one
// transaction through the data module's period guard.
#include "core/screens/u_reportParameterScreen.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

class TfrmListMiscOb : public kvo::ReportParameterScreen {
    Q_OBJECT
public:
    explicit TfrmListMiscOb(QWidget* parent = nullptr);
    ~TfrmListMiscOb() override;

    kvo::db::Query dseu;
    kvo::db::Query dsMiscOb;
    kvo::db::Query dsdata_list;
    kvo::report::ReportProject RvMiscOb;

    QListWidget* lstCine_preda() const { return lstFiltru; }
    QListWidget* lstCine_primeste() const { return LstFiltru2; }

    // W of givers and receivers ("where true  " when nothing is selected).
    static QString whereFragment(const QStringList& givers, const QStringList& receivers);

    void accept() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void okAction() override;
};

TfrmListMiscOb* frmListMiscOb();

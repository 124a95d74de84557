#pragma once
// TfrmComF_select: the supplier-order listing by loading week, opened by the
// report chooser for "FurnCmdTr". A tick list of the loading weeks of the
// 'Cmd_F' documents (work table temp_comf_listare on conKvo, the session of
// the report query); "Accepta" keeps a tick still being edited, then prints
// page "Report1" of "RvListare_CmdF.rav" with the order lines of the ticked
// weeks or, with "Export Excel", writes them to a workbook ("Exportat in ").
// The work table is dropped (pg_temp only) before it is made and on every
// path out of "Accepta"; the cursor and the working folder come back on
// every path. The dialog closes with OK after "Accepta" in every case.
#include "masterdata/u_frmTickList.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

class QCheckBox;

class TfrmComF_select : public kvo::masterdata::TickListDialog {
    Q_OBJECT
public:
    explicit TfrmComF_select(QWidget* parent = nullptr);
    ~TfrmComF_select() override;

    // Builds the tick list of weeks (what showing does) and runs the modal loop.
    int exec() override;
    // "Accepta".
    void accepta();

    QCheckBox* chbxls = nullptr;  // "Export Excel"
    kvo::db::Query dsComF;        // the order lines of the ticked weeks
    kvo::db::Query dsEu;          // the own-company row of the header
    kvo::report::ReportProject RvListare_CmdF;

    static const kvo::TickListDescriptor& weeksDescriptor();

private:
    void dropWorkTable();
};

TfrmComF_select* frmComF_select();

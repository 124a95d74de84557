#pragma once
// TfrmList_Clienti_Vinzari: the sales of a period: sales lines by product,
// customer, group, county, transport and agent; philatelic and subsidised
// products; markup by agent, group and supplier; discounts; the top lists.
// One ListCode row per code (37 codes; pages on Rv_Clienti_Vinzari.rav, the
// top lists on Rv_Clienti_Top_Vanzari.rav).
//
// The run of a code: with "Export Excel" ticked and an Excel variant for the
// code, the variant's fixed query at the period of the edits (no tick
// lists) into the workbook; otherwise the builder and the page. The screen
// passes no "Rpt_filtrat" and sets "Versiunea" on both projects.
#include "core/screens/u_listReportScreen.h"

class TfrmList_Clienti_Vinzari : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmList_Clienti_Vinzari(QWidget* parent = nullptr);
};

TfrmList_Clienti_Vinzari* frmList_Clienti_Vinzari();

#pragma once
// TfrmList_Clienti_Incasari: the collections received from customers in a
// period of the collecting documents: per partner, group, account,
// warehouse, internal order, agent with the commission, payment mode, the
// guarantee lists, the receipts in number order, the collections made before
// the invoice and the payments and rests of subcontracting. One ListCode row
// per code (19 codes), pages named like the codes on
// Rv_Incasari_Clienti.rav; the export runs the same builder call as the page.
#include "core/screens/u_listReportScreen.h"

class TfrmList_Clienti_Incasari : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmList_Clienti_Incasari(QWidget* parent = nullptr);
};

TfrmList_Clienti_Incasari* frmList_Clienti_Incasari();

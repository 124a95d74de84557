#pragma once
// Stock balance of a period for the warehouses kept at partners' work points
// (modeless; stays open after OK): per partner, work point, warehouse and
// article at retail prices, with the partner tick list; the workbook holds
// the totals by stock account and warehouse.
#include "core/screens/u_listReportScreen.h"
#include "lists/suppliers_stock/u_stockLists.h"

#include <memory>

class TfrmListStoc_Miscari_PI_PA : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListStoc_Miscari_PI_PA(QWidget* parent = nullptr);
    ~TfrmListStoc_Miscari_PI_PA() override;

    // Hidden lists (nothing can be selected in them): their filter is
    // "where true  ".
    std::unique_ptr<kvo::lists::SelectionList> lstpartener, lstArticol;
    QString listFilter() const;
};

TfrmListStoc_Miscari_PI_PA* frmListStoc_Miscari_PI_PA();

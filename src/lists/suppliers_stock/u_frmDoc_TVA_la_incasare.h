#pragma once
// TfrmDoc_TVA_la_incasare: the sales journal's warning, for information:
// the internal customer invoices of the period that do not carry VAT on
// collection although the company applies it (leaving out invoices with a
// line treated 'TVAInclus' or 'SDD' and the self-invoicing, reverse-charge,
// VAT-included and not-taxable kinds), in a read-only grid. Closed with the
// window's own button.
#include <QDate>
#include <QDialog>

#include "platform/db/query.h"

namespace kvo::grid {
class DbGrid;
}

class TfrmDoc_TVA_la_incasare : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDoc_TVA_la_incasare(QWidget* parent = nullptr);
    ~TfrmDoc_TVA_la_incasare() override;  // the grid goes before its dataset

    kvo::db::Query dsdocTVA_la_incasare;  // on pgConn: parameters data_incep, data_sf
    kvo::grid::DbGrid* grid = nullptr;

    // Opens the list of the period; true when it has rows.
    bool openFor(const QDate& start, const QDate& end);
};

TfrmDoc_TVA_la_incasare* frmDoc_TVA_la_incasare();

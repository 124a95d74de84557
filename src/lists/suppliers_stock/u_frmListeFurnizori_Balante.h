#pragma once
// TfrmListeFurnizori_Balante: supplier balances over a period (per supplier,
// per posting account and supplier, per document group), the advances paid
// to suppliers and the balances of the notes not invoiced yet (408). The
// supplier twin of the customer balances: one ListCode row per code, every
// run through the builder (the workbooks too, so the tick lists restrict
// them), the workbook first when "Export Excel" is ticked.
//
// The base WHERE of a run comes from the catalogue row's class ("Balanta
// Furnizori": the supplier documents, "Avansuri": the supplier advances);
// "Selectie conturi" puts the base WHERE of the code's view in its place and
// adds the ticked accounts.
#include "core/screens/u_listReportScreen.h"

class TfrmListeFurnizori_Balante : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListeFurnizori_Balante(QWidget* parent = nullptr);

    // The base WHERE of a code under a catalogue class, before the account
    // selection.
    static QString baseWhere(const QString& reportClass, const QString& code);
};

TfrmListeFurnizori_Balante* frmListeFurnizori_Balante();

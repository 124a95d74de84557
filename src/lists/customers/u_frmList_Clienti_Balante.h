#pragma once
// TfrmList_Clienti_Balante: customer balances over a period (per customer,
// per posting account, per document group, per new partner name) and the
// advances received from customers. One ListCode row per code (18 codes),
// every one on the project Rv_Balante_Clienti.rav with the page named like
// the code; the run of a row is the balance run below (see
// core/screens/u_listReportScreen.h for the base).
//
// The balance run of a code:
//   - dates by the balance rule (data_sf = data_sf_f := start - 1, the period
//     start .. end); the two Sold codes take the first day of the end date's
//     month as their start;
//   - the base WHERE from the catalogue row's class and the code
//     (baseWhere()), then the account selection ("Selectie conturi",
//     TfrmContsConta_Select over temp_cont_listare) appended to it;
//   - build-then-branch codes: with "Export Excel" the code's export query
//     (no tick lists) under the period guard, else the builder and the page;
//     report-first codes: the builder, then the export of what it opened or
//     the page.
//
// The supplier twin reads the same views and reuses the helpers of the
// public static interface (the advance and lei SELECTs, the account
// selection with its creation statements).
#include "core/screens/u_listReportScreen.h"

class QPushButton;

class TfrmList_Clienti_Balante : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmList_Clienti_Balante(QWidget* parent = nullptr);

    QPushButton* cxButton1 = nullptr;  // "OK ListariNoi": the restriction display

    // The base WHERE of a code under a catalogue class ("Balanta clienti",
    // "Avansuri", ...).
    static QString baseWhere(const QString& reportClass, const QString& code);

    // The advance SELECTs over view_balanta_avans.
    enum class AdvanceSelect {
        LeiDetail1,             // detail, the balances at the document's rate
        LeiDetail2,             // detail, the closing balance in lei as kept
        PartnerTotals,          // per partner and account, with the movements
        PartnerTotalsLei,       // the same in lei
        PartnerTotalsNoMoves,   // per partner and account, balances only
        AccountTotals           // per account
    };
    static QString advanceSelect(AdvanceSelect kind);
    // "select (v.curs*v.sold_initial) as sold_initial, ... (v.curs*v.val_fin_initial) as
    // val_fin_initial" of a ledger view, then `tail`.
    static QString leiAmounts(const QString& view, const QString& tail);

    // The account selection: the tick list over the document accounts
    // (view_partener_bal_cont) or the advance accounts (view_balanta_avans)
    // of `side` ("Clienti"/"Furnizori", with its flag "urm_incasare" /
    // "urm_plata"). Returns the restriction to append (" and ((conts_doc,
    // conta_doc) in (select ... where da_nu_listare)) "), or an empty text
    // when the dialog was cancelled or nothing was ticked.
    enum class Accounts { None, Document, Advance };
    static QString documentAccountsSql(const QString& flag);
    static QString advanceAccountsSql(const QString& side);
    static QString selectAccounts(Accounts kind, const QString& side, const QString& flag);

    // The restriction display (cxButton1): for CLBalCCont31R7 the restriction
    // that the group, partner and account dialogs give, shown as
    // "vwhere=" + text; empty for every other code.
    QString restrictionDisplay();
};

TfrmList_Clienti_Balante* frmList_Clienti_Balante();

// The partner card's lookups at outside services, plugged into its action
// points: the VAT-payer request of "ANAF", the company-data lookup
// ("OpenApi") and the Ministry of Finance page ("M. FinanteVechi").
#include "core/procedures/u_frmProcedures.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmPartenerForma.h"
#include "webservices/u_VerifANAF.h"
#include "webservices/u_frmCuiOpenApi.h"

#include "platform/db/errors.h"

#include <QApplication>
#include <QCheckBox>

namespace {

using kvo::screens::WaitCursor;

// The lookup buttons stay disabled while a lookup waits.
struct ButtonsOff {
    explicit ButtonsOff(TfrmPartenerForma& c) : card(c) { card.setLookupButtonsEnabled(false); }
    ~ButtonsOff() { card.setLookupButtonsEnabled(true); }
    ButtonsOff(const ButtonsOff&) = delete;
    ButtonsOff& operator=(const ButtonsOff&) = delete;
    TfrmPartenerForma& card;
};

// The card's fiscal code, or a message and false when it is empty.
bool haveCode(TfrmPartenerForma& card) {
    const bool empty = !card.ds.isActive() || (card.ds.isEmpty() && card.ds.state() != kvo::db::DatasetState::Insert) ||
                       card.ds.field(QStringLiteral("cod_cci")).asString().trimmed().isEmpty();
    if (empty) kvo::screens::showMessage(TfrmPartenerForma::kMsgCompletatiCui);
    return !empty;
}

void openApiLookup(TfrmPartenerForma& card) {
    if (!haveCode(card)) return;
    const QString cui = card.splitFiscalCode();
    TfrmCuiOpenApi* dlg = frmCuiOpenApi();
    {
        WaitCursor wait;
        ButtonsOff off(card);
        dlg->CuiOpenAPI(cui, card.openApi);
    }
    CuiOpenApiResult& r = card.openApi;
    for (QString* s : {&r.raspunsAdresa, &r.raspunsLocalitate, &r.raspunsNume, &r.raspunsJudet}) *s = foldRomanian(*s);
    dlg->frm = QStringLiteral("frmPartenerForma");
    if (dlg->exec() == QDialog::Accepted) card.applyLookupChoice(dlg->choice(), false);
}

void mfinLookup(TfrmPartenerForma& card) {
    if (!haveCode(card)) return;
    const QString cui = card.splitFiscalCode();
    {
        WaitCursor wait;
        ButtonsOff off(card);
        frmProcedures()->CuiMfin(cui, card.mfin);
    }
    if (!card.mfin.errMsg.isEmpty()) {
        kvo::screens::showMessage(card.mfin.errMsg, kvo::screens::MessageKind::Error);
        return;
    }
    TfrmCuiMinisterulFinantelorPublice* dlg = frmCuiMinisterulFinantelorPublice();
    dlg->frm = QStringLiteral("frmPartenerForma");
    if (dlg->exec() == QDialog::Accepted) {
        dlg->cxCheckBox9PlatitoareTVA->setChecked(true);  // the VAT answer is always taken
        card.applyLookupChoice(dlg->choice(), true);
    }
}

}  // namespace

KVO_REGISTER_ACTION(TfrmPartenerForma, "frmPartenerForma.VerifANAF", [](TfrmPartenerForma& card) {
    ButtonsOff off(card);
    proc_VerifANAF(card.anafErrMsg, card.anafResponse, card.anafCui);
});
KVO_REGISTER_ACTION(TfrmPartenerForma, "frmPartenerForma.OpenApi", openApiLookup);
KVO_REGISTER_ACTION(TfrmPartenerForma, "frmPartenerForma.MFinanteVechi", mfinLookup);

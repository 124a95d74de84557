// What the partner register and the partner card open of the partner-side
// report screens (their action points).
#include "masterdata/u_frmCorectareDaNuPersoanaJuridica.h"
#include "masterdata/u_frmEntitatiPublice.h"
#include "masterdata/u_frmIsoTara.h"
#include "masterdata/u_frmPartenerExportDate.h"
#include "masterdata/u_frmPartener.h"
#include "masterdata/u_frmPartenerForma.h"
#include "masterdata/u_frmPartnerLists.h"
#include "masterdata/u_nomenclature.h"

#include "core/screens/u_screens.h"

namespace {

// Modeless, owned by the register (shown modally) so that it takes input.
void showModeless(QWidget* w, QWidget* opener) { kvo::screens::showOwned(w, opener); }

}  // namespace

// The partner is read when the action runs, not at registration, so the list follows the
// register's current row. The list is named by its form name, the descriptor's class name without
// the leading T.
KVO_REGISTER_ACTION(TfrmPartener, "frmPartener.RestDeIncasatCurent", [](TfrmPartener& r) {
    kvo::masterdata::showPartnerList(QStringLiteral("frmRestIncPlCrt"), r.currentPartner());
});
KVO_REGISTER_ACTION(TfrmPartener, "frmPartener.FisaClient", [](TfrmPartener& r) {
    kvo::masterdata::showPartnerList(QStringLiteral("frmFisaClientS"), r.currentPartner());
});
KVO_REGISTER_ACTION(TfrmPartener, "frmPartener.ProduseVandute", [](TfrmPartener& r) {
    kvo::masterdata::showPartnerList(QStringLiteral("frmProduseVandute"), r.currentPartner());
});
// No partner is handed over here; the register is passed only as the opener that will own the
// window.
KVO_REGISTER_ACTION(TfrmPartener, "frmPartener.CorectarePersoanaJuridica",
                    [](TfrmPartener& r) { showModeless(frmCorectareDaNuPersoanaJuridica(), &r); });
KVO_REGISTER_ACTION(TfrmPartener, "frmPartener.ExportDate",
                    [](TfrmPartener& r) { showModeless(frmPartenerExportDate(), &r); });

// The card is not used: the screen runs modally, its result is ignored and nothing is written back
// from here.
KVO_REGISTER_ACTION(TfrmPartenerForma, "frmPartenerForma.EntitatiPublice",
                    [](TfrmPartenerForma&) { frmEntitatiPublice()->exec(); });
// Passes the card's own dataset to the pick list, with the pair tying the country list's cod_tara
// to the card's adr_cod_iso_tara. Renaming either field means changing it here as well.
KVO_REGISTER_ACTION(TfrmPartenerForma, "frmPartenerForma.CodIsoTara", [](TfrmPartenerForma& card) {
    kvo::masterdata::runPickList(QStringLiteral("frmIsoTara"), card.ds,
                                 {{QStringLiteral("cod_tara"), QStringLiteral("adr_cod_iso_tara")}});
});

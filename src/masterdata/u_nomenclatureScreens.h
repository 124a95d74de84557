#pragma once
// The nomenclature screens of master data: one class per reference table,
// each a NomenclatureScreen driven by its descriptor (the table in
// u_nomenclatureScreens.cpp), each a registered modal screen reached through
// its accessor named like the class without the leading T (frmJudet() for
// TfrmJudet), created on first use and kept until the program ends.
//
// Every one of them is also a pick list under its accessor's name
// (runPickList("frmJudet", ...)).
//
// A further reference screen is a descriptor row in buildDescriptors(), its
// class here (KVO_NOMENCLATURE_CLASS, or a class of its own deriving from
// NomenclatureScreen when it overrides hooks) and one KVO_NOMENCLATURE_DEFINE
// line (constructor and registration) in the .cpp.
#include "masterdata/u_nomenclature.h"

#include <QList>

namespace kvo::masterdata {

// The descriptors of every screen, in the order of the screen table.
const QList<NomenclatureDescriptor>& nomenclatureDescriptors();
// The descriptor of one screen by class name (null when unknown).
const NomenclatureDescriptor* nomenclatureDescriptor(const QString& className);
// The screen of a class name (created on first use; null when unknown).
NomenclatureScreen* nomenclatureScreen(const QString& className);
// Deletes the screens created so far (tests, before the data module goes).
void destroyNomenclatureScreens();

}  // namespace kvo::masterdata

#define KVO_NOMENCLATURE_CLASS(Class)                                          \
    class Class : public kvo::masterdata::NomenclatureScreen {                 \
    public:                                                                    \
        explicit Class(QWidget* parent = nullptr);                             \
    };

KVO_NOMENCLATURE_CLASS(TfrmZona)
KVO_NOMENCLATURE_CLASS(TfrmJudet)
KVO_NOMENCLATURE_CLASS(TfrmLocalitate)
KVO_NOMENCLATURE_CLASS(TfrmStrada)
KVO_NOMENCLATURE_CLASS(Tfrmlocalitate_judet_tara)
KVO_NOMENCLATURE_CLASS(TfrmBanca_centrala)
KVO_NOMENCLATURE_CLASS(TfrmBanca)
KVO_NOMENCLATURE_CLASS(TfrmJurnal)
KVO_NOMENCLATURE_CLASS(TfrmTip_mag)
KVO_NOMENCLATURE_CLASS(TfrmMagazie)
KVO_NOMENCLATURE_CLASS(TfrmGr_Partener)
KVO_NOMENCLATURE_CLASS(TfrmGr_partener_sup)
KVO_NOMENCLATURE_CLASS(TfrmGr_Chelt_Ven_Postc)
KVO_NOMENCLATURE_CLASS(TfrmGr_Chelt_Ven_Postc_Sup)
KVO_NOMENCLATURE_CLASS(TfrmConta)
KVO_NOMENCLATURE_CLASS(TfrmActivitate)
KVO_NOMENCLATURE_CLASS(TfrmActivitate_sup)
KVO_NOMENCLATURE_CLASS(TfrmLoc)
KVO_NOMENCLATURE_CLASS(TfrmLoc_sup)
KVO_NOMENCLATURE_CLASS(TfrmLocm)
KVO_NOMENCLATURE_CLASS(TfrmSursaFinantare)
KVO_NOMENCLATURE_CLASS(Tfrmbuget_lookup)
KVO_NOMENCLATURE_CLASS(TfrmTip_Dealer)
KVO_NOMENCLATURE_CLASS(TfrmLang)
KVO_NOMENCLATURE_CLASS(TfrmTip_tratare_tva)
KVO_NOMENCLATURE_CLASS(TfrmGr_art_contare)
KVO_NOMENCLATURE_CLASS(TfrmTip_Benef_taxe)
KVO_NOMENCLATURE_CLASS(TfrmModLivrareMarfa)
KVO_NOMENCLATURE_CLASS(TfrmTip_transfer_marfa)
KVO_NOMENCLATURE_CLASS(TfrmTip_obiect_urm_chelt)
KVO_NOMENCLATURE_CLASS(TfrmTip_obiect_urm_chelt_grupa)
KVO_NOMENCLATURE_CLASS(TfrmTip_obiect_urm_chelt_subgrupa)
KVO_NOMENCLATURE_CLASS(TfrmObiect_urm_chelt)

// The country list has two link labels besides its grid.
class TfrmTara : public kvo::masterdata::NomenclatureScreen {
public:
    explicit TfrmTara(QWidget* parent = nullptr);
    static const QString kHelpUrl;
    static const QString kIsoUrl;
};

TfrmZona* frmZona();
TfrmJudet* frmJudet();
TfrmLocalitate* frmLocalitate();
TfrmStrada* frmStrada();
Tfrmlocalitate_judet_tara* frmlocalitate_judet_tara();
TfrmTara* frmTara();
TfrmBanca_centrala* frmBanca_centrala();
TfrmBanca* frmBanca();
TfrmJurnal* frmJurnal();
TfrmTip_mag* frmTip_mag();
TfrmMagazie* frmMagazie();
TfrmGr_Partener* frmGr_Partener();
TfrmGr_partener_sup* frmGr_partener_sup();
TfrmGr_Chelt_Ven_Postc* frmGr_Chelt_Ven_Postc();
TfrmGr_Chelt_Ven_Postc_Sup* frmGr_Chelt_Ven_Postc_Sup();
TfrmConta* frmConta();
TfrmActivitate* frmActivitate();
TfrmActivitate_sup* frmActivitate_sup();
TfrmLoc* frmLoc();
TfrmLoc_sup* frmLoc_sup();
TfrmLocm* frmLocm();
TfrmSursaFinantare* frmSursaFinantare();
Tfrmbuget_lookup* frmbuget_lookup();
TfrmTip_Dealer* frmTip_Dealer();
TfrmLang* frmLang();
TfrmTip_tratare_tva* frmTip_tratare_tva();
TfrmGr_art_contare* frmGr_art_contare();
TfrmTip_Benef_taxe* frmTip_Benef_taxe();
TfrmModLivrareMarfa* frmModLivrareMarfa();
TfrmTip_transfer_marfa* frmTip_transfer_marfa();
TfrmTip_obiect_urm_chelt* frmTip_obiect_urm_chelt();
TfrmTip_obiect_urm_chelt_grupa* frmTip_obiect_urm_chelt_grupa();
TfrmTip_obiect_urm_chelt_subgrupa* frmTip_obiect_urm_chelt_subgrupa();
TfrmObiect_urm_chelt* frmObiect_urm_chelt();

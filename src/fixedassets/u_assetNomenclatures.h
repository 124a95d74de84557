#pragma once
// The asset code tables: one small screen each, editor of its table and
// modal pick list (pick-list contract of masterdata/u_nomenclature.h), and
// TfrmTavur, the pick list of the active assets.
//
// They are a simpler variant of the NomenclatureScreen:
//  - buttons "Ok", "Cancel" and "Query" (refresh when open, else open);
//  - on show: refresh when open, else open;
//  - a plain editable grid with the record navigator and, after every
//    scroll, the record label "Inreg." + n + " " + " din " + count;
//  - no inactive filter (retired rows show with their discontinued column),
//    no caption translation, no quick filter;
//  - the close guard "Apasati Commit sau RollBack.." while a row is being
//    edited or inserted, so "Ok" never hands back a half-typed, unstored key.
// Departures: TfrmCod_Clas searches ("Cautare": the chosen column LIKE
// "%" + trimmed text + "%", on Enter or the search image); TfrmGr_tav fills
// the one account pair whose "..." was clicked; TfrmTip_amo is read-only,
// lists the active methods and is opened only when closed; TfrmRespons_tav's
// label has no count; TfrmProducator lists the partners flagged as producers
// (a new row is a partner, not discontinued, flagged as producer) and has no
// label; TfrmTip_tavur picks its parent type in TfrmTip_tavur_sup; TfrmTavur
// has a single "Ok" and no navigator.
#include "masterdata/u_nomenclature.h"

class QLabel;
class QPushButton;

namespace kvo::fixedassets {

enum class RecordLabel { Count, NumberOnly, None };

class AssetPickScreen : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    AssetPickScreen(const kvo::masterdata::NomenclatureDescriptor& d, RecordLabel label, bool queryAndCancel,
                    QWidget* parent);

    QLabel* recordLabel() const { return lblInreg_; }
    QPushButton* queryButton() const { return btnQuery_; }
    QPushButton* cancelButton() const { return btnCancel_; }
    // "Query": refresh when open, else open.
    void queryClick();
    // The label's text for the current row ("" for the screens without one).
    QString recordText() const;

protected:
    void updateLabel();

private:
    RecordLabel labelKind_;
    QLabel* lblInreg_ = nullptr;
    QPushButton* btnQuery_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// The descriptor of an asset pick screen by class name (null when unknown).
const kvo::masterdata::NomenclatureDescriptor* assetDescriptor(const QString& className);
// Every class name of the asset pick screens.
QStringList assetPickClassNames();
// Deletes the screens created so far (tests).
void destroyAssetPickScreens();

}  // namespace kvo::fixedassets

class QComboBox;
class QLineEdit;
class QGroupBox;

class TfrmCod_Clas : public kvo::fixedassets::AssetPickScreen {
    Q_OBJECT
public:
    explicit TfrmCod_Clas(QWidget* parent = nullptr);
    QComboBox* cbCautare() const { return cbCautare_; }
    QLineEdit* edCautare() const { return edCautare_; }
    QPushButton* imgCauta() const { return imgCauta_; }
    // Enter in the box or a click on the image.
    void cauta();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QGroupBox* gbCautare_ = nullptr;
    QComboBox* cbCautare_ = nullptr;
    QLineEdit* edCautare_ = nullptr;
    QPushButton* imgCauta_ = nullptr;
};

#define KVO_ASSET_PICK_CLASS(Class)                                            \
    class Class : public kvo::fixedassets::AssetPickScreen {                   \
    public:                                                                    \
        explicit Class(QWidget* parent = nullptr);                             \
    };

KVO_ASSET_PICK_CLASS(TfrmGr_tav)
KVO_ASSET_PICK_CLASS(TfrmStare_tav)
KVO_ASSET_PICK_CLASS(TfrmCod_catalog)
KVO_ASSET_PICK_CLASS(TfrmRespons_tav)
KVO_ASSET_PICK_CLASS(TfrmSursa_tav)
KVO_ASSET_PICK_CLASS(TfrmTip_reparatie)
KVO_ASSET_PICK_CLASS(TfrmTip_tavur)
KVO_ASSET_PICK_CLASS(TfrmTip_tavur_sup)
KVO_ASSET_PICK_CLASS(TfrmTip_ies_tav)
KVO_ASSET_PICK_CLASS(TfrmTavur)

class TfrmTip_amo : public kvo::fixedassets::AssetPickScreen {
    Q_OBJECT
public:
    explicit TfrmTip_amo(QWidget* parent = nullptr);
    void refreshOnShow() override;  // opened only when closed
};

class TfrmProducator : public kvo::fixedassets::AssetPickScreen {
    Q_OBJECT
public:
    explicit TfrmProducator(QWidget* parent = nullptr);

protected:
    void newRecord(kvo::db::Query& q) override;
};

TfrmCod_Clas* frmCod_Clas();
TfrmGr_tav* frmGr_tav();
TfrmStare_tav* frmStare_tav();
TfrmTip_amo* frmTip_amo();
TfrmCod_catalog* frmCod_catalog();
TfrmRespons_tav* frmRespons_tav();
TfrmSursa_tav* frmSursa_tav();
TfrmProducator* frmProducator();
TfrmTip_reparatie* frmTip_reparatie();
TfrmTip_tavur* frmTip_tavur();
TfrmTip_tavur_sup* frmTip_tavur_sup();
TfrmTip_ies_tav* frmTip_ies_tav();
TfrmTavur* frmTavur();

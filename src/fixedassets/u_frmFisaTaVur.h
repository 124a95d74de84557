#pragma once
// TfrmFisaTaVur: the asset card ("Fisa Mijlocului Fix"), modeless from the
// menu. One record per asset of table tavur with its detail tabs
// (depreciation, additions and their revaluation shares, repairs, cost
// allocation, components, transfers); the vehicle tables follow the asset
// without a control. Every dataset is on dmKvo->pgConn and the details follow
// the current asset by nr_inv.
//
// dsTaVur is shared: the search screen (TfrmTaVur_Cauta) binds its grid to it
// and may replace its text; the transfer note reads the current asset.
//
// Showing: the depreciation grid is read-only while the calendar data_amo is
// empty; without a company row or its accounting type the card does not open
// (each with its message); the asset query is opened only when closed (so it
// keeps a text the search set); the details are opened; first tab.
//
// A new asset gets the operator, the operator's work point and the next
// number (max + 1 over every asset, exited ones too; 0 on an empty register),
// an exact decimal of up to 19 digits. The end dates follow the commissioning
// date and the two lives (whole calendar months, clamped to the month's end;
// empty life = 0; no commissioning date: both end dates empty).
//
// The card refuses to close, and the search refuses a new selection, with
// "Terminati de actualizat !" while the asset or a detail row is being edited.
#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class TfrmFisaTaVur;
}

class TfrmFisaTaVur : public QWidget, public kvo::screens::CommitGuard {
    Q_OBJECT
public:
    static inline const QString kMsgTerminati = QStringLiteral("Terminati de actualizat !");
    static inline const QString kMsgFaraEu =
        QStringLiteral("Completati informatiile despre firma - in modulul Nomenclatoare !");
    static inline const QString kMsgFaraTipContabilitate =
        QStringLiteral("Completati tipul contabilitatii in informatiile despre firma - in modulul Nomenclatoare !");
    static inline const QString kMsgCopieFaraNumar = QStringLiteral("Completati numar inventar pentru copie !!!");

    explicit TfrmFisaTaVur(QWidget* parent = nullptr);
    ~TfrmFisaTaVur() override;

    // --- datasets (dmKvo->pgConn)
    kvo::db::Query dsTaVur;
    kvo::db::Query dsValad;
    kvo::db::Query dsValad_reev_amo;
    kvo::db::Query dsTav_amo;
    kvo::db::Query dsTavauto;
    kvo::db::Query dsTavreparatie;
    kvo::db::Query dsTav_postc;
    kvo::db::Query dsTavdet;
    kvo::db::Query dsTavauto_doc_pl;
    kvo::db::Query dsDoc_bt_tav;

    // The designed text of the asset query (computed values included).
    static QString designedSql();

    // A date moved forward by whole calendar months, a day missing in the
    // target month becoming its last day; invalid when `start` is invalid.
    static QDate addMonths(const QDate& start, int months);
    // The next inventory number as plain digits ("0" on an empty register).
    static QString nextInventoryNumber();

    // What showing does; false when the card does not open (message shown).
    bool prepareShow();
    // Opens the details that are closed (after the asset query was reopened).
    void openDetails();
    // True while the asset or a detail row is being edited or inserted.
    bool anyEditing() const;
    bool closeQuery() override;

    // Lookup button of a field ("cod_clas", "conts_db_tav" ...): the pick
    // list and its copies; false when nothing was copied.
    bool lookupField(const QString& field);
    // Lookup of a detail grid's cell (repairs: tip_reparatie only when it is
    // the grid's selected column; cost allocation: its four columns).
    bool lookupDetail(kvo::grid::DbGrid* grid, const QString& field);

    // "Copiere Mijloc Fix": runs the copy dialog, then copyTo().
    void copiereClick();
    // The copy to `number` (plain digits); false when nothing was copied.
    bool copyTo(const QString& number);
    // "Print" of the group "Fisa Mijloc fix la data".
    void printClick();
    // " Cautare": the search screen, modeless.
    void cautareClick();
    void helpClick();

    // --- controls
    QLineEdit* edit(const QString& field) const { return edits_.value(field); }
    QPushButton* lookupButton(const QString& field) const { return lookupButtons_.value(field); }
    QCheckBox* chkInvestitie() const { return chkInvestitie_; }
    QDateEdit* dataFisa() const { return dataFisa_; }
    QLabel* lblTipContabilitate() const { return lblTipContabilitate_; }
    QTabWidget* tabs() const { return tabs_; }
    kvo::grid::DbGrid* gridAmortizari() const { return gridAmo_; }
    kvo::grid::DbGrid* gridAdaugari() const { return gridValad_; }
    kvo::grid::DbGrid* gridReevAmo() const { return gridReev_; }
    kvo::grid::DbGrid* gridReparatii() const { return gridRep_; }
    kvo::grid::DbGrid* gridPostcalcul() const { return gridPostc_; }
    kvo::grid::DbGrid* gridDetaliu() const { return gridDet_; }
    kvo::grid::DbGrid* gridTransferuri() const { return gridBt_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildUi();
    void configureDatasets();
    void refreshEdits();
    void refreshEdit(const QString& field);
    void editTyped(const QString& field, const QString& text);
    void newAsset(kvo::db::Query& q);
    void assetFieldChanged(const kvo::db::Field& f);
    void closeDatasets();

    Ui::TfrmFisaTaVur* ui_;
    QHash<QString, QLineEdit*> edits_;
    QHash<QString, QPushButton*> lookupButtons_;
    QCheckBox* chkInvestitie_ = nullptr;
    QDateEdit* dataFisa_ = nullptr;
    QLabel* lblTipContabilitate_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    kvo::grid::DbGrid* gridAmo_ = nullptr;
    kvo::grid::DbGrid* gridValad_ = nullptr;
    kvo::grid::DbGrid* gridReev_ = nullptr;
    kvo::grid::DbGrid* gridRep_ = nullptr;
    kvo::grid::DbGrid* gridPostc_ = nullptr;
    kvo::grid::DbGrid* gridDet_ = nullptr;
    kvo::grid::DbGrid* gridBt_ = nullptr;
    QString typing_;  // the field whose box the operator is typing in
    bool computing_ = false;
};

// The copy dialog: the new inventory number (digits only).
class TfrmTavur_copiere : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTavur_copiere(QWidget* parent = nullptr);
    QLineEdit* edNrInv() const { return edNrInv_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* edNrInv_ = nullptr;
};

TfrmFisaTaVur* frmFisaTaVur();
TfrmTavur_copiere* frmTavur_copiere();

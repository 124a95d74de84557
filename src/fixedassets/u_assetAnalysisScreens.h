#pragma once
// The asset analyses: six grid screens of one shape, AssetAnalysisScreen,
// each a descriptor row (u_assetAnalysisScreens.cpp), modeless from its menu
// node and kept until exit.
//
// A screen runs one query into a read-only grid, over a period proposed on
// every show (or none). A query that reads the report period writes it
// through the period guard and is read in the guard's transaction on its
// own connection, so another operator's period never mixes in. Controls:
// the search image, "Filtru" (the chosen column LIKE the trimmed text + "%",
// case-insensitive, over the rows already read), "E&xportGrid" (the export
// dialog; the file written goes into the label after "Ultimul fisier
// exportat:"), "&Deschide" (opens that file; nothing before an export),
// "Salvare/Restaurare Mod Prezentare Grid" (named layouts under the row's
// key) and "Print" (the grid titled with the screen's component name), each
// where the row has it. The busy bar, where the row has it, is removed and
// the cursor restored on every path.
//
// The members: inventory value and depreciation over a period (the model),
// vehicle papers expiring in a period (dates bound as days, both ends
// included), vehicle logs (read on every show), vehicle expenses of the
// period (class 6 accounts posted on the vehicle), assets and depreciation
// at a day (one row per asset), transfers of a period ("OK").
#include "platform/db/query.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvo::grid {
class DbGrid;
}

namespace kvo::fixedassets {

struct AnalysisDescriptor;

class AssetAnalysisScreen : public QWidget {
    Q_OBJECT
public:
    explicit AssetAnalysisScreen(const AnalysisDescriptor& d, QWidget* parent = nullptr);
    ~AssetAnalysisScreen() override;

    const AnalysisDescriptor& descriptor() const { return d_; }
    // The query text of the row.
    QStringList designedSql() const;

    kvo::db::Query dsAnaliza;

    // Runs the analysis (the search image, or "OK"); false when it failed
    // (the message shown).
    bool cauta();
    // The filter, as on every change of its text.
    void applyFilter();
    void exportGrid();
    void deschide();
    void gridStyle();
    void printGrid();
    // The period the screen proposes on a show for `today`.
    void proposeDates(const QDate& today);

    kvo::grid::DbGrid* grid() const { return grid_; }
    QDateEdit* deDataIncep() const { return deIncep_; }  // null when the row has no start date
    QDateEdit* deDataSf() const { return deSf_; }
    QLineEdit* edFiltru() const { return edFiltru_; }
    QComboBox* cbFiltru() const { return cbFiltru_; }
    QLabel* lblUltimulFisier() const { return lblFisier_; }
    QFrame* busyPanel() const { return panel_; }
    QPushButton* button(const QString& name) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildUi();
    QString sqlText() const;

    const AnalysisDescriptor& d_;
    kvo::grid::DbGrid* grid_ = nullptr;
    QDateEdit* deIncep_ = nullptr;
    QDateEdit* deSf_ = nullptr;
    QLineEdit* edFiltru_ = nullptr;
    QComboBox* cbFiltru_ = nullptr;
    QLabel* lblFisier_ = nullptr;
    QFrame* panel_ = nullptr;
};

}  // namespace kvo::fixedassets

#define KVO_ASSET_ANALYSIS(Name)                                        \
    class Name : public kvo::fixedassets::AssetAnalysisScreen {         \
    public:                                                             \
        explicit Name(QWidget* parent = nullptr);                       \
    }

KVO_ASSET_ANALYSIS(TfrmAnaliza_Valoare_Inventar_si_Amortizari);
KVO_ASSET_ANALYSIS(TfrmAnalizaScadenteTavAuto);
KVO_ASSET_ANALYSIS(TfrmAnalizaSituatieFAZ);
KVO_ASSET_ANALYSIS(TfrmCheltuieliCuAuto);
KVO_ASSET_ANALYSIS(TfrmAnalizaMF);
KVO_ASSET_ANALYSIS(TfrmTransferMijloaceFixeOperateInPerioada);

TfrmAnaliza_Valoare_Inventar_si_Amortizari* frmAnaliza_Valoare_Inventar_si_Amortizari();
TfrmAnalizaScadenteTavAuto* frmAnalizaScadenteTavAuto();
TfrmAnalizaSituatieFAZ* frmAnalizaSituatieFAZ();
TfrmCheltuieliCuAuto* frmCheltuieliCuAuto();
TfrmAnalizaMF* frmAnalizaMF();
TfrmTransferMijloaceFixeOperateInPerioada* frmTransferMijloaceFixeOperateInPerioada();

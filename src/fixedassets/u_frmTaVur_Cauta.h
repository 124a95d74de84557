#pragma once
// TfrmTaVur_Cauta: the search window over the asset card's list. No dataset
// of its own: the grid is bound to the card's dsTaVur, so the row picked here
// is the card's current asset.
//
//  - "Filtru": on every change of the text, the chosen column LIKE trimmed
//    text + "%" over the loaded rows as the grid shows them (a prefix match;
//    the query is not re-run). The filter applies while the window is shown.
//  - "Selectie" ("active", "iesite", "toate"): replaces the card's query text
//    and reopens it; the text stays for the card for the rest of the run
//    (without the computed values). Refused with "Terminati de actualizat !"
//    while the card holds an unsaved edit.
//  - "Print Cod Bare Mijloc fix": the bar-code label of the current asset.
//  - Modeless from the card's " Cautare" ("Ok" and "Cancel" close nothing),
//    modal from the transfer note.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class TfrmTaVur_Cauta;
}

class TfrmTaVur_Cauta : public QDialog {
    Q_OBJECT
public:
    static const QString kSqlActive;
    static const QString kSqlIesite;
    static const QString kSqlToate;

    explicit TfrmTaVur_Cauta(QWidget* parent = nullptr);
    ~TfrmTaVur_Cauta() override;

    kvo::grid::DbGrid* grid() const { return grid_; }
    QLineEdit* edFiltru() const { return edFiltru_; }
    QComboBox* cbFiltru() const { return cbFiltru_; }
    QRadioButton* rbSelectie(int index) const;
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnPrintCodBare() const { return btnPrint_; }

    // A click in "Selectie" (0 active, 1 iesite, 2 toate); false when refused.
    bool selectie(int index);
    void applyFilter();
    void printCodBare();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    Ui::TfrmTaVur_Cauta* ui_;
    kvo::grid::DbGrid* grid_ = nullptr;
    QLineEdit* edFiltru_ = nullptr;
    QComboBox* cbFiltru_ = nullptr;
    QButtonGroup* rgSelectie_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
};

TfrmTaVur_Cauta* frmTaVur_Cauta();

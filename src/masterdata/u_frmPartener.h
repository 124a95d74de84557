#pragma once
// TfrmPartener: the partner register ("frmPartener"), editor of table
// partener and the partner pick list of the other screens.
//
// - Before any search the grid shows every partner ordered by name. The
//   search (Enter or the icon) matches lower(column) like the pattern built
//   from the text ("Inceput": text%, "Mijloc": %text%, "Sfarsit": %text),
//   the column taken only from the chooser's two items and the pattern a
//   bound value (the operator's "%" and "_" keep their LIKE meaning); the
//   radio group picks active or discontinued partners and only moves the
//   focus back to the text. A search switches the local filter off.
// - The local filter (every change of its box) keeps the loaded rows whose
//   name contains the trimmed text, in any letter case.
// - "Ok" loads the current partner into the card (TfrmPartenerForma) and
//   closes with OK: pick-list callers read `partener` from the card's row
//   (pickedRow() is the card's dataset). "Detaliu/Adaugare" shows the card on
//   the current row, read-only without the right mayAddPartner. The grid
//   edits its cells in place (no insert, no delete) with or without it.
// - The windows the register opens modeless (partner export, legal-person
//   correction, commissions by days late) belong to it while it is shown
//   modally, so they take input.
// - The partner-side report screens plug into the action points
//   "frmPartener.ExportDate", "frmPartener.RestDeIncasatCurent",
//   "frmPartener.FisaClient", "frmPartener.ProduseVandute" and
//   "frmPartener.CorectarePersoanaJuridica" (the current partner is
//   currentPartner()); without them the entries do nothing.
#include "masterdata/u_nomenclature.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfrmPartener : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    // The card's fiscal-code checks (owned here, used by the card).
    static inline const QString kSqlCuiCorect = QStringLiteral("select * from o_gen_is_valid_cui(:p_cui) as cui_corect");
    static inline const QString kSqlCnpCorect = QStringLiteral("select * from s_este_cnp(:p_cui) as cnp_corect");

    explicit TfrmPartener(QWidget* parent = nullptr);
    ~TfrmPartener() override;

    // The designed query text (every partner, by name).
    static QString designedSql();
    // The search statement for the current choices; the pattern goes into
    // `params` as :pattern.
    QString searchSql(kvo::db::Params* params) const;

    QLineEdit* edCauta = nullptr;
    QComboBox* cbColoana = nullptr;  // "partener", "cod_cci"
    QComboBox* cbPozitie = nullptr;  // "Inceput", "Mijloc", "Sfarsit"
    QToolButton* btnCauta = nullptr;
    QRadioButton* rbActiv = nullptr;
    QRadioButton* rbDiscontinued = nullptr;
    QLineEdit* edFiltruPartener = nullptr;
    QToolButton* btnFiltru = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnDetaliu = nullptr;
    QPushButton* btnExportGrid = nullptr;
    QPushButton* btnDeschide = nullptr;
    QPushButton* btnExportDate = nullptr;
    QLabel* lblFisier = nullptr;
    QLabel* lblMeniu = nullptr;
    QLabel* lblSourceForm = nullptr;
    QMenu* menuAlteFunctiuni = nullptr;

    // The picked row is the card's: "Ok" loaded the partner there.
    kvo::db::Query* pickedRow() override;
    void refreshOnShow() override;
    void done(int r) override;

    QString currentPartner();

public slots:
    void btnCautaClick();
    void applyLocalFilter();
    void btnQueryClick();
    void btnDetaliuClick();
    void btnExportGridClick();
    void btnDeschideClick();
    void runMenuEntry(const QString& entry);

private:
    bool loadCard();
};

TfrmPartener* frmPartener();

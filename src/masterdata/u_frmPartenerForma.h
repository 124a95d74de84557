#pragma once
// TfrmPartenerForma: the card of one business partner ("frmPartenerForma"),
// one row of table partener on dmKvo->pgConn, kept open between showings.
// The register (TfrmPartener) loads it with openOn(): modally for
// "Detaliu/Adaugare", without showing it for its "Ok" (pick-list callers
// read `partener` from ds).
//
// - A card being edited or inserted is never reloaded: openOn() refuses
//   with "Apasati Commit sau RollBack..", and so does closing it. Closing
//   also closes the "Alte Informatii" and "Partener Raportare" panels, which
//   edit the card's row.
// - The fiscal-code check runs after every move and when the focus leaves
//   "CUI": a code starting with "RO" (exactly) is checked as a company code;
//   otherwise a foreign country means no check; otherwise the legal-person
//   flag picks the company or the personal-code check. The text turns black
//   or red; "KVO" does nothing on red.
// - "ANAF": the VAT-payer lookup (an operator without mayAddPartner is
//   refused: the server function writes the partner). The request itself
//   is the action point "frmPartenerForma.VerifANAF" (filled by the web
//   services: it reads anafCui and sets anafErrMsg / anafResponse). A
//   pending insert is cancelled before the card reopens on the inserted
//   partner.
// - "OpenApi" and "M. FinanteVechi" (hidden) are the action points
//   "frmPartenerForma.OpenApi" and "frmPartenerForma.MFinanteVechi"; they
//   fill the result fields below and copy the ticked values with
//   applyOpenApi() / applyMfin(). "Entitati Publice" and the "CodIsoTara"
//   lookup are "frmPartenerForma.EntitatiPublice" and
//   "frmPartenerForma.CodIsoTara".
// - The web pages are rows of servicii_web_anaf in the general database
//   ("pagina_mfinante", "pagina_onrc", "pagina_split_tva", "pagina_iban_tva",
//   "pagina_tva_incasare", "pagina_agenti_inactivi"); a missing row or a
//   failure of the browser is ignored.
#include "core/procedures/u_cuiLookups.h"
#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QDate>
#include <QDialog>
#include <QString>

namespace Ui {
class TfrmPartenerForma;
}

namespace kvo::grid {
class DbNavigator;
}
namespace kvo::masterdata {
class RecordBinder;
}

// What the ticked boxes of a lookup dialog say to copy into the partner.
struct PartnerLookupChoice {
    QString cui;             // the fiscal-code box
    bool platitorTva = false;  // the answer tick
    bool adresa = false, localitate = false, nume = false, telefon = false, nrInmatriculare = false,
         nrAutorizatie = false, judet = false, platitoareTva = false, codPostal = false;
    QString adresaText, localitateText, numeText, telefonText, jText, nrText, nrAutorizatieText, judetText,
        codPostalText;
    QDate data;
    QString dataText;  // the date box as shown (the Ministry dialog copies its text)
};

class TfrmPartenerForma : public QDialog, public kvo::screens::CommitGuard {
    Q_OBJECT
public:
    static inline const QString kMsgGuard = QStringLiteral("Apasati Commit sau RollBack..");
    static inline const QString kMsgCompletatiCui = QStringLiteral("Completati CUI-ul!");
    static inline const QString kMsgPreluate = QStringLiteral("Datele au fost preluate de la ANAF.");
    static inline const QString kMsgFaraDrept =
        QStringLiteral("Nu aveti dreptul de a adauga sau modifica parteneri!");
    static inline const QString kMsgEuCifraAfaceri = QStringLiteral("Atentie, eu_cifra_afaceri necompletata!");

    explicit TfrmPartenerForma(QWidget* parent = nullptr);
    ~TfrmPartenerForma() override;

    Ui::TfrmPartenerForma* ui;
    kvo::db::Query ds;
    kvo::grid::DbNavigator* navigator = nullptr;

    // Closes the card's query and opens it on one partner (read-only when
    // asked). Refused while the card is being edited.
    void openOn(const QString& partener, bool readOnly);
    QString currentPartner();
    bool isEditing() const;

    // The fiscal-code check of the current row: colours "CUI" and returns
    // whether the code is valid (true without a row).
    bool checkFiscalCode();
    bool cuiRed() const { return cuiRed_; }
    // o_cui_atribut_fiscal on the "CUI" box in upper case: sets
    // atributFiscal and pCui (the bare code) and returns pCui.
    QString splitFiscalCode();
    QString atributFiscal, pCui;

    // The VAT-payer request of "ANAF" (action "frmPartenerForma.VerifANAF").
    QString anafCui, anafErrMsg, anafResponse;

    // Results of the two hidden lookups.
    CuiOpenApiResult openApi;
    MfinResult mfin;
    // Copies a confirmed lookup into the partner row (left in edit).
    void applyLookupChoice(const PartnerLookupChoice& c, bool mfin);

    // The lookup buttons ("ANAF", "KVO", the hidden two) while a lookup waits.
    void setLookupButtonsEnabled(bool on);

    bool closeQuery() override;
    void done(int r) override;

public slots:
    void btnAnafClick();
    void btnKvoClick();
    void btnOpenApiClick();
    void btnMFinanteVechiClick();
    void openSubScreen(const QString& button);
    void runFieldLookup(const QString& field);
    void openWebPage(const QString& key);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void newRecord(kvo::db::Query& q);
    bool hasRow() const;

    kvo::masterdata::RecordBinder* binder_ = nullptr;
    bool cuiRed_ = false;
};

TfrmPartenerForma* frmPartenerForma();

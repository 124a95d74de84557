#pragma once
// The fiscal-code lookups that fill a partner on the card, and their result
// dialogs.
//
// CuiResultDialog: the dialog both lookups show (one row per value, a tick
// box per row telling whether it goes into the partner; the fiscal-code box
// has none; the Ministry's dialog has no locality row). The tick boxes keep
// what the operator left from one lookup to the next.
//
// TfrmCuiOpenApi ("frmCuiOpenApi") with CuiOpenAPI: the company-data service
// (base address: row "openapi_firme" of servicii_web_anaf) answers
// GET <base>/api/companies/<code>.xml with the company as XML; the code is
// percent-encoded, the request has connect and receive time-outs, the answer
// is read once as UTF-8 without network access or external entities. An
// unknown code, an HTTP error or a malformed answer: "CUI <code> negasit!";
// a transport failure: its own text; no address: a message and nothing is
// sent. Each of these is shown, set in raspunsMsgErr and ends the action
// (kvo::db::Abort). A `vat` or year that does not read raises DbError.
//
// TfrmCuiMinisterulFinantelorPublice ("frmCuiMinisterulFinantelorPublice"):
// the result of TfrmProcedures::CuiMfin.
//
// Both dialogs fill their boxes on show from the card's fields when `frm` is
// "frmPartenerForma"; for any other caller every box stays empty and "OK" is
// disabled.
#include "core/procedures/u_cuiLookups.h"
#include "masterdata/u_frmPartenerForma.h"
#include "platform/net/http.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CuiResultDialog : public QDialog {
    Q_OBJECT
public:
    CuiResultDialog(const QString& name, bool withLocality, QWidget* parent);

    QString frm;
    QLineEdit* cxTextEdit1Cui = nullptr;
    QCheckBox* cxCheckBox2Adresa = nullptr;
    QLineEdit* cxTextEdit2Adresa = nullptr;
    QCheckBox* cxCheckBox3Localitate = nullptr;  // company data only
    QLineEdit* cxTextEdit3Localitate = nullptr;
    QCheckBox* cxCheckBox4Nume = nullptr;
    QLineEdit* cxTextEdit4Nume = nullptr;
    QCheckBox* cxCheckBox5Telefon = nullptr;
    QLineEdit* cxTextEdit5Telefon = nullptr;
    QCheckBox* cxCheckBox6NrInmatriculare = nullptr;
    QLineEdit* cxTextEdit6NrInmatriculare = nullptr;
    QLineEdit* cxTextEdit6_1J = nullptr;
    QLineEdit* cxTextEdit6_2Nr = nullptr;
    QLineEdit* cxDateEdit6_3Data = nullptr;  // dd.MM.yyyy or empty
    QCheckBox* cxCheckBox7NrAutorizatie = nullptr;
    QLineEdit* cxTextEdit7NrAutorizatie = nullptr;
    QCheckBox* cxCheckBox8Judet = nullptr;
    QLineEdit* cxTextEdit8Judet = nullptr;
    QCheckBox* cxCheckBox9PlatitoareTVA = nullptr;
    QCheckBox* cxCheckBox9DaNuPlatitoareTVA = nullptr;
    QCheckBox* cxCheckBox10CodPostal = nullptr;
    QLineEdit* cxTextEdit10CodPostal = nullptr;
    QPushButton* cxButton2 = nullptr;

    // What the boxes and ticks say to copy.
    PartnerLookupChoice choice() const;
    QDate date() const { return date_; }

protected:
    void showEvent(QShowEvent* e) override;
    // Fills the boxes for the caller; false for a caller it does not know.
    virtual bool fill() = 0;
    void clearBoxes();
    void setDate(const QDate& d);

private:
    QDate date_;
};

// The trade-register number split at "/": first part, second part and the
// first of January of the year in the third part (invalid when there is
// none). A third part that is no year raises DbError.
struct RegComParts {
    QString j, nr;
    QDate data;
};
RegComParts splitRegCom(const QString& whole);

// Romanian letters folded to plain ones (both forms of S and T with comma
// or cedilla).
QString foldRomanian(const QString& text);

class TfrmCuiOpenApi : public CuiResultDialog {
    Q_OBJECT
public:
    explicit TfrmCuiOpenApi(QWidget* parent = nullptr);

    // Time-outs of the request (settable for tests).
    static kvo::net::Timeouts& timeouts();

    // The lookup: fills `out` (cleared first); see above.
    void CuiOpenAPI(const QString& pCui, CuiOpenApiResult& out);
    // The answer document read into `out` (exposed for tests).
    static void readAnswer(const QByteArray& xml, CuiOpenApiResult& out);

protected:
    bool fill() override;
};

class TfrmCuiMinisterulFinantelorPublice : public CuiResultDialog {
    Q_OBJECT
public:
    explicit TfrmCuiMinisterulFinantelorPublice(QWidget* parent = nullptr);

protected:
    bool fill() override;
};

TfrmCuiOpenApi* frmCuiOpenApi();
TfrmCuiMinisterulFinantelorPublice* frmCuiMinisterulFinantelorPublice();

#pragma once
// Results of the two fiscal-code lookups that fill a partner: the
// company-data service (CuiOpenApiResult, filled by TfrmCuiOpenApi) and the
// Ministry of Finance fiscal-code page, read without a browser
// (TfrmProcedures::CuiMfin / CuiMfinNew, u_frmProcedures_mfin.cpp).
//
// The page's host is the row "mfinante_infocodfiscal" of servicii_web_anaf
// in the general database (without it: a message and nothing is sent).
// CuiMfin fetches "/infocodfiscal.html", finds the INPUT named COD and an
// INPUT of type SUBMIT (any letter case) and submits COD's form as a browser
// would: its method (GET unless POST), its action resolved against the page,
// its named inputs (hidden ones included; unchecked boxes and other buttons
// left out), COD set to the code and the submit button's name=value. The
// result is the fifth table of the answer in document order (nested tables
// counted): its own rows, their td/th cells, text with blanks collapsed and
// trimmed, the value in the second cell. One re-fetch after pauseFormMs when
// the form is missing; one re-submission after pauseResultMs when the table
// has a single row ("CUI <code> negasit!"). A table of 28 rows or more is
// read at once; a shorter one is refused with a message. Dates read as
// dd.MM.yyyy (or with "-" or "/") whatever the locale; "NU" and an empty
// cell are no date; other text is an error.
#include <QDate>
#include <QString>
#include <QStringList>

struct CuiOpenApiResult {
    QString raspunsMsgErr, raspunsCui, raspunsAdresa, raspunsLocalitate, raspunsNume, raspunsTelefon,
        raspunsNrInmatriculare, raspunsJ, raspunsNr;
    QDate raspunsData;
    QString raspunsNrAutorizatie, raspunsJudet;
    bool raspunsPlatitoareTVA = false;
    QString raspunsCodPostal;

    void clear() { *this = CuiOpenApiResult(); }
};

struct MfinResult {
    QString partener, adresa, judetul, nrRegCom, actAutorizatie, codPostal, telefon, fax, stareSocietate,
        observatiiPrivindSocietateaComerciala;
    QDate dataInregistrariiUltimeiDeclaratii, dataUltimeiPrelucrari, impozitPeProfit,
        impozitPeVeniturileMicrointreprinderilor, accize, taxaPeValoareaAdaugata, contributiaDeAsigurariSociale,
        contributiaDeAsigurarePentruAccidenteDeMuncaSiBoliProfesionale, contributiaDeAsigurariPentruSomaj,
        contributiaAngajatorilorPentruFondulDeGarantarePentruPlataCreantelorSociale,
        contributiaPentruAsigurariDeSanatate, contributiiPentruConcediiSiIndemnizatiiDeLaPersoaneJuridiceSauFizice,
        taxaJocuriDeNoroc, impozitPeVeniturileDinSalariiSiAsimilateSalariilor, impozitPeConstructii,
        impozitLaTiteiulSiLaGazeleNaturaleDinProductiaInterna, redeventeMiniereVenituriDinConcesiuniSiInchirieri,
        redeventePetroliere;
    bool esteOk = false;
    QString errMsg;

    // Empties every output.
    void clear() { *this = MfinResult(); }
    // Fills the outputs from the 28 value cells (rows 0 to 27); false with
    // errMsg set when a date cell does not read.
    bool fromCells(const QStringList& cells);
};

namespace kvo::mfin {

inline const QString kServiciu = QStringLiteral("mfinante_infocodfiscal");
inline const QString kMsgConectare = QStringLiteral("Conectarea la site-ul Ministerului de Finante a esuat!");

// A date cell: "NU" or empty gives an invalid date and true; otherwise the
// date (dd.MM.yyyy, dd-MM-yyyy, dd/MM/yyyy, one-digit day or month allowed);
// false when the text is no date.
bool parseDate(const QString& cell, QDate* out);

// The pauses (milliseconds): before the second search of the form and
// before the second reading of the result. Settable for tests.
extern int pauseFormMs;
extern int pauseResultMs;

}  // namespace kvo::mfin

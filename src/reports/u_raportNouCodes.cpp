/*
 * Turns a report code, two dates and the text of the filter boxes into either a message for the
 * operator or a request that is ready to send. The constant tables at the top hold the choosers,
 * layouts, families and exports, and the lookup functions search them by exact code. planPrint
 * ties the print side together: it checks the visible dates, finds the family, has requoteList
 * parse and requote the box of each family filter, then lets whereText build the condition and the
 * family decide the dates or templates. Nothing here executes a query or writes a row; the caller
 * gets a PrintPlan and acts on it. Apart from the tables, which do not change once built, the
 * functions share no state.
 */
#include "reports/u_raportNouCodes.h"

#include "platform/db/quoting.h"

#include <QLocale>

namespace kvo::raportnou {

namespace {

using C = Chooser;

// ---------------------------------------------------------------- choosers

const QList<ChooserDef> kChoosers = {
    {C::partener, "partener", "btnAlegeParteneri", "alege Parteneri", "cxTextEditSelPart", "parteneri selectati",
     "frmFiltruPartener", "vParteneriSelectati", false},
    {C::cont, "cont", "btnAlegeConturi", "alege Conturi Contabile", "cxTextEditSelCont", "conturi selectate",
     "frmFiltruCont", "vConturiSelectate", true},
    {C::grPartener, "grPartener", "btnAlegeGrupeParteneri", "alege Grupe Parteneri", "cxTextEditSelGrPart",
     "grupe parteneri selectate", "frmFiltruGrupeParteneri", "vGrParteneriSelectate", false},
    {C::moneda, "moneda", "btnAlegeMoneda", "alege Moneda", "cxTextEditSelMon", "monede selectate", "frmFiltruMoneda",
     "vMonedeSelectate", false},
    {C::loc, "loc", "btnAlegeLoc", "alege Loc", "cxTextEditSelLoc", "locuri selectate", "frmFiltruLoc",
     "vLocuriSelectate", false},
    {C::grDoc, "grDoc", "btnAlegeGrupeDocument", "alege Grupe Document", "cxTextEditSelGrDoc",
     "grupe document selectate", "frmFiltruGrupeDocument", "vGrDocumentSelectate", false},
    {C::magazie, "magazie", "btnAlegeMagazie", "alege Magazie", "cxTextEdit1", "magazii selectate", "frmFiltruMagazii",
     "vMagaziiSelectate", false},
    {C::articol, "articol", "btnAlegeArticol", "alege Articol", "cxTextEdit2", "articole selectate", "frmFiltruArticol",
     "vArticoleSelectate", false},
    {C::comanda, "comanda", "btnAlegeComIntCercetare", "alege ComIntCercetare", "cxTextEdit3", "comenzi selectate",
     "frmFiltruComInt", "vComIntSelectate", false},
    {C::comandaInt, "comandaInt", "btnAlegeComenziInt", "alege ComenziInt", "cxTextEdit4", "comenzi selectate",
     "frmFiltruComenziInt", "vComIntSelectate", false},
};

// ---------------------------------------------------------------- layouts

struct LayoutRow {
    // One layout shared by several codes. layoutFor takes the first row that lists a code, so a
    // code entered in a second row would keep the layout of the earlier one.
    Layout layout;
    QStringList codes;
};

// Builds the common layout: both period edits and the period buttons shown. Arguments add the
// chooser rows and the preset to today's date; layouts with other period edits are spelled out as
// Layout{...} in the table.
Layout both(QList<Placement> placements = {}, bool today = false) {
    return Layout{PeriodEdits::Both, today, true, std::move(placements)};
}

// The number beside a chooser is its screen row, counted from 1, and has no bearing on the order
// of conditions, which comes from the family's filters. For example
// rFZPlatiInPerDer_MonedaContFurnizor shows the currency in row 2 and the account in row 3, and
// its family happens to use the same order, while rStocBalDet_ContMag shows the account first but
// filters by magazie first.
const QList<LayoutRow> kLayouts = {
    {both(),
     {"rCLNotificareDobanda", "rCLVanzOSSInPer", "rCLTopVanzInPerCentr_Clienti", "rCLTopVanzInPerCentr_Comisionari",
      "rCLTopVanzInPerCentr_ComisionariProduse", "rCLTopVanzInPerCentr_Magazii",
      "rCLTopVanzSiIncasariLaDataCentr_Comisionari", "rCLVanzCuAdaosInPerCentr", "rCLTopVanzariInPerCentr_Produse",
      "rCLVanzariInPerCentr_Articol", "rDeclaratieIntrastat", "rFZJurnalCumpPL", "rFZJurnalCumpPLCercetare",
      "rFZJurnalCumpCumulat", "rFZJurnalCumpCuTVADeductibil", "rCLJurnalVanzariCuTVAInclus",
      "rCLJurnalVanzariCuTVAInclus_UENEU", "rCOCheltVenPeLoc", "rCOCheltVenInAvansPer",
      "rFINListaCompensariInPer_Partener"}},
    {both({{C::cont, 1}}),
     {"rCoBal_AnaliticaValuta_4Egalitati", "rCLBalFaraAvCentr_Cont", "rCLBalFaraAvCentr_Cont_Lei",
      "rCOFiseSahDet_ContContCorespondent", "rCOFisaContDet", "rCoBal_Analitica", "rCoBalanta_A", "rCoBalanta_S",
      "rCoBal_Analitica_Cumumulata_Grup"}},
    {both({{C::partener, 1}}),
     {"rCLBalCuAvCentr_Part_Lei", "rCLBalFaraAvDet_Part_Lei", "rCLBalCuAvDet_Part_Lei", "rCLAdaosComInPerCentr",
      "rCLSahFactEmInPer_PunctLucruContClientContCorespondent", "rCLRestIncEfFinanciareDetaliat_MonedaGrPartPart",
      "rCLVanzInPerCentr_Clienti", "rCLVanzInPerCentr_JudLocalitClienti", "rCLVanzInPerCentr_JudLocalitParteneri",
      "rCLVanzInPerDet_ClientiProduse", "rCLVanzInPerDet_ProduseClienti", "rCLAvizeNefacturateInPerioada_Loc",
      "rFinBalantaDebitoriCreditori"}},
    {both({{C::partener, 1}, {C::cont, 2}}),
     {"rCLBalFaraAvDet_ContPart", "rCLBalCuAvDet_ContPart", "rFZRestPlataCentr_MonedaContPart",
      "rCLBalFaraAvCentr_ContPart_Lei", "rCLBalFaraAvCentr_ContPart", "rCLBalFaraAvDet_ContPart_Lei",
      "rCLFactEmInPer_ContPart", "rCLFactEmSiIncasariInPerSubcontractoriDetaliat_ConturiClienti",
      "rCLIncasariInPerCentr_ContPart", "rCLIncasariInPerDet_ContPart", "rCLRestIncFaraGarDet_ContPerScadPart",
      "rCLRestIncFaraGarCentr_ContPerScadPart", "rCLRestIncPeTermeneScadCuAvCentrOrizontal_ContPart_Lei",
      "rCLRestIncFaraAvCentr_MonedaContPart", "rFZSolduriAvansuriFurnDet_ContFurn", "rFZBalAvDet_ContFurnizor"}},
    {both({{C::partener, 1}, {C::moneda, 2}}),
     {"rCLBalCuAvDet_MonedaPart", "rCLBalCuAvCentr_MonedaPart", "rCLFactEmInPer_MonedaPart",
      "rCLFactEmInPerCuIncasariAferente_PartMoneda", "rCLFactEmInPerCuIncasariAferente_PunctLucruPartMoneda",
      "rCLRestIncFaraAvDet_MonedaPartTipDocNrDoc", "rCLRestIncFaraAvansDet_MonedaPartPunctLucru",
      "rCLRestIncFaraAvCentr_PartMonedaPerScad_lei", "rCLRestIncPeAgentiCentr_MonedaComisionarPart",
      "rCLRestIncPeAgentiDet_MonedaComisionarPart", "rCLRestIncCuAvDet_MonedaPartTipDocNrDoc",
      "rCLRestIncFaraAvDet_MonedaContPart", "rFZPlatiInPerDer_MonedaFurnizor"}},
    {both({{C::partener, 1}, {C::moneda, 2}, {C::cont, 3}}), {"rFZPlatiInPerDer_MonedaContFurnizor"}},
    {both({{C::partener, 1}, {C::grPartener, 2}}),
     {"rCLRestIncDet_MonedaPartPuncteLucru", "rCLVanzInPerCentr_GrClientiClientiProduse",
      "rCLVanzInPerDet_GrClientiClientiProduse"}},
    {both({{C::partener, 1}, {C::grPartener, 2}, {C::moneda, 3}}), {"rCLFactEmInPer_MonedaGrPartPart"}},
    {both({{C::partener, 1}, {C::moneda, 2}, {C::grDoc, 3}}), {"rCLFactEmInPerDet_MonedaGrDocPart"}},
    {both({{C::partener, 1}, {C::grDoc, 2}}), {"rCLRestIncCuGarantii_GrDocPart"}},
    {both({{C::grDoc, 1}}), {"rCLFactEmInPerSubcontractori_GrDoc", "rCLFactEmInPerSubcontractori_GrDocLunaDoc"}},
    {both({{C::moneda, 1}}),
     {"rCLRestIncFaraAvansDet_MonedaDataScad_lei", "rCLRestIncFaraAvansDet_MonedaGestiuni",
      "rCLRestIncFaraAvansDet_MonedaDataScad"}},
    {both({{C::moneda, 1}, {C::loc, 2}}), {"rCLFactEmInPer_MonedaJudetLocalitDataFact"}},
    {both({{C::loc, 1}}), {"rCLVanzPeProdInPerCentr_Loc"}},
    {Layout{PeriodEdits::EndOnly, false, true, {{C::partener, 1}, {C::moneda, 2}}}, {"rFZRestPlataDet_MonedaScadenta"}},
    {Layout{PeriodEdits::None, true, false, {{C::partener, 1}, {C::moneda, 2}, {C::grPartener, 3}}},
     {"rCLRestIncEfFinanciareDet_MonedaGrPartPart", "rCLRestIncEfFinanciareCumulat_MonedaGrPartPart"}},
    {Layout{PeriodEdits::None, false, true, {{C::partener, 1}}}, {"rCLLimitaCreditareClientDet_Part"}},
    {both({{C::cont, 1}, {C::magazie, 2}}), {"rStocBalDet_ContMag"}},
    {both({{C::magazie, 1}, {C::articol, 2}}), {"rStocStocuriCurentePeMagContVechArt"}},
    {both({{C::comandaInt, 1}, {C::loc, 2}, {C::magazie, 3}, {C::articol, 4}, {C::cont, 5}}),
     {"rStocConsumDeMaterialePeDestinatii", "rStocConsumMaterialePeDestinatii_Centralizat"}},
    {both({}, true), {"rStocFisaMagazie", "rStocFisaMag_Incremental", "rTaVurBalIntrIesAmortiz_Grupe"}},
    {both({{C::cont, 1}}, true), {"rTaVurBalTaVur_Cont", "rTaVurBalTaVurCont_Det"}},
    {both({{C::loc, 1}}, true), {"rTaVurInventarPerPeLM_Det"}},
    {both({{C::comanda, 1}}), {"rCOFisaCont_Cercetare", "rCoRegJurnal_Cercetare", "rCoBal_Cercetare"}},
    // A customer-family code that had no layout of its own: its period and
    // the filters of the family that its name speaks of.
    {both({{C::partener, 1}, {C::cont, 2}, {C::grPartener, 3}}), {"rCLFactEmInPer_ContGrPart"}},
};

// ---------------------------------------------------------------- families

using D = DateSource;
// Date order for the stock families. For a period of 1 to 31 March the call gets 1, 31, 1, 1, 1
// and 31 March; the positions matter because planPrint copies them one to one into the plan.
constexpr std::array<DateSource, 6> kStartEndStart3{D::Start, D::End, D::Start, D::Start, D::Start, D::End};
// The same start and end three times over: 1 to 31 March gives 1, 31, 1, 31, 1, 31 March.
constexpr std::array<DateSource, 6> kPairs3{D::Start, D::End, D::Start, D::End, D::Start, D::End};
// Mixes today's date with the day before the period. With a period of 1 to 31 March 2024 printed
// on 10 April, the six dates are 10 April, 29 February, 10 April, 29 February, 1 March and 31
// March.
constexpr std::array<DateSource, 6> kAdvances{D::Today, D::StartMinusOne, D::Today, D::StartMinusOne, D::Start, D::End};

// Builds a family whose call carries six dates. Its templates stay empty because planPrint reads
// them just for the other call kind; the WHERE text comes wholly from the filters.
Family periodData(int number, QStringList codes, QList<FilterSpec> filters, std::array<DateSource, 6> dates,
                  PeriodWrite write = PeriodWrite::None) {
    Family f;
    f.number = number;
    f.codes = std::move(codes);
    f.filters = std::move(filters);
    f.call = CallKind::PeriodData;
    f.dates = dates;
    f.write = write;
    return f;
}

// Builds a family whose call carries a title and a WHERE text. The date sources keep their zero
// value and are not read for this call kind. A non-empty WHERE template replaces the filter text
// altogether, so a family should have either filters or a template: with both, the boxes would be
// checked but would not restrict the report.
Family titleAndWhere(int number, QStringList codes, QList<FilterSpec> filters, QString title, QString where,
                     PeriodWrite write = PeriodWrite::None) {
    Family f;
    f.number = number;
    f.codes = std::move(codes);
    f.filters = std::move(filters);
    f.call = CallKind::TitleAndWhere;
    f.titleTemplate = std::move(title);
    f.whereTemplate = std::move(where);
    f.write = write;
    return f;
}

// Month condition shared by the journal families 9 to 11. Both bounds come from the start date's
// month, so a start of 15 February 2024 selects 1 to 29 February whatever the end date is. The
// text has no "where" keyword, unlike the templates of families 4 and 8, which write their own.
const QString kJournalMonth = QStringLiteral(" (doc.data_doc between {first} and {last}) ");

// The codes of family 18. They share five filters although their layouts show fewer choosers; a
// filter whose box is empty simply adds no condition, which is what lets one family serve them
// all.
const QStringList kCustomerFamily = {
    "rCLBalFaraAvDet_ContPart", "rCLBalFaraAvCentr_ContPart", "rCLBalCuAvDet_MonedaPart", "rCLBalCuAvCentr_MonedaPart",
    "rCLBalFaraAvCentr_Cont", "rCLBalFaraAvCentr_ContPart_Lei", "rCLBalCuAvCentr_Part_Lei", "rCLBalCuAvDet_Part_Lei",
    "rCLBalFaraAvDet_ContPart_Lei", "rCLBalFaraAvCentr_Cont_Lei", "rCLBalCuAvDet_ContPart",
    "rCLFactEmInPer_MonedaGrPartPart", "rCLFactEmInPer_ContGrPart", "rCLFactEmInPer_ContPart",
    "rCLFactEmInPerDet_MonedaGrDocPart", "rCLFactEmInPer_MonedaJudetLocalitDataFact", "rCLFactEmInPer_MonedaPart",
    "rCLFactEmInPerCuIncasariAferente_PartMoneda", "rCLFactEmInPerCuIncasariAferente_PunctLucruPartMoneda",
    "rCLFactEmInPerSubcontractori_GrDoc", "rCLFactEmInPerSubcontractori_GrDocLunaDoc",
    "rCLFactEmSiIncasariInPerSubcontractoriDetaliat_ConturiClienti", "rCLIncasariInPerCentr_ContPart",
    "rCLIncasariInPerDet_ContPart", "rCLSahFactEmInPer_PunctLucruContClientContCorespondent",
    "rCLTopVanzInPerCentr_Clienti", "rCLTopVanzInPerCentr_Magazii", "rCLTopVanzInPerCentr_Comisionari",
    "rCLTopVanzInPerCentr_ComisionariProduse", "rCLRestIncCuGarantii_GrDocPart",
    "rCLRestIncFaraAvDet_MonedaPartTipDocNrDoc", "rCLRestIncFaraAvansDet_MonedaDataScad_lei",
    "rCLRestIncFaraAvansDet_MonedaGestiuni", "rCLRestIncFaraAvansDet_MonedaPartPunctLucru",
    "rCLRestIncFaraAvansDet_MonedaDataScad", "rCLRestIncFaraAvDet_MonedaContPart",
    "rCLRestIncDet_MonedaPartPuncteLucru", "rCLRestIncFaraGarDet_ContPerScadPart",
    "rCLRestIncFaraGarCentr_ContPerScadPart", "rCLRestIncFaraAvCentr_PartMonedaPerScad_lei",
    "rCLRestIncPeAgentiCentr_MonedaComisionarPart", "rCLRestIncPeAgentiDet_MonedaComisionarPart",
    "rCLRestIncCuAvDet_MonedaPartTipDocNrDoc", "rCLRestIncPeTermeneScadCuAvCentrOrizontal_ContPart_Lei",
    "rCLRestIncEfFinanciareDet_MonedaGrPartPart", "rCLRestIncEfFinanciareCumulat_MonedaGrPartPart",
    "rCLRestIncEfFinanciareDetaliat_MonedaGrPartPart", "rCLTopVanzSiIncasariLaDataCentr_Comisionari",
    "rCLVanzCuAdaosInPerCentr", "rCLTopVanzariInPerCentr_Produse", "rCLVanzariInPerCentr_Articol",
    "rCLVanzInPerCentr_Clienti", "rCLVanzInPerCentr_GrClientiClientiProduse", "rCLRestIncFaraAvCentr_MonedaContPart",
    "rCLVanzInPerCentr_JudLocalitClienti", "rCLVanzInPerCentr_JudLocalitParteneri", "rCLVanzInPerDet_ClientiProduse",
    "rCLVanzInPerDet_GrClientiClientiProduse", "rCLVanzInPerDet_ProduseClienti", "rCLVanzPeProdInPerCentr_Loc",
    "rCLAvizeNefacturateInPerioada_Loc", "rCLVanzOSSInPer", "rCLAdaosComInPerCentr", "rFZRestPlataCentr_MonedaContPart",
    // a balance code with the layout of its siblings, printed like them
    "rCLBalFaraAvDet_Part_Lei",
};

// These codes sit in family 19 beside codes that need no research run, so the flag is decided by
// code and not by family. The same three carry ExportExtra::ResearchAfter in kExports; a new
// research code has to be entered in both places.
const QStringList kResearchCodes = {"rCOFisaCont_Cercetare", "rCoBal_Cercetare", "rCoRegJurnal_Cercetare"};

// Builds the family table; families() calls it once. Filter order is the order of the conditions
// in the WHERE text. A column used with the account chooser must be a two-column row such as
// "(conts, conta)", because that chooser's box holds pairs, while the other choosers give single
// values.
QList<Family> makeFamilies() {
    // Shared by families 5 and 6, which filter alike and differ in their dates: family 5 repeats
    // the period, family 6 mixes in today and the day before the start.
    const QList<FilterSpec> suppliers = {
        {C::partener, "partener"}, {C::moneda, "moneda_fin"}, {C::cont, "(conts_avans, conta_avans)"}};
    // Lookup goes by code and stops at the first family that lists it, so a code should appear in
    // one family. The number takes no part in the lookup. A code with a layout but no family is
    // shown and then prints nothing.
    QList<Family> list = {
        periodData(1, {"rStocBalDet_ContMag"}, {{C::magazie, "magazie"}, {C::cont, "(conts_stoc, conta_stoc)"}},
                   kStartEndStart3),
        periodData(2, {"rStocStocuriCurentePeMagContVechArt"}, {{C::magazie, "magazie"}, {C::articol, "articol"}},
                   kStartEndStart3),
        periodData(3, {"rStocConsumDeMaterialePeDestinatii", "rStocConsumMaterialePeDestinatii_Centralizat"},
                   {{C::loc, "loc"},
                    {C::comandaInt, "com_int"},
                    {C::magazie, "magazie_sursa"},
                    {C::articol, "articol"},
                    {C::cont, "(conts_db, conta_db)"}},
                   kStartEndStart3),
        titleAndWhere(4, {"rCLNotificareDobanda"}, {}, QString(), QStringLiteral(" where data_incep = {first} ")),
        periodData(5,
                   {"rFZPlatiInPerDer_MonedaFurnizor", "rFZPlatiInPerDer_MonedaContFurnizor",
                    "rFZSolduriAvansuriFurnDet_ContFurn"},
                   suppliers, kPairs3),
        periodData(6, {"rFZBalAvDet_ContFurnizor"}, suppliers, kAdvances),
        periodData(7, {"rFZRestPlataDet_MonedaScadenta"}, {{C::partener, "partener"}, {C::moneda, "moneda"}},
                   kAdvances),
        titleAndWhere(8, {"rDeclaratieIntrastat"}, {}, QString(),
                      QStringLiteral(" where data_doc between {first} and {last} "), PeriodWrite::StartEnd),
        titleAndWhere(9, {"rFZJurnalCumpCuTVADeductibil"}, {},
                      QStringLiteral("Jurnal pentru Cumparari cu TVA Deductibila la plata document {luna}"),
                      kJournalMonth, PeriodWrite::StartEndSecondEndBeforeStart),
        titleAndWhere(10, {"rCLJurnalVanzariCuTVAInclus", "rCLJurnalVanzariCuTVAInclus_UENEU"}, {},
                      QStringLiteral("Jurnal pentru Vanzari cu TVA inclus {luna}"), kJournalMonth,
                      PeriodWrite::StartEnd),
        titleAndWhere(11, {"rFZJurnalCumpPL", "rFZJurnalCumpPLCercetare", "rFZJurnalCumpCumulat"}, {},
                      QStringLiteral("Jurnal cumparari {luna}"), kJournalMonth, PeriodWrite::StartEnd),
        // The title names the two dates; the list selects the whole month of
        // the start date, like the other month-based families.
        titleAndWhere(12, {"rFINListaCompensariInPer_Partener"}, {},
                      QStringLiteral("Lista compensari in perioada {start_txt} - {end_txt}"),
                      QStringLiteral(" (data_doc_fin between {first} and {last}) ")),
        titleAndWhere(13, {"rCLLimitaCreditareClientDet_Part"}, {{C::partener, "partener"}}, QString(), QString()),
        titleAndWhere(14, {"rFinBalantaDebitoriCreditori"}, {{C::partener, "deb_cred", FilterForm::DebCred}},
                      QString(), QString(), PeriodWrite::StartEnd),
        titleAndWhere(15, {"rStocFisaMagazie", "rStocFisaMag_Incremental"}, {}, QString(), QString(),
                      PeriodWrite::StartEnd),
        periodData(16, {"rTaVurBalTaVur_Cont", "rTaVurBalIntrIesAmortiz_Grupe", "rTaVurBalTaVurCont_Det"},
                   {{C::cont, "(conts_db_tav, conta_db_tav)"}}, kPairs3, PeriodWrite::StartEnd),
        periodData(17, {"rTaVurInventarPerPeLM_Det"}, {{C::loc, "cod_locm"}}, kPairs3, PeriodWrite::StartEnd),
        periodData(18, kCustomerFamily,
                   {{C::partener, "partener", FilterForm::CaseWhenIn},
                    {C::cont, "(conts_doc, conta_doc)"},
                    {C::moneda, "moneda"},
                    {C::grPartener, "gr_partener"},
                    {C::grDoc, "gr_doc"}},
                   kPairs3),
        periodData(19,
                   {"rCOFiseSahDet_ContContCorespondent", "rCOFisaContDet", "rCoBal_Analitica", "rCoBalanta_A",
                    "rCoBalanta_S", "rCoBal_AnaliticaValuta_4Egalitati", "rCoBal_Analitica_Cumumulata_Grup",
                    "rCoBal_Cercetare", "rCOFisaCont_Cercetare", "rCoRegJurnal_Cercetare", "rCOCheltVenPeLoc"},
                   {{C::partener, "partener"}, {C::moneda, "moneda_fin"}, {C::cont, "(conts, conta)"},
                    {C::comanda, "(com_int)"}},
                   kPairs3),
    };
    return list;
}

// Entries without a third value get ExportExtra::None. rCOCheltVenInAvansPer has an entry here but
// no print family, since planPrint answers that code with a message before it looks for one.
const QList<ExportTarget> kExports = {
    {{"rFZSolduriAvansuriFurnDet_ContFurn", "rFZBalAvDet_ContFurnizor"}, "frmExportExcelFurnViewBalAvans"},
    {{"rCOFisaContDet"}, "frmExportExcelViewContaSoldPerIncep"},
    {{"rCoBal_Analitica"}, "frmExportExcelViewContabBalAnTotaluriSCT"},
    {{"rCoBalanta_A"}, "frmExportExcelBalA"},
    {{"rCoBal_Cercetare"}, "frmExportExcelBalCO_Cercetare", ExportExtra::ResearchAfter},
    {{"rCoRegJurnal_Cercetare"}, "frmExportExcelRegJurnal_Cercetare", ExportExtra::ResearchAfter},
    {{"rCOCheltVenPeLoc"}, "frmExportExcelCheltVenPeLoc"},
    {{"rCLAdaosComInPerCentr"}, "frmExportAdaosComPer"},
    {{"rCOCheltVenInAvansPer"}, "frmExpExcelCheltVenAvans"},
    {{"rCOFisaCont_Cercetare"}, "frmExportExcelFisaCO_Cercetare", ExportExtra::ResearchAfter},
    {{"rCoBal_Analitica_Cumumulata_Grup"}, "frmExportExcelViewContabBalAnCumulatGrup"},
    {{"rCLRestIncFaraAvDet_MonedaContPart"}, "frmExportExcelViewDocComRest"},
    {{"rCLBalCuAvDet_ContPart"}, "frmExportExcelBalCuAvDet"},
    {{"rCLBalFaraAvDet_ContPart"}, "frmExportExcelBalFaraAvDet"},
    {{"rCLRestIncFaraAvCentr_MonedaContPart"}, "frmExportExcelCentrViewDocComRest"},
    {{"rCLAvizeNefacturateInPerioada_Loc"}, "frmExportExcelViewAvize"},
    {{"rDeclaratieIntrastat"}, "frmExportExcelViewDeclaratieIntrastat", ExportExtra::IntrastatDatesBefore},
    {{"rFZJurnalCumpCuTVADeductibil"}, "frmExportExcelJurnalCumpCuTVADeductibil"},
    {{"rFZJurnalCumpPL"}, "frmExportExcelJurnalCumpPL"},
    {{"rFZJurnalCumpPLCercetare"}, "frmExportExcelJurnalCumpPLCerc"},
    {{"rFZJurnalCumpCumulat"}, "frmExportExcelJurnalCumpCumulat"},
    {{"rFZRestPlataCentr_MonedaContPart"}, "frmExportExcelCentrViewDocComRestFZ"},
    {{"rStocStocuriCurentePeMagContVechArt"}, "frmExportExcelStocCurent"},
    {{"rStocConsumMaterialePeDestinatii_Centralizat", "rStocConsumDeMaterialePeDestinatii"},
     "frmExportExcelConsumMateriale"},
    {{"rTaVurBalTaVur_Cont", "rTaVurBalTaVurCont_Det"}, "frmExportBalTaVur_Cont"},
    {{"rTaVurInventarPerPeLM_Det"}, "frmExportInventarTaVur_LM"},
    {{"rCLJurnalVanzariCuTVAInclus", "rCLJurnalVanzariCuTVAInclus_UENEU"}, "frmExportJurnalVanzTVAinclus"},
};

// Both codes also have an export screen in kExports and a print family, so the XML output comes in
// addition to those and replaces neither.
const QList<XmlJournal> kXmlJournals = {
    {"rFZJurnalCumpPL",
     "select *\nfrom view_jurnal_cump2007\norder by eu_punct_lucru,\ntip_jurnal_c,\ndata_doc",
     "JurnalPentruCumparari.xml", "JurnalPentruCumparariFiles"},
    {"rFZJurnalCumpPLCercetare",
     "select *\nfrom view_jurnal_cump_plati_cercetare\norder by eu_punct_lucru,\ntip_jurnal_ovelt,\ndata_doc,\nnr_doc",
     "JurnalPentruCumparariCerc.xml", "JurnalPentruCumparariCercFiles"},
};

// ---------------------------------------------------------------- literal lists

// Reads the literals of a box; `pos` moves past what was read.
class ListReader {
public:
    // Keeps a reference to the text and does not copy it, so the string must outlive the reader; a
    // temporary passed here would leave it dangling after the statement.
    explicit ListReader(const QString& text) : s_(text) {}

    // atEnd, take and literal call this first, so blanks, tabs and line breaks are accepted
    // between any two tokens of a box.
    void skipBlanks() {
        while (pos_ < s_.size() && s_.at(pos_).isSpace()) ++pos_;
    }
    // Moves the position past trailing blanks before testing, so a box of blanks counts as empty
    // and blanks after the last value do no harm.
    bool atEnd() {
        skipBlanks();
        return pos_ >= s_.size();
    }
    // Consumes the character when it is next. On a mismatch it passes over blanks alone, so the
    // caller can still try another token at the same place.
    bool take(QChar c) {
        skipBlanks();
        if (pos_ < s_.size() && s_.at(pos_) == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // One string literal: '...' ('' for a quote) or E'...' (backslash escapes too).
    std::optional<QString> literal() {
        // On success the position stands just after the closing quote. On failure it may have
        // moved into the text, so the caller has to give up on the whole box and not try again.
        skipBlanks();
        bool escapes = false;
        // The prefix must touch its quote: no blanks are skipped after it, so "E 'a'" is refused.
        if (pos_ < s_.size() && (s_.at(pos_) == QLatin1Char('E') || s_.at(pos_) == QLatin1Char('e'))) {
            escapes = true;
            ++pos_;
        }
        // The bounds test comes first because at() must not be called past the end. Bare words and
        // numbers stop here: 411 without quotes is not a value, '411' is.
        if (pos_ >= s_.size() || s_.at(pos_) != QLatin1Char('\'')) return std::nullopt;
        ++pos_;
        QString value;
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_++);
            if (c == QLatin1Char('\'')) {
                // Looks one character ahead to tell a doubled quote from the closing one. 'a''b'
                // is read as a'b, whereas in 'a','b' the second quote is followed by a comma and
                // ends the value. The rule holds for the E form as well.
                if (pos_ < s_.size() && s_.at(pos_) == QLatin1Char('\'')) {
                    value += c;
                    ++pos_;
                    continue;
                }
                return value;
            }
            // A backslash has a meaning just after the E prefix; in a plain literal it falls
            // through and is kept as an ordinary character. So 'a\n' gives three characters and
            // E'a\n' gives two, the second being a line feed.
            if (escapes && c == QLatin1Char('\\')) {
                // Text that ends right after a backslash has no closing quote either, so it is
                // refused before the next character is read.
                if (pos_ >= s_.size()) return std::nullopt;
                const QChar e = s_.at(pos_++);
                switch (e.unicode()) {
                case 'n': value += QLatin1Char('\n'); break;
                case 't': value += QLatin1Char('\t'); break;
                case 'r': value += QLatin1Char('\r'); break;
                case 'b': value += QLatin1Char('\b'); break;
                case 'f': value += QLatin1Char('\f'); break;
                default: value += e; break;  // \\ \' and any other character stand for themselves
                }
                continue;
            }
            value += c;
        }
        return std::nullopt;  // not closed
    }

private:
    // Not owned; see the constructor for the lifetime it needs.
    const QString& s_;
    int pos_ = 0;
};

// Replaces each key wherever it occurs; keys missing from the text change nothing and an empty
// template stays empty. Keys include both braces, so {end} cannot match part of {end_txt}.
// Replacements run one after another over the same text, so a value must not itself contain a
// placeholder; the dates and month names passed by planPrint do not.
QString fillTemplate(QString text, const QMap<QString, QString>& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) text.replace(it.key(), it.value());
    return text;
}

// Expects a valid date; planPrint guarantees it by passing the result of sentDate.
QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }
// The month length comes from the date itself, so leap years work out: 10 February 2024 gives the
// 29th, 10 February 2023 the 28th.
QDate lastOfMonth(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

}  // namespace

// ---------------------------------------------------------------- choosers

const QList<ChooserDef>& choosers() { return kChoosers; }

// Each value of the enum has a row today, so the loop finds it. A value added without a row in
// kChoosers would silently get the first chooser, partener, with its captions and single-value
// parsing.
const ChooserDef& chooser(Chooser id) {
    for (const ChooserDef& s : kChoosers)
        if (s.id == id) return s;
    // Keeps the returned reference valid for a value without a row.
    return kChoosers.first();
}

// Reads the box as items separated by commas and rebuilds the list from the decoded values, so
// none of the operator's own text between or around the literals reaches the result. One
// unreadable item refuses the whole box. For instance " 'a' , E'b' " yields the values a and b,
// joined by a bare comma.
std::optional<QString> requoteList(const QString& text, bool pairs) {
    ListReader r(text);
    // An empty box is a success with an empty string, which whereText takes as no filter. It must
    // stay distinct from nullopt, which makes planPrint show a message.
    if (r.atEnd()) return QString();
    QStringList items;
    for (;;) {
        // A pair needs its parentheses, exactly two literals and the comma between them:
        // ('401','01') passes, while ('401') or '401','01' is refused. In the single-value branch
        // an opening parenthesis is refused in turn.
        if (pairs) {
            if (!r.take(QLatin1Char('('))) return std::nullopt;
            const auto a = r.literal();
            if (!a || !r.take(QLatin1Char(','))) return std::nullopt;
            const auto b = r.literal();
            if (!b || !r.take(QLatin1Char(')'))) return std::nullopt;
            items << QLatin1Char('(') + kvo::db::quoteLiteral(*a) + QLatin1Char(',') + kvo::db::quoteLiteral(*b) +
                         QLatin1Char(')');
        } else {
            const auto v = r.literal();
            if (!v) return std::nullopt;
            items << kvo::db::quoteLiteral(*v);
        }
        // The end is tested before the comma, so a comma must be followed by another item: "'a',"
        // goes round again, finds no literal and is refused.
        if (r.atEnd()) break;
        if (!r.take(QLatin1Char(','))) return std::nullopt;
    }
    return items.join(QLatin1Char(','));
}

// Both values are handed over in one arg() call, which substitutes them together, so a percent
// sign in the first text could not be taken for the second marker.
QString badBoxMessage(const ChooserDef& def) {
    return QStringLiteral("Selectia din caseta \"%1\" nu este o lista de valori valida. "
                          "Alegeti din nou cu butonul \"%2\".")
        .arg(def.hint, def.buttonCaption);
}

// ---------------------------------------------------------------- layouts

std::optional<Layout> layoutFor(const QString& code) {
    // QStringList::contains compares whole strings with case by default, so a code that differs in
    // one letter's case gets no layout.
    for (const LayoutRow& row : kLayouts)
        if (row.codes.contains(code)) return row.layout;
    return std::nullopt;
}

// Buttons and boxes stand in two fixed columns, rows 25 apart, with the box 2 lower than its
// button. Row 1 puts them at 11 and 13, row 5 at 111 and 113. Rows count from 1; row 0 would give
// negative tops.
int chooserButtonLeft() { return 274; }
int chooserBoxLeft() { return 399; }
int chooserButtonTop(int row) { return 25 * row - 14; }
int chooserBoxTop(int row) { return 25 * row - 12; }

// ---------------------------------------------------------------- families

const QList<Family>& families() {
    // Built on the first call and kept until the program ends, so pointers from familyOf stay
    // valid. The builder reads constants of this source file, so it must not be called from the
    // initialiser of a global elsewhere, which may run before they exist.
    static const QList<Family> list = makeFamilies();
    return list;
}

// The pointer refers into the shared table: the caller must not delete it and must test it for
// null.
const Family* familyOf(const QString& code) {
    for (const Family& f : families())
        if (f.codes.contains(code)) return &f;
    return nullptr;
}

// planPrint appends these to the family's own filters, so the place condition comes last. With a
// currency and a place chosen the text reads "where moneda in (...)  and loc in (...)".
QList<FilterSpec> extraFilters(const QString& code) {
    // The cost-place chooser of these two customer reports restricts them too.
    if (code == QLatin1String("rCLFactEmInPer_MonedaJudetLocalitDataFact") ||
        code == QLatin1String("rCLVanzPeProdInPerCentr_Loc"))
        return {{C::loc, QStringLiteral("loc")}};
    return {};
}

// planPrint combines this with the family's own flag, which neither builder function sets.
bool isResearchCode(const QString& code) { return kResearchCodes.contains(code); }

QString excelOnlyMessage() { return QStringLiteral("PDF indisponibil. Folositi exportul in excel"); }

// ---------------------------------------------------------------- WHERE rule

QString whereText(const QList<FilterSpec>& filters, const BoxTexts& boxes) {
    // The boxes must already have passed requoteList, because their text goes into the condition
    // unchanged. With no filled box the result is empty and carries no "where".
    QString where;
    for (const FilterSpec& f : filters) {
        // A chooser missing from the map gives an empty string and is skipped like an empty box.
        const QString box = boxes.value(f.chooser);
        if (box.isEmpty()) continue;
        // The two special forms write "where" themselves and ignore the column of the filter, so
        // they are correct only as the first filter of a family, as in families 14 and 18. The In
        // form after them sees a non-empty text and continues with "and". The CASE has no ELSE, so
        // rows of other partners give null, which WHERE treats as not matching.
        switch (f.form) {
        case FilterForm::CaseWhenIn:
            // The special forms are whole conditions of their own.
            where += QStringLiteral("where case when partener in (") + box + QStringLiteral(") then true end");
            break;
        case FilterForm::DebCred:
            where += QStringLiteral(" where view_balanta_deb_cred.deb_cred in (") + box + QStringLiteral(") ");
            break;
        // The first filled box decides the keyword, not the first filter: if partener is empty and
        // moneda filled, moneda gets "where". The pieces are joined with + and not with arg(), so
        // a value that contains something like %1 stays as it is.
        case FilterForm::In:
            where += (where.isEmpty() ? QStringLiteral("where ") : QStringLiteral("  and ")) + f.column +
                     QStringLiteral(" in (") + box + QLatin1Char(')');
            break;
        }
    }
    return where;
}

// ---------------------------------------------------------------- dates

QDate emptyDate() { return QDate(1899, 12, 30).addDays(-700000); }

// Year, month, day order leaves no doubt about which number is the month. Pass a valid date, since
// an invalid one formats to an empty text.
QString dateLiteral(const QDate& d) { return kvo::db::quoteLiteral(d.toString(QStringLiteral("yyyy-MM-dd"))); }

// ---------------------------------------------------------------- the print plan

PrintPlan planPrint(const PrintInput& in) {
    // Starts as Kind::Nothing, which is what the caller gets for a code without a family.
    PrintPlan plan;
    // A hidden edit may be empty: the operator could not fill it, and sentDate supplies the empty
    // date below. The start is tested before the end, so with both missing the start message is
    // shown.
    if (in.startVisible && !in.start.isValid()) {
        plan.kind = PrintPlan::Kind::Message;
        plan.message = kStartMissing;
        return plan;
    }
    if (in.endVisible && !in.end.isValid()) {
        plan.kind = PrintPlan::Kind::Message;
        plan.message = kEndMissing;
        return plan;
    }
    // Comes after the date checks, so this code first asks for its missing dates, and before the
    // family lookup, which would find nothing and end without a message.
    if (in.code == kExcelOnlyCode) {
        plan.kind = PrintPlan::Kind::Message;
        plan.message = excelOnlyMessage();
        return plan;
    }
    const Family* family = familyOf(in.code);
    if (!family) return plan;

    // The boxes read are those named by these filters, not those placed by the layout. Text left
    // in a box that is not shown still restricts the report if the family filters by it, so the
    // caller has to empty such boxes.
    const QList<FilterSpec> filters = family->filters + extraFilters(in.code);
    BoxTexts boxes;
    // All boxes are parsed before anything of the request is filled in. The first bad one, in
    // filter order, ends the plan with a message naming its chooser, so no report goes out with a
    // condition quietly dropped.
    for (const FilterSpec& f : filters) {
        const ChooserDef& def = chooser(f.chooser);
        const auto quoted = requoteList(in.boxes.value(f.chooser), def.pairs);
        if (!quoted) {
            plan.kind = PrintPlan::Kind::Message;
            plan.message = badBoxMessage(def);
            return plan;
        }
        boxes.insert(f.chooser, *quoted);
    }

    // From here on both dates are valid, which the month and day arithmetic below relies on.
    const QDate start = sentDate(in.start);
    const QDate end = sentDate(in.end);
    plan.kind = PrintPlan::Kind::Send;
    plan.call = family->call;
    plan.research = family->research || isResearchCode(in.code);
    const QString filterWhere = whereText(filters, boxes);
    if (family->call == CallKind::PeriodData) {
        // Position i of the family's sources fills position i of the call. With a hidden, empty
        // start, as for rFZRestPlataDet_MonedaScadenta, Start gives the empty date and
        // StartMinusOne the day before it.
        for (int i = 0; i < 6; ++i) {
            switch (family->dates[static_cast<size_t>(i)]) {
            case DateSource::Start: plan.dates[static_cast<size_t>(i)] = start; break;
            case DateSource::End: plan.dates[static_cast<size_t>(i)] = end; break;
            case DateSource::Today: plan.dates[static_cast<size_t>(i)] = in.today; break;
            case DateSource::StartMinusOne: plan.dates[static_cast<size_t>(i)] = start.addDays(-1); break;
            }
        }
        plan.where = filterWhere;
    } else {
        // The month bounds and the month name follow the start date alone. For 15 February to 10
        // April 2024, {first} and {last} are 1 and 29 February, while {end_txt} is 10.04.2024. The
        // month name is written in the application's default locale, the two text dates with fixed
        // digits and dots.
        const QMap<QString, QString> values = {
            {QStringLiteral("{first}"), dateLiteral(firstOfMonth(start))},
            {QStringLiteral("{last}"), dateLiteral(lastOfMonth(start))},
            {QStringLiteral("{start}"), dateLiteral(start)},
            {QStringLiteral("{end}"), dateLiteral(end)},
            {QStringLiteral("{luna}"), QLocale().toString(start, QStringLiteral("MMMM yyyy"))},
            {QStringLiteral("{start_txt}"), start.toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("{end_txt}"), end.toString(QStringLiteral("dd.MM.yyyy"))},
        };
        plan.title = fillTemplate(family->titleTemplate, values);
        // An empty template, as in families 13 to 15, hands the choice to the filters, and with no
        // filled box the WHERE text is then empty too.
        plan.where = family->whereTemplate.isEmpty() ? filterWhere : fillTemplate(family->whereTemplate, values);
    }
    // Independent of the call kind: families 16 and 17 send six dates and fill the row as well.
    // With None the row keeps its default state.
    switch (family->write) {
    case PeriodWrite::None: break;
    case PeriodWrite::StartEnd:
        plan.periodRow.data_incep = start;
        plan.periodRow.data_sf = end;
        break;
    // Adds a second end, the day before the period: a start of 1 March 2024 gives 29 February in
    // data_sf_f.
    case PeriodWrite::StartEndSecondEndBeforeStart:
        plan.periodRow.data_incep = start;
        plan.periodRow.data_sf = end;
        plan.periodRow.data_sf_f = start.addDays(-1);
        break;
    }
    return plan;
}

// ---------------------------------------------------------------- export screens

const QList<ExportTarget>& exportTargets() { return kExports; }

// Returns a pointer into the constant table, valid for the life of the program, or null for a code
// that has no XML output; the caller must test it.
const XmlJournal* xmlJournalFor(const QString& code) {
    for (const XmlJournal& j : kXmlJournals)
        if (j.code == code) return &j;
    return nullptr;
}

}  // namespace kvo::raportnou

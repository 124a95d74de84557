#pragma once
// The balance confirmation with the year's movements, shared by the customer
// ("CLExtrConfirmSoldC_R") and supplier ("FZExtrConfirmSoldC_R") lists: the
// opening balance at the end of the previous year, the documents and
// settlements of the year up to the end of the chosen month and the closing
// balance, one letter per partner (its rows by partner first), over
// view_partener_bal. A run with "Conversie Lei" prints every amount in lei
// (each row's own lei figures of the view) and says so ("-Conversie Lei-").
#include "core/screens/u_listReportScreen.h"

#include <QDate>
#include <QString>

namespace kvo::lists {

struct YearLetter {
    QString side;      // "urm_incasare" (customers) or "urm_plata" (suppliers)
    QString project;   // the report project of the letter pages
    QString tipizat;   // the printed-form family of the variant chooser
    QString page;      // the default page of a run in the document's currency
    QString pageLei;   // the default page of a run in lei
};

// The period of a chosen date: the opening balance at the end of the
// previous year (data_sf = data_sf_f), the movements from 1 January to the
// end of the chosen month (data_incep_bal .. data_sf_bal); the other dates
// today.
kvo::PeriodDates yearLetterDates(const QDate& chosen, const QDate& today);

// The letter's query in the document's currency or in lei, its rows by
// partner first (dataset "dsview_partener_bal").
ReportQuery yearLetterQuery(const YearLetter& l, bool lei);

// OK of the letter: both edits on one date (else the message and nothing
// runs); with "Export Excel" the workbook of the query at the letter's
// period (the sums per partner and currency, or the rows in lei); otherwise
// the builder with the query, the variant chooser and the page.
void yearLetterRun(ListReportScreen& s, const ListCode& r, const YearLetter& l);

}  // namespace kvo::lists

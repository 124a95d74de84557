/*
 * Builds the table of collection lists and the screen that offers it. incasariCodes pairs each
 * code with its query parts, and row adds what the codes share: the builder, the payment period,
 * the report project and a page named after the code. The constructor relabels the inherited date
 * edits for financial documents and hands the table to setCodes. The codes bring no run function
 * of their own, so a new list is a matter of one more entry here.
 */
#include "lists/customers/u_frmList_Clienti_Incasari.h"
#include "lists/customers/u_customerLists.h"

#include "core/screens/u_screens.h"

#include <QCheckBox>
#include <QLabel>

using namespace kvo::lists;

namespace {

// ---------------------------------------------------------------- SQL texts
const QString kProject = QStringLiteral("Rv_Incasari_Clienti.rav");
const QString DS = QStringLiteral("dsview_inc_pl_per");
const QString kSel = QStringLiteral("select * from view_inc_pl_per");
// The case has no else, so a false or null urm_incasare gives null, and a where drops null just
// like false; only rows with a true flag stay.
const QString kWh = QStringLiteral("where case when urm_incasare then true end");

// The code goes in twice, as the key and as the page name, so renaming a code also changes the
// page that is looked for.
ListCode row(const QString& code, const ReportQuery& report) {
    return customerRow(code, Builder::CreateSql, report, DateFamily::PaymentPeriod, kProject, code, {});
}

QList<ListCode> incasariCodes() {
    // The arguments follow the field order of ReportQuery except for view, which moves behind the
    // order text so that it and the dataset can be left out.
    const auto q = [](const QString& select, const QString& where, const QString& order, const QString& view = {},
                      const QString& ds = DS) { return ReportQuery{view, select, where, order, ds}; };
    QList<ListCode> t;
    // The comparison is strict: a payment of 5 March for an invoice of 10 March is listed, one
    // made on the invoice day is not.
    t << row("CLIncasAntR", q("select * from view_inc_pl_per ",
                              "where data_doc_com > data_doc_fin and case when urm_incasare then true end ",
                              "order by partener, data_doc_com, data_doc_fin, tip_doc_fin "));
    for (const auto& [code, order] :
         {std::pair{QString("CLIncasGestCliD"), QString("order by conts_doc, conta_doc, magazie_sursa, data_doc_fin, partener")},
          std::pair{QString("CLIncasComC"), QString("order by com_int")},
          std::pair{QString("CLIncasCliComD"), QString("order by partener, data_doc_fin")},
          std::pair{QString("CLIncasDatEmCliD"), QString("order by an_doc_com, luna_doc_com, data_doc_fin, tip_doc_fin ")}})
        t << row(code, q("select * from view_inc_pl_per ", kWh + "  ", order));
    // The inner join keeps the 'Ch_INC' type only, and this is the one entry that fills the view
    // field. The document number leads the sort, with the date deciding between equal numbers.
    t << row("CLIncasChitD", q("select * from view_inc_pl_per join tip_doc on view_inc_pl_per.tip_doc_fin = tip_doc.tip_doc  ",
                               "where tip_doc.tip_doc = 'Ch_INC'", "order by nr_doc_fin , data_doc_fin ",
                               "view_inc_pl_per"));
    for (const auto& [code, order] :
         {std::pair{QString("CLIncasContZileD"), QString("order by conts_doc, conta_doc, data_doc_fin, partener")},
          std::pair{QString("CLIncasCliC"), QString("order by partener,moneda_fin")},
          std::pair{QString("CLIncasCliD"), QString("order by gr_partener,partener,moneda_fin, data_doc_fin")},
          std::pair{QString("CLIncasContCliD"), QString("order by conts_doc,conta_doc,partener, data_doc_fin")},
          std::pair{QString("CLIncasContCliC"), QString("order by conts_doc,conta_doc,partener, data_doc_fin")},
          std::pair{QString("CLIncasModPlCliD"), QString("order by tip_doc_fin, partener, data_doc_fin")},
          std::pair{QString("CLIncasModPlC"), QString("order by tip_doc_fin")}})
        t << row(code, q(kSel, kWh, order));
    // subcontracting: no WHERE of their own
    t << row("CLIncasSubc", q("select * from view_subcontractari_plati", {}, "order by conts_doc,conta_doc,partener, data_doc_fin",
                              {}, "dsview_plati_subc"));
    t << row("CLIncasFaraSubc", q("select * from view_subcontractari_rest_plata", {},
                                  "order by conts_doc,conta_doc,partener, data_doc_fin", {}, "dsview_subcontractari_rest_plata"));
    // The commission is worked out line by line: 2000 at 5 percent gives 2000 * 5 / 100 = 100. A
    // null amount or percentage leaves it null, not zero.
    t << row("CLIncasCsZileIntCliD",
             q("select view_inc_pl_per_comis.*, (val_mon_marfa * proc_comis / 100) as comision from view_inc_pl_per_comis ",
               kWh + " ", "order by comisionar, data_doc_fin, partener, nr_doc_com, tip_doc_fin, nr_doc_fin", {},
               "dsView_inc_pl_per_comis"));
    for (const auto& [code, order] : {std::pair{QString("CLIncasGarDestCliD"), QString("order by loc, partener, com_int")},
                                      std::pair{QString("CLIncasGarCliD"), QString("order by partener, com_int")},
                                      std::pair{QString("CLIncasGarModPlCliD"), QString("order by tip_doc_fin, partener")}})
        t << row(code, q(kSel, kWh + " ", order));
    return t;
}

}  // namespace

TfrmList_Clienti_Incasari::TfrmList_Clienti_Incasari(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Incasari clienti"));
    Label2->setText(QStringLiteral("Data Inceput Document Finanaciar"));
    cxDateEdit1->setObjectName(QStringLiteral("DateTimePicker1"));
    Label3->setText(QStringLiteral("Data Sfarsit Document Financiar"));
    cxDateEdit2->setObjectName(QStringLiteral("DateTimePicker2"));
    chbLei->hide();
    ChCont->hide();
    setCodes(incasariCodes());
    setShowRules({accountingMonthRule()});
}

KVO_REGISTER_SCREEN(TfrmList_Clienti_Incasari, frmList_Clienti_Incasari, kvo::screens::Mode::Modal);

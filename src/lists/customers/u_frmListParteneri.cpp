/*
 * Offers three customer lists whose SQL is fixed, so nothing the user ticks changes which rows
 * come back. The constructor hides the controls that have no bearing on them, then wraps each
 * statement in a ListCode with its own dataset name, page and hook. When a code is run, its hook
 * loads the statement into that dataset and sends the rows either to Excel or to the report page.
 */
#include "lists/customers/u_frmListParteneri.h"
#include "lists/customers/u_customerLists.h"

#include "core/screens/u_screens.h"

#include "platform/db/query.h"

#include <QCheckBox>
#include <QLabel>

using namespace kvo::lists;

// Active customers with their default bank account: the account's
// condition sits in the join, so a customer whose accounts are none of them
// the default one is listed with empty bank columns.
const QString TfrmListParteneri::kPartenerSql = QStringLiteral(
    "select partener.*, cast(partener_banca.banca as varchar(50)) as banca, cast(partener_banca.cont_banca as "
    "varchar(50)) as cont_banca from partener left join partener_banca on partener_banca.partener = partener.partener "
    "and coalesce(partener_banca.da_nu_implicit,true) where partener.da_nu_client and not partener.discontinued order by "
    "partener.partener");
// Contacts not discontinued (a customer whose contacts all are is left out)
// and work points.
const QString TfrmListParteneri::kContactSql = QStringLiteral(
    "select partener.partener, partener.telefon, partener.adresa, partener.email_adr, partener.comisionar_default, "
    "partener.cod_eu_la_partener, partener_contact.persoana_contact, partener_contact.telefon as telefon_contact, "
    "partener_contact.functie, partener_contact.email_adr as email_adr_contact, "
    "partener_punct_lucru.partener_punct_lucru, partener_punct_lucru.cod_fiscal_partener_punct_lucru, "
    "partener_punct_lucru.localit_punct_lucru, partener_punct_lucru.adresa_punct_lucru, partener_punct_lucru.telefon_pl, "
    "partener_punct_lucru.email_adr_pl from partener left join partener_contact on partener_contact.partener = "
    "partener.partener left join partener_punct_lucru on partener_punct_lucru.partener = partener.partener where "
    "partener.da_nu_client and not partener.discontinued and (not coalesce(partener_contact.discontinued,false)) order "
    "by partener.partener, partener_contact.persoana_contact");
// Contacts and the latest open contract ('Contr_C', not cancelled, not closed).
const QString TfrmListParteneri::kContactKvoSql = QStringLiteral(
    "select partener.partener, partener.telefon, partener.adresa, partener.email_adr, partener.comisionar_default, "
    "partener.cod_eu_la_partener, partener_contact.persoana_contact, partener_contact.telefon as telefon_contact, "
    "partener_contact.functie, partener_contact.email_adr as email_adr_contact, contract.nr_doc_contract, "
    "contract.data_doc_contract from partener left join partener_contact on partener_contact.partener = "
    "partener.partener left join (select distinct partener, first_value(nr_doc) over w as nr_doc_contract, "
    "first_value(data_doc) over w as data_doc_contract from doc where tip_doc = 'Contr_C' and data_anulare is null and "
    "data_inchidere is null window w as (partition by partener order by data_doc desc, nr_doc desc)) contract on "
    "contract.partener = partener.partener where partener.da_nu_client and not partener.discontinued and (not "
    "coalesce(partener_contact.discontinued,false)) order by partener.partener, partener_contact.persoana_contact");

TfrmListParteneri::TfrmListParteneri(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Liste clienti"));
    // The hook below reads neither dates nor these tick boxes, so they are hidden rather than left
    // on screen without effect. The casts give the braced list a single element type; labels, date
    // boxes and check boxes are different classes and the loop could not deduce one from them.
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(cxDateEdit1), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(cxDateEdit2), static_cast<QWidget*>(chp), static_cast<QWidget*>(chgrp),
                       static_cast<QWidget*>(ChCont), static_cast<QWidget*>(chbLei)})
        w->hide();
    QList<ListCode> t;
    // Each tuple is code, page, SQL and dataset name. The literals are wrapped in QString so that
    // all three tuples have the same type; one bare literal would stop the list from compiling.
    for (const auto& [code, page, sql, ds] :
         {std::tuple{QString("Clienti"), QString("ListParteneri"), kPartenerSql, QString("dspartener")},
          std::tuple{QString("ClientiContacte"), QString("ClientiContacteKvo"), kContactSql, QString("dspartener_contact")},
          std::tuple{QString("ClientiContacteKvo"), QString("ListaClientiKvo"), kContactKvoSql,
                     QString("dspartener_contact_kvo")}}) {
        ListCode c;
        c.codes = QStringList{code};
        c.builder = Builder::None;
        // The statement carries its own WHERE and ORDER BY, so the view, where and order fields
        // stay empty. The hook reads back the two that are filled, select and dataset.
        c.report = ReportQuery{{}, sql, {}, {}, ds};
        c.project = QStringLiteral("Rv_ListParteneri.rav");
        c.page = page;
        c.rptFiltrat = false;
        // the fixed query, no period
        c.hook = [](ListReportScreen& s, const ListCode& r, const QString&) {
            // The lambda captures nothing and takes everything from the row passed in, which is
            // why one body serves all three codes.
            kvo::db::Query& d = s.dataset(r.report.dataset);
            // Closed first, so that the new text does not replace that of a result still open from
            // an earlier run.
            d.close();
            d.setSql(r.report.select);
            if (s.chbxls->isChecked()) {
                // The export receives the opening as a callback, which returns true once open()
                // has come back.
                s.exportExcel(d, [&] {
                    d.open();
                    return true;
                });
                // Without this return a workbook run would go on to print the page as well.
                return;
            }
            // The guard stands before open() and lasts until printPage has returned, so the rows
            // stay available while the page is made and the query is closed even when either call
            // throws.
            CloseOnExit close{d};
            d.open();
            // The false is the lei marker: these lists have no converted amounts.
            s.printPage(r.project, r.page, false, r);
        };
        t << c;
    }
    setCodes(t);
}

KVO_REGISTER_SCREEN(TfrmListParteneri, frmListParteneri, kvo::screens::Mode::Modal);

/*
 * Lists sales lines that carry a discount or whose price differs from the correct one. The
 * constructor describes one code with its query, page and hook. The hook hands an Excel run to the
 * common path; otherwise it opens the dataset, passes both dates to the report project and prints.
 */
#include "lists/customers/u_frmListAbateri.h"
#include "lists/customers/u_customerLists.h"

#include "core/screens/u_screens.h"

#include "platform/report/report.h"

#include <QCheckBox>
#include <QLabel>

using namespace kvo::lists;

// A null in either price makes the second test null, so such a line is listed through its discount
// alone.
const QString TfrmListAbateri::kWhere = QStringLiteral(
    "where ((proc_discount_aplicat<>0 and proc_discount_aplicat is not null) or pret_corect<>pret)");

TfrmListAbateri::TfrmListAbateri(QWidget* parent) : ListReportScreen(parent) {
    setWindowTitle(QStringLiteral("Abateri de la pret"));
    Label2->setText(QStringLiteral("DataInceput"));
    cxDateEdit1->setObjectName(QStringLiteral("DateTimePicker1"));
    Label3->setText(QStringLiteral("DataSfarsit"));
    cxDateEdit2->setObjectName(QStringLiteral("DateTimePicker2"));
    chbLei->hide();
    ChCont->hide();
    ListCode c;
    c.codes = QStringList{QStringLiteral("CLAbateriPreturi")};
    c.partnerKind = QStringLiteral("da_nu_client");
    c.report = ReportQuery{{}, QStringLiteral("select * from view_doc_poz_abatere"), kWhere,
                           QStringLiteral(" order by data_doc,tip_doc,nr_doc,scv"), QStringLiteral("dsView_discount_abateri")};
    c.family = DateFamily::DocPeriod;
    c.project = QStringLiteral("Rv_AbateriAdaosDiscount.rav");
    c.page = QStringLiteral("Report1");
    c.hook = [](ListReportScreen& s, const ListCode& r, const QString& code) {
        if (s.chbxls->isChecked()) {
            s.commonRun(r, code);
            return;
        }
        kvo::db::Query& ds = s.dataset(r.report.dataset);
        // Created before the builder runs, so a refused build, an exception and a finished print
        // all close the dataset.
        CloseOnExit close{ds};
        if (!s.callBuilder(r, r.report, s.datesFor(r))) return;
        kvo::report::ReportProject& rv = s.project(r.project);
        // The page receives its period as text: 5 March 2024 becomes 05.03.2024.
        rv.setParam(QStringLiteral("Data_Incep"), s.cxDateEdit1->date().toString(QStringLiteral("dd.MM.yyyy")));
        rv.setParam(QStringLiteral("Data_Sf"), s.cxDateEdit2->date().toString(QStringLiteral("dd.MM.yyyy")));
        s.printPage(r.project, r.page, false, r);
    };
    setCodes({c});
    setShowRules({accountingMonthRule()});
}

KVO_REGISTER_SCREEN(TfrmListAbateri, frmListAbateri, kvo::screens::Mode::Modeless);

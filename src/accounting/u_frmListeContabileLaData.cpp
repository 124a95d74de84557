#include "accounting/u_frmListeContabileLaData.h"

#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>

KVO_REGISTER_SCREEN(TfrmListeContabileLaData, frmListeContabileLaData, kvo::screens::Mode::Modal);

namespace {
// The difference of each open remainder at the month's end: its value at
// the month-end rate (curs_sf_luna) against the rate it is carried at
// (curs_reevaluare: its own, or that of the last revaluation before the
// month), as view_doc_com_rest_dif_curs defines it; the difference split
// into a gain and a loss in lei (a rise of the rate is a gain on a
// customer's remainder and a loss on a supplier's).
const QString kDifCurs = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, partener, moneda, rest_mon_com, diferenta_curs,"
    " cast(case when (urm_incasare and diferenta_curs > 0) or (not urm_incasare and diferenta_curs < 0)"
    " then abs(diferenta_curs) else 0 end as numeric(18,2)) as castig_curs,"
    " cast(case when (urm_incasare and diferenta_curs < 0) or (not urm_incasare and diferenta_curs > 0)"
    " then abs(diferenta_curs) else 0 end as numeric(18,2)) as pierdere_curs,"
    " curs_evidenta as curs_reevaluare, curs_inchidere_luna as curs_sf_luna, conts_doc, conta_doc, data_sf, data_sf_f,"
    " cast(case when urm_incasare then 'Clienti' when urm_plata then 'Furnizori' end as varchar(10)) as provenienta"
    " from view_doc_com_rest_dif_curs"
    " where moneda<>'Lei' and coalesce(rest_mon_com,0) <> 0"
    " and (conts_doc) in (select conts from conts where da_nu_disponibilitati)"
    " order by provenienta, moneda, conts_doc, conta_doc, data_doc, tip_doc, nr_doc");
}

TfrmListeContabileLaData::TfrmListeContabileLaData(QWidget* parent) : LedgerReportScreen(parent) {
    setObjectName(QStringLiteral("frmListeContabileLaData"));
    setWindowTitle(QStringLiteral("Diferente de curs"));
    Label1->hide();
    cxDateEdit1->hide();
    Label2->setText(QStringLiteral("La sfarsit luna"));
    chcont->hide();
    dsview_doc_com_rest.setConnection(dsdata_list.connection());
    dsview_doc_com_rest.setSql(kDifCurs);
    RvLDifCurs.setProjectFile(QStringLiteral("rpt_kvo\\RvLDifCurs.rav"));
    RvLDifCurs.setDataConnection(QStringLiteral("RDSCEu"), &dseu);
    RvLDifCurs.setDataConnection(QStringLiteral("RDSCData_list"), &dsdata_list);
    RvLDifCurs.setDataConnection(QStringLiteral("RDSCview_doc_com_rest"), &dsview_doc_com_rest);
}

TfrmListeContabileLaData::~TfrmListeContabileLaData() = default;

QString TfrmListeContabileLaData::sql() { return kDifCurs; }

kvo::PeriodRow TfrmListeContabileLaData::periodOf(const QDate& d) {
    kvo::PeriodRow row;
    QDate end;
    if (d.isValid()) end = QDate(d.year(), d.month(), 1).addMonths(1).startOfDay().addMSecs(-1).addDays(-1).date();
    row.data_sf = end;
    row.data_sf_f = end;
    return row;
}

void TfrmListeContabileLaData::formShow() {
    chbxls->setChecked(false);
    lblExport->hide();
    setPeriod(QDate(), dataCo());
    dsaplicatie.close();
    if (dseu.isActive()) dseu.refresh();
    else dseu.open();
}

void TfrmListeContabileLaData::okAction() {
    const QList<Code> all{{QStringLiteral("LDifCurs"), &dsview_doc_com_rest, kDifCurs, true, &RvLDifCurs,
                           QStringLiteral("LDifCurs")}};
    struct Close {
        TfrmListeContabileLaData* s;
        const QList<Code>& all;
        ~Close() { s->closeAll(all); }
    } close{this, all};
    const QString code = kvo::currentReportCode();
    const Code* c = findCode(all, code);
    Code none;
    none.code = code;
    produce(periodOf(endDate()), c ? *c : none);
}

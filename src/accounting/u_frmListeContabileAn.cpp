/*
 * Prints the general ledger from one dataset through one report project. Showing the dialog
 * presets the day before dataCo and loads the company row; OK turns the chosen day into a period
 * with periodOf and hands it, with the dataset and the page, to the base's produce, whose callback
 * prints. The query text has no parameters, so the year reaches it through that period row.
 */
#include "accounting/u_frmListeContabileAn.h"

#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>

KVO_REGISTER_SCREEN(TfrmListeContabileAn, frmListeContabileAn, kvo::screens::Mode::Modal);

namespace {
const QString kCarteMare = QStringLiteral("select * from view_contab_carte_mare order by conts,luna,conts_coresp");
}

TfrmListeContabileAn::TfrmListeContabileAn(QWidget* parent) : LedgerReportScreen(parent) {
    setObjectName(QStringLiteral("frmListeContabileAn"));
    setWindowTitle(QStringLiteral("Cartea mare"));
    Label1->setText(QStringLiteral("AN"));
    Label2->hide();
    cxDateEdit2->hide();
    chbxls->hide();
    dsview_contab_carte_mare.setConnection(dsdata_list.connection());
    dsview_contab_carte_mare.setSql(kCarteMare);
    Rv_Carte_Mare.setProjectFile(QStringLiteral("rpt_kvo\\Rv_Carte_Mare.rav"));
    Rv_Carte_Mare.setDataConnection(QStringLiteral("CarteMare_RVDSCeu"), &dseu);
    Rv_Carte_Mare.setDataConnection(QStringLiteral("CarteMare_RVDSCdata_list"), &dsdata_list);
    Rv_Carte_Mare.setDataConnection(QStringLiteral("CarteMare_RVDSCview_contab_carte_mare"), &dsview_contab_carte_mare);
}

TfrmListeContabileAn::~TfrmListeContabileAn() = default;

QString TfrmListeContabileAn::sql() { return kCarteMare; }

// With dataCo 1 March 2024, a day in 2024 gives 1 January to 29 February 2024, while a day in 2022
// gives 1 January to 30 December 2022. With dataCo 1 January 2023 the year 2022 ends on 31
// December, since the cap applies only past that day. An invalid date leaves its own field
// invalid.
kvo::PeriodRow TfrmListeContabileAn::periodOf(const QDate& chosen, const QDate& dataCo) {
    kvo::PeriodRow row;
    row.data_incep = chosen.isValid() ? QDate(chosen.year(), 1, 1) : QDate();
    QDate end = dataCo.isValid() ? dataCo.addDays(-1) : QDate();
    if (chosen.isValid() && end.isValid() && end > QDate(chosen.year(), 12, 31)) {
        // the last moment of the year minus one day, as the date column keeps it
        end = QDate(chosen.year() + 1, 1, 1).startOfDay().addMSecs(-1).addDays(-1).date();
    }
    row.data_sf = end;
    return row;
}

void TfrmListeContabileAn::formShow() {
    const QDate co = dataCo();
    // When dataCo is 1 January 2024 the preset is 31 December 2023, so OK without a change takes
    // the year 2023.
    setPeriod(co.isValid() ? co.addDays(-1) : QDate(), QDate());
    if (dseu.isActive()) dseu.refresh();
    else dseu.open();
    chcont->setVisible(true);
}

void TfrmListeContabileAn::okAction() {
    const QString code = kvo::currentReportCode();
    struct Close {
        TfrmListeContabileAn* s;
        ~Close() {
            s->dsview_contab_carte_mare.close();
            s->dsdata_list.close();
        }
    } close{this};
    // a selection of an earlier run never restricts this one
    dsview_contab_carte_mare.setFiltered(false);
    dsview_contab_carte_mare.setFilter(QString());
    Code c;
    c.code = code;
    if (code == QLatin1String("ListCM")) {
        c.dataset = &dsview_contab_carte_mare;
        c.project = &Rv_Carte_Mare;
        c.page = QStringLiteral("Carte_Mare");
    }
    // An unknown code leaves c.dataset null; the callback then returns before the selector or the
    // project is touched.
    produce(periodOf(startDate(), dataCo()), c, [&] {
        if (!c.dataset) return;
        if (chcont->isChecked()) {
            // the general ledger prints: the selector has no Excel path here
            kvo::showAccountSelector(QStringLiteral("frmConts_select"),
                                     kvo::accounting::selectorCaller(this, {&dsview_contab_carte_mare},
                                                                     [this](const QString& page) {
                                                                         Rv_Carte_Mare.executeReport(page);
                                                                     }));
        } else {
            Rv_Carte_Mare.executeReport(c.page);
        }
    });
}

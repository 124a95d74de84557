/*
 * Shows whether the asset calendar can be started and writes its first row. Each show rereads two
 * queries and reduces them to two dates and a row count; stateFor turns these into texts and
 * settings, which applyState puts on the controls. The click does not rely on what was displayed:
 * the server works out the month again under a table lock. Afterwards either the date box is
 * refreshed or, when no row was inserted, the whole state is read and shown anew.
 */
#include "fixedassets/u_frmInit_Amo.h"

#include "ui_u_frmInit_Amo.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QPalette>
#include <QShowEvent>

namespace {

// ---- SQL texts
const QString kSqlAplicatie = QStringLiteral("select * from aplicatie where aplicatie = 'Contabilitate'");
// The order makes the earliest month the first row, which is the one showDataAmo displays after an
// open.
const QString kSqlData_Amo = QStringLiteral("select * from data_amo order by data_amo");
// The calendar's lock, the one the depreciation run and its cancellation take.
const QString kSqlLockData_Amo = QStringLiteral("lock table data_amo in exclusive mode");
// The first month, from the accounting row as it is now, only while the
// calendar is empty (under the lock above).
const QStringList kSqlInitializare = {
    QStringLiteral("insert into data_amo (data_amo, data_timp_crt, emitent)"),
    QStringLiteral("select case when a.data_co - a.data_sold_initial = 1"),
    QStringLiteral("            then cast(date_trunc('month', a.data_sold_initial) as date)"),
    QStringLiteral("            else cast(date_trunc('month', a.data_co - 1) as date)"),
    QStringLiteral("       end,"),
    QStringLiteral("       now(), :emitent"),
    QStringLiteral("  from aplicatie a"),
    QStringLiteral(" where a.aplicatie = 'Contabilitate'"),
    QStringLiteral("   and a.data_sold_initial is not null"),
    QStringLiteral("   and a.data_co is not null"),
    QStringLiteral("   and not exists (select 1 from data_amo)"),
};

// ---- texts
const QString kContabilitateTrebuie = QStringLiteral("Contabilitatea trebuie initializata!");
const QString kContabilitatePoate = QStringLiteral("Contabilitatea poate fi initializata!");
const QString kContabilitateAFost = QStringLiteral("Contabilitatea a fost initializata!");
const QString kMfNuPot = QStringLiteral("Mijloacele fixe nu pot fi initializate!");
const QString kMfPot = QStringLiteral("Mijloacele fixe pot fi initializate! Apasati butonul!");
const QString kMfDejaInitializate = QStringLiteral("Mijloacele fixe au fost deja initializate!");
const QString kMfDoarLunaInCurs =
    QStringLiteral("Mijloacele fixe pot fi initializate doar la luna in curs! Apasati butonul!");

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Works on a copy of the label's palette and changes the text colour only, so the label's other
// colours stay as they are.
void makeTeal(QLabel* label) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, TfrmInit_Amo::kTeal);
    label->setPalette(p);
}

QString dateText(const QDate& d) { return d.isValid() ? d.toString(kDateFormat) : QString(); }

void showError(const kvo::db::DbError& e) {
    kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
}

}  // namespace

KVO_REGISTER_SCREEN(TfrmInit_Amo, frmInit_Amo, kvo::screens::Mode::Modeless, {"Initializare Amortizari"});

const QColor TfrmInit_Amo::kTeal = QColor(0, 128, 128);

// Decides from its three arguments alone, without controls or database. With S = 31.12.2023 and C
// = 01.01.2024 daysTo gives 1, so an empty calendar turns the button on with the "poate fi" text;
// with C = 01.03.2024 it gives 61 and the last branches apply. State starts with the button off
// and no teal, so a branch sets only what differs from that.
TfrmInit_Amo::State TfrmInit_Amo::stateFor(const QDate& dataSoldInitial, const QDate& dataCo, int calendarRows) {
    State s;
    if (!dataSoldInitial.isValid() || !dataCo.isValid()) {
        s.accountingText = kContabilitateTrebuie;
        s.accountingTeal = true;
        s.assetText = kMfNuPot;
        s.dateReadOnly = true;
        return s;
    }
    // daysTo is signed: a C on the same day as S gives 0 and an earlier C a negative number, and
    // both fall through to the last branches.
    const bool oneDay = dataSoldInitial.daysTo(dataCo) == 1;
    if (oneDay) {
        s.accountingText = kContabilitatePoate;
        s.accountingTeal = true;
        if (calendarRows == 0) {
            s.assetText = kMfPot;
            s.assetTeal = true;
            s.buttonEnabled = true;
        } else {
            s.assetText = kMfDejaInitializate;
            s.dateReadOnly = true;
        }
        return s;
    }
    s.accountingText = kContabilitateAFost;
    if (calendarRows == 0) {
        s.assetText = kMfDoarLunaInCurs;
        s.assetTeal = true;
        s.buttonEnabled = true;
        s.dateReadOnly = false;
    } else {
        s.assetText = calendarRows == 1 ? kMfNuPot : kMfDejaInitializate;
        s.dateReadOnly = true;
    }
    return s;
}

TfrmInit_Amo::TfrmInit_Amo(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmInit_Amo) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmInit_Amo"));

    // The data module may not exist yet when the screen is built; the queries then get a null
    // connection instead of a dereferenced null pointer.
    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConn : nullptr;
    dsAplicatie.setConnection(conn);
    dsAplicatie.setSql(kSqlAplicatie);
    dsData_Amo.setConnection(conn);
    dsData_Amo.setSql(kSqlData_Amo);

    connect(ui_->btnInitializeaza, &QPushButton::clicked, this, &TfrmInit_Amo::btnInitializeazaClick);
}

TfrmInit_Amo::~TfrmInit_Amo() { delete ui_; }

QLabel* TfrmInit_Amo::lblMesajContabilitate() const { return ui_->lblMesajContabilitate; }
QLabel* TfrmInit_Amo::lblMesajMijloaceFixe() const { return ui_->lblMesajMijloaceFixe; }
QLineEdit* TfrmInit_Amo::edDataSoldInitial() const { return ui_->edDataSoldInitial; }
QLineEdit* TfrmInit_Amo::edDataCo() const { return ui_->edDataCo; }
QLineEdit* TfrmInit_Amo::edDataAmo() const { return ui_->edDataAmo; }
QPushButton* TfrmInit_Amo::btnInitializeaza() const { return ui_->btnInitializeaza; }

// Qt also sends a show event when a minimised window is restored. There is no test for that here,
// so the rows are read again then too.
void TfrmInit_Amo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showState();
}

void TfrmInit_Amo::readDatasets() {
    // Read again on every show: another operator may have initialised the
    // calendar, or the accounting module moved on, since the last time.
    dsAplicatie.close();
    dsAplicatie.open();
    dsData_Amo.close();
    dsData_Amo.open();
}

void TfrmInit_Amo::showState() {
    try {
        readDatasets();
    } catch (const kvo::db::DbError& e) {
        // Nothing can be decided without the two rows: the button stays off.
        ui_->btnInitializeaza->setEnabled(false);
        showError(e);
        return;
    }
    // Both dates stay invalid when the accounting row is missing. dateText then gives empty boxes
    // and stateFor takes its first branch, the same as for a row whose dates are empty.
    QDate s, c;
    if (!dsAplicatie.isEmpty()) {
        s = dsAplicatie.field(QStringLiteral("data_sold_initial")).asDate();
        c = dsAplicatie.field(QStringLiteral("data_co")).asDate();
    }
    ui_->edDataSoldInitial->setText(dateText(s));
    ui_->edDataCo->setText(dateText(c));
    showDataAmo();
    applyState(stateFor(s, c, dsData_Amo.recordCount()));
}

// Tests isActive first, because after a failed reread in the click handler the dataset may be
// closed; the box is then emptied and no field is read.
void TfrmInit_Amo::showDataAmo() {
    ui_->edDataAmo->setText(dsData_Amo.isActive() && !dsData_Amo.isEmpty()
                                ? dateText(dsData_Amo.field(QStringLiteral("data_amo")).asDate())
                                : QString());
}

void TfrmInit_Amo::applyState(const State& state) {
    ui_->lblMesajContabilitate->setText(state.accountingText);
    if (state.accountingTeal) makeTeal(ui_->lblMesajContabilitate);
    ui_->lblMesajMijloaceFixe->setText(state.assetText);
    if (state.assetTeal) makeTeal(ui_->lblMesajMijloaceFixe);
    ui_->btnInitializeaza->setEnabled(state.buttonEnabled);
    // The condition asks whether a value is present, not whether it is true: a stored false passes
    // it and makes the box editable, while an empty optional leaves the box alone.
    if (state.dateReadOnly) ui_->edDataAmo->setReadOnly(*state.dateReadOnly);
}

void TfrmInit_Amo::btnInitializeazaClick() {
    qint64 inserted = 0;
    try {
        kvo::db::Connection& conn = dmKvo->pgConn;
        kvo::db::Transaction tr(conn);
        // Exclusive mode keeps out other writers and other takers of this lock until the
        // transaction ends, while plain reads go on. It has to come before the insert: the "not
        // exists" test there holds only once no other session can add a row between the test and
        // the write.
        conn.exec(kSqlLockData_Amo);
        // The count is 1 when the month was written and 0 when the where clause turned the row
        // away. With S = 15.03.2024, C = 16.03.2024 records 01.03.2024, while C = 01.05.2024 goes
        // back one day to 30.04.2024 and records 01.04.2024.
        inserted = conn.exec(kSqlInitializare, {{QStringLiteral("emitent"), kvo::operatorCode}});
        tr.commit();
    } catch (const kvo::db::DbError& e) {
        showError(e);
        return;
    }
    if (inserted == 0) {
        // Someone initialised the calendar meanwhile (or the accounting
        // module lost its dates): show how things stand now.
        showState();
        return;
    }
    try {
        dsData_Amo.close();
        dsData_Amo.open();
    } catch (const kvo::db::DbError& e) {
        showError(e);
    }
    showDataAmo();
    // Runs after a failed reread as well: the row is already committed, so another click would
    // find nothing to insert.
    ui_->btnInitializeaza->setEnabled(false);
}

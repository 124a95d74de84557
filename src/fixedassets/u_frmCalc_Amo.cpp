/*
 * Shows the newest month of the depreciation calendar and has the server compute the next month or
 * cancel the shown one. dsData_Amo is the state that both buttons work from: shownMonth takes the
 * month out of it, and an invalid date stops the click before anything is sent. The month sent is
 * therefore the one the operator was looking at, not a fresh read. Showing or activating the
 * window reads the row again through event, and so do the buttons after their calls, except after
 * a failed run.
 */
#include "fixedassets/u_frmCalc_Amo.h"

#include "ui_u_frmCalc_Amo.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/os/shell.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QMouseEvent>
#include <optional>

namespace {

// ---- SQL texts
const QStringList kSqlData_Amo = {
    QStringLiteral("select *"),
    QStringLiteral("from data_amo"),
    QStringLiteral("where data_amo = (select max(data_amo) from data_amo)"),
};
// PostgreSQL names the column of a scalar function in the from clause after the function, which is
// why btnCalculClick reads a field called o_mf_calc_amo.
const QString kSqlCalcAmo = QStringLiteral("select * from o_mf_calc_amo(:data_amo, :emitent)");
const QString kSqlCalcAmoAnul = QStringLiteral("select o_mf_calc_amo_anul(:data_amo)");

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

using kvo::screens::WaitCursor;

void showError(const QString& text) { kvo::screens::showMessage(text, kvo::screens::MessageKind::Error); }

}  // namespace

KVO_REGISTER_SCREEN(TfrmCalc_Amo, frmCalc_Amo, kvo::screens::Mode::Modeless, {"Calcul Amortizari"});

const QString TfrmCalc_Amo::kMsgAltcineva = QStringLiteral("Altcineva a lucrat la Amortizari intre timp...");
const QString TfrmCalc_Amo::kMsgNeinitializat = QStringLiteral(
    "Amortizarile nu sunt initializate! Initializati intii amortizarile mijloacelor fixe.");
const QString TfrmCalc_Amo::kHelpAddress = QStringLiteral("https://www.kvo.ro/help/tavur/frmCalc_Amo.html");

// Without a data module the queries get a null connection, so the form itself can still be built.
TfrmCalc_Amo::TfrmCalc_Amo(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmCalc_Amo) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmCalc_Amo"));

    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConn : nullptr;
    dsData_Amo.setConnection(conn);
    dsData_Amo.setSql(kSqlData_Amo);
    dso_mf_calc_amo.setConnection(conn);
    dso_mf_calc_amo.setSql(kSqlCalcAmo);
    dso_mf_calc_amo_anul.setConnection(conn);
    dso_mf_calc_amo_anul.setSql(kSqlCalcAmoAnul);

    connect(ui_->btnCalcul, &QPushButton::clicked, this, &TfrmCalc_Amo::btnCalculClick);
    connect(ui_->btnAnulare, &QPushButton::clicked, this, &TfrmCalc_Amo::btnAnulareClick);
    ui_->lblHelp->installEventFilter(this);
}

// Only the struct of widget pointers is freed here; the widgets are children of the screen and go
// with it.
TfrmCalc_Amo::~TfrmCalc_Amo() { delete ui_; }

QLabel* TfrmCalc_Amo::lblDataAmo() const { return ui_->lblDataAmo; }
QLabel* TfrmCalc_Amo::lblDataTimpCrt() const { return ui_->lblDataTimpCrt; }
QLabel* TfrmCalc_Amo::lblEmitent() const { return ui_->lblEmitent; }
QPushButton* TfrmCalc_Amo::btnCalcul() const { return ui_->btnCalcul; }
QPushButton* TfrmCalc_Amo::btnAnulare() const { return ui_->btnAnulare; }

// The base class handles the event first, so the row is read once the window has processed its own
// show or activation.
bool TfrmCalc_Amo::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The newest month is read again each time the screen is shown or
    // becomes active: another operator may have run or cancelled meanwhile.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) readLastMonth(true);
    return handled;
}

// A QLabel has no clicked signal, so the release of the left button stands in for one. Returning
// true ends the event here.
bool TfrmCalc_Amo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->lblHelp && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblHelpClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCalc_Amo::readLastMonth() { readLastMonth(false); }

// onActivation is true when the read comes from event and false after a button. After a button an
// error is shown even if its text is the same as last time. A successful read clears the
// remembered text, so a later failure is told again.
void TfrmCalc_Amo::readLastMonth(bool onActivation) {
    try {
        dsData_Amo.close();
        dsData_Amo.open();
    } catch (const kvo::db::DbError& e) {
        // Closing first makes showLastMonth blank the labels, so no old month stays on screen
        // after a failed read, and shownMonth then gives an invalid date.
        dsData_Amo.close();
        showLastMonth();
        // The message box takes the activation and gives it back when it
        // closes: the same failure is told once, not at every activation.
        if (!onActivation || e.message() != lastActivationError_) showError(e.message());
        if (onActivation) lastActivationError_ = e.message();
        return;
    }
    lastActivationError_.clear();
    showLastMonth();
}

QDate TfrmCalc_Amo::shownMonth() {
    if (!dsData_Amo.isActive() || dsData_Amo.isEmpty()) return {};
    return dsData_Amo.field(QStringLiteral("data_amo")).asDate();
}

void TfrmCalc_Amo::showLastMonth() {
    const bool any = dsData_Amo.isActive() && !dsData_Amo.isEmpty();
    if (!any) {
        ui_->lblDataAmo->clear();
        ui_->lblDataTimpCrt->clear();
        ui_->lblEmitent->clear();
        return;
    }
    ui_->lblDataAmo->setText(dsData_Amo.field(QStringLiteral("data_amo")).asDate().toString(kDateFormat));
    ui_->lblDataTimpCrt->setText(
        dsData_Amo.field(QStringLiteral("data_timp_crt")).asDateTime().toString(kDateTimeFormat));
    ui_->lblEmitent->setText(dsData_Amo.field(QStringLiteral("emitent")).asString());
}

void TfrmCalc_Amo::btnCalculClick() {
    const QDate month = shownMonth();
    if (!month.isValid()) {
        // An empty calendar has no month to start from: nothing is sent.
        kvo::screens::showMessage(kMsgNeinitializat, kvo::screens::MessageKind::Warning);
        return;
    }
    qint64 result = 0;
    std::optional<QString> error;
    {
        // The inner block ends the hourglass before any message box opens; the error is carried
        // out of it in a variable for the same reason.
        WaitCursor wait;
        try {
            dso_mf_calc_amo.close();
            // The date is rebuilt as day 1 at midnight: a shown 31.03.2024 is sent as 01.03.2024
            // 00:00.
            dso_mf_calc_amo.setParam(QStringLiteral("data_amo"),
                                     QDateTime(QDate(month.year(), month.month(), 1), QTime(0, 0)));
            dso_mf_calc_amo.setParam(QStringLiteral("emitent"), kvo::operatorCode);
            dso_mf_calc_amo.open();
            // The answer has to be read before the query is closed below.
            result = dso_mf_calc_amo.field(QStringLiteral("o_mf_calc_amo")).asInt64();
        } catch (const kvo::db::DbError& e) {
            error = e.message();
        }
        dso_mf_calc_amo.close();
    }
    if (error) {
        // The month shown stays as it was: nothing was computed.
        showError(*error);
        return;
    }
    if (result == 1) kvo::screens::showMessage(kMsgAltcineva, kvo::screens::MessageKind::Information);
    readLastMonth();
}

// Unlike the run, the cancellation sends the date just as the calendar row holds it, and its
// answer is not read: only a database error counts as failure.
void TfrmCalc_Amo::btnAnulareClick() {
    const QDate month = shownMonth();
    if (!month.isValid()) {
        kvo::screens::showMessage(kMsgNeinitializat, kvo::screens::MessageKind::Warning);
        return;
    }
    std::optional<QString> error;
    {
        WaitCursor wait;
        try {
            dso_mf_calc_amo_anul.close();
            dso_mf_calc_amo_anul.setParam(QStringLiteral("data_amo"), month);
            dso_mf_calc_amo_anul.open();
        } catch (const kvo::db::DbError& e) {
            error = e.message();
        }
        dso_mf_calc_amo_anul.close();
    }
    if (error) showError(*error);
    readLastMonth();
}

void TfrmCalc_Amo::lblHelpClick() { kvo::os::shellOpen(kHelpAddress, QStringLiteral("open")); }

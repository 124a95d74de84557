#pragma once
// TfrmBalanta_Debitori: the balances, turnovers and settlements of the
// company's sundry debtors and creditors (caption "frmBalanta_Debitori"),
// opened modally by the classic chooser for the debtor and creditor codes of
// any application. A period, an account (synthetic Edit1, analytic Edit2),
// the debtors/creditors to list (lstdeb_cred, none selected: all) and
// "Export Excel".
//
// OK writes data_incep and data_sf through the data module's period guard,
// reads the code's rows in the guard's transaction and prints its page of
// "rpt_kvo\Balanta_Debitori_Creditori.rav" or writes the workbook. The
// account and the chosen partners reach the server as bound parameters: the
// partner condition is " true " with nobody selected, else
// " (deb_cred=:deb_cred1 or deb_cred=:deb_cred2 )" in list order.
#include "core/screens/u_reportParameterScreen.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QString>
#include <QStringList>

class QLineEdit;

class TfrmBalanta_Debitori : public kvo::ReportParameterScreen {
    Q_OBJECT
    Q_PROPERTY(bool debitoriDetailMode MEMBER debitoriDetailMode)
public:
    explicit TfrmBalanta_Debitori(QWidget* parent = nullptr);
    ~TfrmBalanta_Debitori() override;

    QLineEdit* Edit1 = nullptr;  // synthetic account
    QLineEdit* Edit2 = nullptr;  // analytic account
    bool debitoriDetailMode = false;

    // --- datasets (pgConn)
    kvo::db::Query dsdeb_cred;
    kvo::db::Query dsdata_list;
    kvo::db::Query dsEu;
    kvo::db::Query dsView_balanta_deb_cred;
    kvo::db::Query dsview_deb_cred_rulaj;
    kvo::db::Query dschelt;
    kvo::db::Query dsDecontAC;
    kvo::db::Query dsview_deb_cred_fisa_sah;

    kvo::report::ReportProject RvBalanta_deb_cred;  // "rpt_kvo\Balanta_Debitori_Creditori.rav"

    static QStringList codes();
    // The page a code prints (empty for an unknown code) and whether it exports.
    static QString pageOf(const QString& code);
    static bool hasExcelPath(const QString& code);
    // The partner condition of `count` selected partners (parameters
    // deb_cred1 .. deb_credN).
    static QString partnerCondition(int count);
    // The texts of a run for a code, with or without an account.
    static QString balancesSql(const QString& code, bool account, const QString& p);
    static QString turnoversSql(const QString& code, bool account, const QString& p);
    static QString expensesSql(bool account, const QString& p);
    static QString settlementsSql(const QString& code, const QString& p);

    // The partners selected in the list, in list order.
    QStringList selectedPartners() const;
    // Refills the partner list (done on every showing).
    void fillPartners();
    // The chooser's preset: the open accounting month.
    void presetDefaultPeriod() override;

protected:
    void showEvent(QShowEvent* event) override;
    void okAction() override;
};

TfrmBalanta_Debitori* frmBalanta_Debitori();

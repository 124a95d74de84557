#pragma once
// Account and work-point selectors of the report screens.
//
// Four multi-select dialogs are one base (TfrmMultiSelect) and one
// descriptor row each: the rows offered, the grid columns, the fields of a
// condition term and what "Ok" does with the condition for the chooser's
// current report code. "Ok" joins the selected rows, in the order they were
// selected, into "(conts = '401' and conta = '401.01') or (...)" (values as
// SQL literals), then either stores it in vConditieSelectie and closes, or
// filters the datasets that the calling screen handed over
// (kvo::AccountSelectionCaller) and prints or exports them, staying open.
//
//   TfrmConta_select           analytic accounts   frmConta_select()
//   TfrmConts_select           synthetic accounts  frmConts_select()
//   TfrmEu_punct_lucru_select  own work points     frmEu_punct_lucru_select()
//   TfrmConta_spec_select      special accounts    frmConta_spec_select()
//
// TfrmContsConta_Select is the tick list over the session table
// temp_cont_listare that its caller creates through the dialog's command;
// "Accepta" builds vCont. TfrmSelect_Conta picks one account and filters the
// caller's receivables dataset.
#include "core/screens/u_reportParameterScreen.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/grid/grid_column.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kvo::grid {
class DbGrid;
}

class TfrmMultiSelect;

// One multi-select dialog.
struct MultiSelectDescriptor {
    enum class Conn { ConKvo, PgConn };
    QString name;                 // object name ("frmConta_select")
    QString caption;              // window caption
    QString memo;                 // the instructions at the top
    QString sql;                  // the rows offered
    Conn connection = Conn::ConKvo;
    bool search = true;           // "Cautare Cont: " prefix filter on conts
    bool refreshOnShow = false;   // requery when shown while open (work points)
    QList<kvo::grid::GridColumn> columns;
    QStringList termFields;       // the fields of one condition term
    // What "Ok" does with the condition (by the chooser's current code).
    std::function<void(TfrmMultiSelect& dialog, const QString& condition)> ok;
};

class TfrmMultiSelect : public QDialog, public kvo::IAccountSelector {
    Q_OBJECT
public:
    TfrmMultiSelect(const MultiSelectDescriptor& descriptor, QWidget* parent);
    ~TfrmMultiSelect() override;

    const MultiSelectDescriptor& descriptor() const { return d_; }

    kvo::db::Query dsSelect;  // the rows offered (dsconta_select, dsconts_select, dsEu_punct_lucru)
    QPlainTextEdit* memo = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* edSearch = nullptr;
    kvo::grid::DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;

    // The condition of the selected rows, in selection order ("" when none).
    QString condition() const;
    // One term: "(f1 = 'v1' and f2 = 'v2')".
    static QString term(const QStringList& fields, const QStringList& values);
    // Search edit: prefix filter on conts ("Conts Like 'text%'").
    void search(const QString& text);
    // "Ok".
    void okClick();

    // --- what the "Ok" actions use
    // Stores the condition in vConditieSelectie and closes.
    void storeAndClose(const QString& condition);
    // Filters the caller's datasets with the condition, then exports the last
    // one (the caller's "Export Excel" ticked) or prints `page`; with
    // `filterOffAfter` the filters are switched off afterwards.
    void filterAndOutput(const QString& condition, const QString& page, bool filterOffAfter);
    // The value of a field of the focused row.
    QString focusedValue(const QString& field) const;

    void setCaller(const kvo::AccountSelectionCaller& caller) override { caller_ = caller; }
    void clearCaller() override { caller_ = {}; }
    const kvo::AccountSelectionCaller& caller() const { return caller_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MultiSelectDescriptor d_;
    kvo::AccountSelectionCaller caller_;
};

// The four dialogs (one registry key each).
class TfrmConta_select : public TfrmMultiSelect {
    Q_OBJECT
public:
    explicit TfrmConta_select(QWidget* parent = nullptr);
};
class TfrmConts_select : public TfrmMultiSelect {
    Q_OBJECT
public:
    explicit TfrmConts_select(QWidget* parent = nullptr);
};
class TfrmEu_punct_lucru_select : public TfrmMultiSelect {
    Q_OBJECT
public:
    explicit TfrmEu_punct_lucru_select(QWidget* parent = nullptr);
};
class TfrmConta_spec_select : public TfrmMultiSelect {
    Q_OBJECT
public:
    explicit TfrmConta_spec_select(QWidget* parent = nullptr);
};

TfrmConta_select* frmConta_select();
TfrmConts_select* frmConts_select();
TfrmEu_punct_lucru_select* frmEu_punct_lucru_select();
TfrmConta_spec_select* frmConta_spec_select();

// Tick list over temp_cont_listare.
class TfrmContsConta_Select : public QDialog {
    Q_OBJECT
public:
    explicit TfrmContsConta_Select(QWidget* parent = nullptr);
    ~TfrmContsConta_Select() override;

    kvo::db::Command temp_cont_da_nu_listare;  // the caller's drop and create
    kvo::db::Query dsTemp_cont_list;           // "select * from  temp_cont_listare"
    QString vCont;                             // '411411.01','401401.5'

    QLineEdit* Edit1 = nullptr;  // "Conts"
    kvo::grid::DbGrid* grid = nullptr;
    QPushButton* btnSelectie = nullptr;  // "Selectie multipla"
    QPushButton* btnAccepta = nullptr;   // "Accepta"

    // The caller's preparation: drops the table now and keeps `createSql`
    // to run when the dialog is shown.
    void prepare(const QString& createSql);
    void editChanged(const QString& text);
    void selectieMultiplaClick();
    void acceptaClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
};

TfrmContsConta_Select* frmContsConta_Select();

// One account, for the receivables lists of the customer reports.
class TfrmSelect_Conta : public QDialog, public kvo::IAccountSelector {
    Q_OBJECT
public:
    explicit TfrmSelect_Conta(QWidget* parent = nullptr);
    ~TfrmSelect_Conta() override;

    kvo::db::Query dsconta_select;
    QLineEdit* edSearch = nullptr;
    kvo::grid::DbGrid* grid = nullptr;
    QPushButton* btnOk = nullptr;

    void search(const QString& text);
    // The filter of the focused account: "conts_doc = '..' and conta_doc = '..'".
    QString accountFilter() const;
    void okClick();

    void setCaller(const kvo::AccountSelectionCaller& caller) override { caller_ = caller; }
    void clearCaller() override { caller_ = {}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    kvo::AccountSelectionCaller caller_;
};

TfrmSelect_Conta* frmSelect_Conta();

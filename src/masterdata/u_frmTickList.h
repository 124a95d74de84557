#pragma once
// TickListDialog: the tick-list selection dialogs (partners, partner groups,
// warehouses, cost places, articles, article groups, commission agents).
//
// A dialog copies the candidate rows of a master table into its work table
// temp_<x>_listare (all da_nu_listare false) in the session it is given,
// shows them with an editable tick column and closes with OK on "Accepta".
// The caller then restricts its report to the ticked keys (a subquery on the
// work table, run on the same session) or, for the two partner dialogs, to
// the quoted comma list the dialog hands back, and drops the work table.
//
// The members differ only by their descriptor row (u_frmTickListDialogs.cpp):
// work table, statements, shown columns, quick filter, "Selectie multipla",
// translation.
#include "core/screens/u_selectionDialogs.h"

#include "platform/db/query.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class TickListDialog;
}

namespace kvo::grid {
class DbGrid;
}

namespace kvo::masterdata {

using kvo::TickListDescriptor;

class TickListDialog : public QDialog {
    Q_OBJECT
public:
    explicit TickListDialog(const TickListDescriptor& descriptor, QWidget* parent = nullptr);
    ~TickListDialog() override;

    const TickListDescriptor& descriptor() const { return d_; }

    // The session of the work table (default: the data module's connection
    // of the descriptor).
    void setConnection(kvo::db::Connection* conn);
    kvo::db::Connection* connection() const;

    // The create statement run when the dialog is shown (callers may replace
    // it; empty runs nothing, as for TfrmArticolSelect without a statement).
    QString createStatement;
    // The list query: its text may be replaced by the caller.
    kvo::db::Query dsList;
    void setListSql(const QString& sql) { dsList.setSql(sql); }
    // Puts back the dialog's own create statement and list query.
    void resetStatements();

    // Creates the work table and opens the list (what showing does). Errors
    // propagate to the caller with the database's message.
    void prepare();
    // prepare() and the modal loop; returns QDialog::Accepted on "Accepta".
    int execute();

    // "Accepta": keeps a tick still being edited, computes the result list
    // and closes with OK.
    void accepta();
    // The quick filter: the chosen column LIKE the trimmed text + "%",
    // without regard to case, on the loaded rows.
    void applyQuickFilter(const QString& text);
    // "Selectie multipla": ticks every partner whose name starts with the
    // typed text (any case) and shows only the ticked rows.
    void selectieMultipla();

    // vPartener / vGrPartener after "Accepta": quoted comma list of the
    // ticked keys ("" when nothing is ticked or the dialog has no list).
    const QString& literalList() const { return literalList_; }
    QString vPartener() const { return literalList_; }
    QString vGrPartener() const { return literalList_; }

    // For tests and callers that tick by code.
    kvo::grid::DbGrid* grid() const;
    QLineEdit* filterBox() const;
    QComboBox* filterChooser() const;
    QPushButton* acceptButton() const;
    QPushButton* multipleSelectionButton() const;

    void done(int r) override;

private:
    QString filterColumn() const;

    TickListDescriptor d_;
    Ui::TickListDialog* ui_;
    kvo::db::Connection* conn_ = nullptr;
    QString literalList_;
};

}  // namespace kvo::masterdata

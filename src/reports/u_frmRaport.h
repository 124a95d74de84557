#pragma once
// TfrmRaport: the classic report chooser behind the menu node "Liste".
//
// It lists the catalogue rows of table raport of one application, narrows
// them to active reports and to one report class, and edits catalogue rows
// in place. It stays open (modeless) while list screens run: they read the
// chooser's current row and its period query through kvo::reportContext(),
// which the chooser serves from the moment it is created.
#include "core/screens/u_reportContext.h"

#include "platform/db/query.h"
#include "platform/grid/grid_column.h"

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace Ui {
class TfrmRaport;
}

namespace kvo::grid {
class DbGrid;
}

class TfrmRaport : public QWidget, public kvo::IReportContext {
    Q_OBJECT
public:
    explicit TfrmRaport(QWidget* parent = nullptr);
    ~TfrmRaport() override;

    // --- datasets (on the data module's pgConn)
    kvo::db::Query dsRaport;        // the catalogue of one application
    kvo::db::Query dsRaport_Clasa;  // its classes
    kvo::db::Query dsPerioada;      // the open accounting month (opened by list screens)

    // Sets parameter aplicatie of the catalogue and class queries.
    void setApplication(const QString& application);
    // What the menu does for "Liste": application, caption, show modeless.
    void openFor(const QString& application, const QString& caption);

    // --- the contract with the list screens
    QString reportCode() const override;
    QString reportCaption() const override;
    QString reportClass() const override;
    QString reportApplication() const override;
    QString standardSelect() const override;
    QString renomSelect() const override;
    QString javaService() const override;
    kvo::ReportPeriod period() override;

    // --- the list filter
    // The filter text for the selection and class choices (see .cpp).
    static QString listFilterText(bool activeOnly, int classIndex, const QString& className);
    // The filter the catalogue has now.
    QString listFilter() const { return dsRaport.filter(); }
    // Runs the list filter for the current radio choices.
    void applyListFilter();

    // --- the class radio group
    QStringList classItems() const;
    int classIndex() const;
    void setClassIndex(int index);
    void setActiveOnly(bool activeOnly);
    bool activeOnly() const;

    // "Inreg.<n>  din <count>"
    static QString recordLabelText(int recNo, int recordCount);
    // The record label as the navigator shows it.
    QString recordLabel() const;

    // Double-click on the grid (a grid column): inverts discontinued when
    // that column is focused.
    void gridDoubleClick(int column);
    // "Query": refresh the catalogue when open, else open it.
    void BitBtn3Click();

    // OK (BitBtn1) and the Intrastat export (cxButton1) run the actions
    // plugged into these points of the screen registry by the report
    // dispatch (KVO_REGISTER_ACTION(TfrmRaport, ...)); nothing without one.
    static constexpr const char* kOkAction = "frmRaport.OK";
    static constexpr const char* kIntrastatAction = "frmRaport.Intrastat";

    kvo::grid::DbGrid* grid() const;
    // The grid's columns, in order (the code raport is shown twice).
    static QList<kvo::grid::GridColumn> gridColumns();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void loadCatalogue();
    void clearClassItems();
    void addClassItem(const QString& text);
    void updateRecordLabel();
    QString currentText(const char* field) const;
    void showDbError(const QString& message);

    Ui::TfrmRaport* ui_;
    QButtonGroup* classButtons_ = nullptr;
};

// The chooser (registry key "frmRaport"): the menu node "Liste" opens it
// for "Mijloace Fixe" with the caption "Liste Mijloace Fixe".
TfrmRaport* frmRaport();

#pragma once
// TfrmListOb_Inventar: the lists of inventory objects (the low-value items
// held by the persons of emitent), for seven codes of the classic chooser's
// "Stoc" / "Obiecte Inventar" rows; TfrmListMiscOb (u_frmListMiscOb.h) lists
// their movements.
//
// Modeless: shown, the screen configures itself for the chooser's current
// code (dates, the holder or the article list); OK follows the code current
// at that moment and leaves the window open; Cancel closes it. Each code
// reads its own query with the WHERE fragment of the selection:
//   "LObInventar"  objects held at the end date (the stored query), page or workbook
//   "LObLaData"    holdings at the end date from the transfers, page or workbook
//   "LObMarcaD"    objects by holder; "LObArticolD" by article; "LObMarcaC"
//                  totals per place and holder: the workbook of that query
//                  when "Export Excel" is ticked and a name chosen, else the page
//   "LObMarcaDoc"  objects by the transfer that brought them (o_ob_inventar_doc
//                  refills the session's temp_ob_inventar_doc first)
//   "LObBTF_SUZ"   transfer lines of the period (bound dates)
// The end date goes to data_list through the data module's period guard and
// the rows are read in the same transaction. Values of the lists reach the
// SQL as escaped literals. Workbooks replace an existing file only once
// complete; the cursor, the wait label and the dataset are restored on every
// path.
#include "core/screens/u_reportParameterScreen.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

class TfrmListOb_Inventar : public kvo::ReportParameterScreen {
    Q_OBJECT
public:
    explicit TfrmListOb_Inventar(QWidget* parent = nullptr);
    ~TfrmListOb_Inventar() override;

    kvo::db::Query dseu;
    kvo::db::Query dsInventar;
    kvo::db::Query dsInventarC;
    kvo::db::Query dsinventar_doc;
    kvo::db::Query dsObInv_SUZ;
    kvo::db::Query dsview_ob_inv_sold;
    kvo::report::ReportProject RvProject1;

    QListWidget* lstEmitent() const { return lstFiltru; }
    QListWidget* lstArticol() const { return LstFiltru2; }

    // The WHERE fragment W: "where" + " (<column>='a'" + " or <column>='b'" + " )",
    // or "where true  " with nothing selected.
    static QString whereFragment(const QString& column, const QStringList& values);
    // W of the list shown for the current code.
    QString currentWhere() const;

    // Dates, lists and caption for `code` (run on show with the chooser's code).
    void configureForCode(const QString& code);

    // The screen stays open after OK.
    void accept() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void okAction() override;

private:
    void bindProject();
    void print(const QString& page);
    bool excelWanted() const;
};

TfrmListOb_Inventar* frmListOb_Inventar();

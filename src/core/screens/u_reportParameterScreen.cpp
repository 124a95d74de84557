/*
 * Builds the period-and-lists dialog, converts between its widgets and the values a query needs,
 * and runs the derived screen's okAction() under shared error handling. The OK button goes through
 * runOk() and runOkAction() to okAction(), then closes the dialog. Dates pass through dateOf() and
 * setDateOf(), so the zero date stands for null in both directions. fillList() loads a list,
 * selectedItems() reads the choice back and listFragment() turns it into SQL text.
 * showAccountSelector() stands apart: it lends a caller's callbacks to a registered selector while
 * that one is open.
 */
#include "core/screens/u_reportParameterScreen.h"

#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/quoting.h"
#include "platform/grid/xlsx_writer.h"
#include "platform/report/report_error.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvo {

namespace {

// The suite's zero date: what a date editor shows for a null date.
const QDate kZeroDate(1899, 12, 30);

using kvo::screens::WaitCursor;

// The working folder, put back on every path (the report projects are
// addressed relative to it by the suite's conventions).
struct KeepWorkingFolder {
    // Read at construction, so the object must be declared before anything that may change the
    // folder.
    QString dir = QDir::currentPath();
    ~KeepWorkingFolder() { QDir::setCurrent(dir); }
};

QListWidget* selectionList(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}

}  // namespace

ReportParameterScreen::ReportParameterScreen(QWidget* parent) : QDialog(parent) { buildLayout(); }

ReportParameterScreen::~ReportParameterScreen() = default;

void ReportParameterScreen::buildLayout() {
    Label1 = new QLabel(QStringLiteral("Data Inceput"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cxDateEdit1 = newDateEditor(this, "cxDateEdit1");
    Label2 = new QLabel(QStringLiteral("Data Sfarsit"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cxDateEdit2 = newDateEditor(this, "cxDateEdit2");
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    lstFiltru = selectionList(this, "lstFiltru");
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    LstFiltru2 = selectionList(this, "LstFiltru2");
    chbxls = new QCheckBox(QStringLiteral("Export Excel"), this);
    chbxls->setObjectName(QStringLiteral("chbxls"));
    chcont = new QCheckBox(QStringLiteral("Selectie Cont"), this);
    chcont->setObjectName(QStringLiteral("chcont"));
    lblExport = new QLabel(QStringLiteral("Asteptati, se exporta datele ..."), this);
    lblExport->setObjectName(QStringLiteral("lblExport"));
    // Stays hidden until exportToExcel() hands it over as the wait label.
    lblExport->hide();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* dates = new QGridLayout;
    dates->addWidget(Label1, 0, 0);
    dates->addWidget(cxDateEdit1, 0, 1);
    dates->addWidget(Label2, 1, 0);
    dates->addWidget(cxDateEdit2, 1, 1);
    auto* lists = new QHBoxLayout;
    auto* l1 = new QVBoxLayout;
    l1->addWidget(Label3);
    l1->addWidget(lstFiltru);
    auto* l2 = new QVBoxLayout;
    l2->addWidget(Label4);
    l2->addWidget(LstFiltru2);
    lists->addLayout(l1);
    lists->addLayout(l2);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(chbxls);
    boxes->addWidget(chcont);
    boxes->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExport);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(dates);
    main->addLayout(lists);
    main->addLayout(boxes);
    main->addLayout(buttons);

    // okAction() is pure virtual here and this code runs in the base constructor; connecting it to
    // a click delays the call until the derived screen is complete.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runOk(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QDateEdit* ReportParameterScreen::newDateEditor(QWidget* parent, const char* name) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    // With the empty value at the very bottom of the range, no date below it can be entered and
    // mistaken for a real one.
    e->setMinimumDate(kZeroDate);
    e->setDate(kZeroDate);
    return e;
}

QDate ReportParameterScreen::dateOf(const QDateEdit* editor) {
    const QDate d = editor->date();
    // An editor showing 30.12.1899 gives an invalid QDate; one showing 01.01.2024 gives that date
    // unchanged.
    return d == kZeroDate ? QDate() : d;
}

void ReportParameterScreen::setDateOf(QDateEdit* editor, const QDate& date) {
    // QDateEdit ignores an invalid date, so without the replacement the editor would keep showing
    // its previous value.
    editor->setDate(date.isValid() ? date : kZeroDate);
}

QDate ReportParameterScreen::startDate() const { return dateOf(cxDateEdit1); }

QDate ReportParameterScreen::endDate() const { return dateOf(cxDateEdit2); }

void ReportParameterScreen::setPeriod(const QDate& start, const QDate& end) {
    setDateOf(cxDateEdit1, start);
    setDateOf(cxDateEdit2, end);
}

// For column "cont" and the values 301 and 302 the result is "( a.cont='301' or a.cont='302' ) ".
// The brackets keep the "or" terms together when the fragment is joined to other conditions with
// "and"; " true " leaves such a condition unchanged. The column is inserted as it stands and the
// query must use the alias a for its table.
QString ReportParameterScreen::listFragment(const QString& column, const QStringList& selected) {
    if (selected.isEmpty()) return QStringLiteral(" true ");
    QString w = QStringLiteral("(");
    for (int i = 0; i < selected.size(); ++i) {
        w += (i == 0 ? QStringLiteral(" a.") : QStringLiteral(" or a.")) + column + QLatin1Char('=') +
             kvo::db::quoteLiteral(selected[i]);
    }
    return w + QStringLiteral(" ) ");
}

QStringList ReportParameterScreen::selectedItems(const QListWidget* list) {
    QStringList out;
    // Goes by row number because QListWidget::selectedItems() promises no order.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
}

void ReportParameterScreen::fillList(QListWidget* list, kvo::db::Connection& conn, const QString& sql) {
    WaitCursor wait;
    kvo::db::Query q(&conn, sql);
    // Cleared before the query opens, so an exception from open() leaves the list empty instead of
    // showing old rows.
    list->clear();
    q.open();
    // Looked up once after open(); the same field object is read again for each row after next().
    const kvo::db::Field f = q.field(QStringLiteral("filtru"));
    while (!q.eof()) {
        list->addItem(f.asString());
        q.next();
    }
    q.close();
}

void ReportParameterScreen::runOk() {
    // The three handled error types end inside this call, so accept() also follows a reported
    // failure. An exception of another type passes through and leaves the dialog open.
    runOkAction();
    accept();
}

void ReportParameterScreen::runOkAction() {
    // Both guards outlive the try block, so an error message appears before the folder is put
    // back. The wait cursor is also still in force then, which is why showMessage() pauses it.
    KeepWorkingFolder folder;
    WaitCursor wait;
    try {
        okAction();
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const kvo::report::ReportError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const kvo::grid::XlsxError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
}

QString ReportParameterScreen::exportToExcel(kvo::db::Query& dataset) {
    ExcelExportOptions o;
    o.parent = this;
    o.waitLabel = lblExport;
    o.closeDataset = true;
    return exportDatasetToExcel(dataset, o);
}

bool showAccountSelector(const QString& key, const AccountSelectionCaller& caller) {
    if (!kvo::screens::isRegistered(key)) return false;
    // Creates the selector if needed. IAccountSelector is not related to QObject, so only
    // dynamic_cast can cross over to it; a screen that does not implement it gives null and the
    // function returns false.
    auto* selector = dynamic_cast<IAccountSelector*>(kvo::screens::instance(key));
    if (!selector) return false;
    // Set before open() so that the selector's before-show step and its first display already find
    // the caller. The key must be registered as modal: for a modeless screen open() returns at
    // once, and the caller would be forgotten while the selector is still visible.
    selector->setCaller(caller);
    // The selector instance lives on after this call, so it must not keep callbacks into the
    // caller's screen; the destructor clears them even when open() throws.
    struct Forget {
        IAccountSelector* s;
        ~Forget() { s->clearCaller(); }
    } forget{selector};
    // shown without the hourglass of the caller's OK (kvo::screens::open)
    kvo::screens::open(key);
    return true;
}

}  // namespace kvo

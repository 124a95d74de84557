/*
 * Turns a descriptor into a modal grid of one partner's rows. The constructor copies the
 * descriptor, builds the columns, sums and buttons from it and hands the query ds to the grid, but
 * opens nothing. Rows arrive through openFor, which keeps the partner for reopen and binds it
 * before opening ds. With a currency column, each opening of ds also recomputes the totals label
 * through onAfterOpen. Export and open share the file label: one writes the path, the other reads
 * it.
 */
#include "masterdata/u_partnerListScreen.h"

#include "ui_u_partnerListScreen.h"

#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/display_format.h"

#include <QHash>

#include <QLabel>
#include <QPushButton>

namespace kvo::masterdata {

// d_ is a copy, so the caller's descriptor need not outlive the screen.
PartnerListScreen::PartnerListScreen(const PartnerListDescriptor& descriptor, QWidget* parent)
    : QDialog(parent), d_(descriptor), ui_(new Ui::PartnerListScreen) {
    ui_->setupUi(this);
    setObjectName(d_.formName());
    setWindowTitle(d_.formName());
    setModal(true);
    ui_->panelTop->setVisible(false);

    QList<kvo::grid::GridColumn> columns;
    for (const QString& name : d_.columns) {
        kvo::grid::GridColumn c(name);
        c.readOnly = true;
        if (d_.decimals.contains(name)) c.displayFormat = QStringLiteral("#,##0.00");
        columns << c;
    }
    // Hidden columns follow the shown ones, so a column made visible later starts out after them.
    for (const QString& name : d_.hidden) {
        kvo::grid::GridColumn c(name);
        c.readOnly = true;
        c.visible = false;
        columns << c;
    }
    ds.setReadOnly(true);
    ds.setSql(d_.sql);
    kvo::grid::DbGrid* g = ui_->cxGrid1;
    g->setColumns(columns);
    g->setReadOnly(true);
    g->setMultiSelect(true);
    g->setIncrementalSearch(true);
    g->setFooterVisible(d_.currency.isEmpty());
    g->setGroupFootersVisible(true);
    for (const QString& f : d_.sums) {
        // amounts of different currencies are never added: with a currency
        // column the footer is the per-currency lines under the grid
        if (d_.currency.isEmpty()) g->addFooterSummary(f, kvo::grid::SummaryKind::Sum, QStringLiteral("#,##0.00"));
        g->addGroupSummary(f, kvo::grid::SummaryKind::Sum, QStringLiteral("#,##0.00"));
    }
    g->setDataset(&ds);
    // Without a currency column totals_ stays null and no hook is set, which is why refreshTotals
    // tests the pointer first. The label is placed one position after the grid in the layout,
    // directly under it.
    if (!d_.currency.isEmpty()) {
        g->setGroupFields({d_.currency});
        totals_ = new QLabel(this);
        totals_->setObjectName(QStringLiteral("lblTotaluri"));
        totals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ui_->mainLayout->insertWidget(ui_->mainLayout->indexOf(g) + 1, totals_);
        ds.onAfterOpen = [this](kvo::db::Query&) { refreshTotals(); };
    }

    // Shows a database error as a message instead of letting it leave the slot into Qt's event
    // loop. Other exception types still pass through.
    const auto guarded = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const kvo::db::DbError& e) {
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        }
    };
    connect(ui_->btnExportGrid, &QPushButton::clicked, this, [this, guarded] { guarded([this] { exportGrid(); }); });
    connect(ui_->btnDeschide, &QPushButton::clicked, this, [this] { deschide(); });
    connect(ui_->btnPrint, &QPushButton::clicked, this, [this] { print(); });
    kvo::screens::translateOnActivate(this);
}

// The order matters: ds is a member and dies before the QDialog base deletes its child widgets, so
// the grid must let go of it here. Deleting ui_ frees only the struct of pointers; the widgets
// belong to the dialog.
PartnerListScreen::~PartnerListScreen() {
    ds.onAfterOpen = nullptr;
    ui_->cxGrid1->setDataset(nullptr);  // before the list goes
    ds.close();
    delete ui_;
}

kvo::grid::DbGrid* PartnerListScreen::grid() const { return ui_->cxGrid1; }
QLabel* PartnerListScreen::exportedFile() const { return ui_->lblFisier; }
QPushButton* PartnerListScreen::exportButton() const { return ui_->btnExportGrid; }
QPushButton* PartnerListScreen::openButton() const { return ui_->btnDeschide; }
QPushButton* PartnerListScreen::printButton() const { return ui_->btnPrint; }
// Asking for the panel also makes it visible; the constructor hides it so that screens without
// extra controls show no empty area.
QWidget* PartnerListScreen::topPanel() const {
    ui_->panelTop->setVisible(true);
    return ui_->panelTop;
}

void PartnerListScreen::openFor(const QString& partner) {
    partner_ = partner;
    kvo::db::Connection& conn = dmKvo->pgConn;
    ds.close();
    ds.setConnection(&conn);
    // Runs before ds opens and on the same connection, so the list can read what the statement
    // prepared there.
    if (!d_.prepareSql.isEmpty()) conn.exec(d_.prepareSql, {{QStringLiteral("ppartener"), partner}});
    // A list that relies only on its preparation statement may have no :ppartener in its own text;
    // the parameter is then not set.
    if (d_.sql.join(QLatin1Char('\n')).contains(QStringLiteral(":ppartener")))
        ds.setParam(QStringLiteral("ppartener"), partner);
    ds.open();
}

void PartnerListScreen::reopen() { openFor(partner_); }

// Rows EUR 100, RON 50, EUR 20 give two lines, EUR with 120 and then RON with 50. If the query is
// closed or the currency column is not found, the label is emptied.
void PartnerListScreen::refreshTotals() {
    if (!totals_) return;
    // per currency, in the order met, each sum column in the order given
    QStringList currencies;
    QHash<QString, QList<kvo::db::Decimal>> sums;
    if (ds.isActive()) {
        const int cur = ds.fieldIndex(d_.currency);
        QList<int> cols;
        for (const QString& f : d_.sums) cols << ds.fieldIndex(f);
        for (int pos = 0; cur >= 0 && pos < ds.recordCount(); ++pos) {
            const int row = ds.physicalRow(pos);
            const QString c = ds.valueAt(row, cur).toString();
            if (!sums.contains(c)) {
                currencies << c;
                sums.insert(c, QList<kvo::db::Decimal>(cols.size(), kvo::db::Decimal()));
            }
            QList<kvo::db::Decimal>& s = sums[c];
            // Nulls and columns not found are skipped but keep their slot, so index i still
            // matches d_.sums[i] when the lines are built; such a sum shows as zero.
            for (qsizetype i = 0; i < cols.size(); ++i)
                if (cols[i] >= 0 && !ds.isNullAt(row, cols[i])) s[i] += ds.valueAt(row, cols[i]).toDecimal();
        }
    }
    QStringList lines;
    for (const QString& c : currencies) {
        QStringList parts;
        for (qsizetype i = 0; i < d_.sums.size(); ++i)
            parts << d_.sums[i] + QLatin1Char(' ') +
                         kvo::grid::formatNumber(QStringLiteral("#,##0.00"), sums[c][i]);
        lines << QStringLiteral("Total ") + c + QStringLiteral(": ") + parts.join(QStringLiteral("   "));
    }
    totals_->setText(lines.join(QLatin1Char('\n')));
}

// openFor is virtual, so a derived screen's own opening runs here too, before exec blocks until
// the dialog closes.
int PartnerListScreen::showFor(const QString& partner) {
    openFor(partner);
    return exec();
}

void PartnerListScreen::exportGrid() {
    const QString written = Tfrm_Export_Grid::run(ui_->cxGrid1);
    // An empty result leaves the previously exported file in the label, and deschide goes on
    // opening that one.
    if (!written.isEmpty()) ui_->lblFisier->setText(written);
}

void PartnerListScreen::deschide() { kvo::Deschide(ui_->lblFisier->text()); }

void PartnerListScreen::print() { ui_->cxGrid1->printWithDialog(printTitle()); }

}  // namespace kvo::masterdata

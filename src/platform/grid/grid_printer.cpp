// Printing a grid: the title on every page, the visible columns (scaled to
// the page width when wider), the shown rows with their group rows, the
// footer summaries at the end, and the page number at the bottom.
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace kvo::grid {

// Prints the visible columns and the model's rows through the helpers below, which share y as the
// top of the next line and advance it. A null printer, or one the painter can't start on, gives
// false before anything is drawn; otherwise the result is that of ending the painter.
bool DbGrid::print(QPrinter* printer, const QString& title) const {
    QPainter p;
    if (!printer || !p.begin(printer)) return false;
    QHeaderView* h = view_->horizontalHeader();
    QList<int> cols;
    int total = 0;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (h->isSectionHidden(l)) continue;
        cols << l;
        total += h->sectionSize(l);
    }
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // Layout in screen pixels; scaled to the printer (and down to the page width).
    const double natural = printer->resolution() / 96.0;
    // The smaller factor wins, so columns shrink to fit but never grow. At 1200 dpi natural is
    // 12.5: on a page 9600 pixels wide, columns of 1000 in total get 9.6 and pageW becomes 1000,
    // while columns of 600 keep 12.5 and pageW is 768.
    const double scale = total > 0 ? std::min(natural, page.width() / total) : natural;
    p.scale(scale, scale);
    const double pageW = page.width() / scale;
    const double pageH = page.height() / scale;
    QFont font = view_->font();
    font.setPixelSize(11);
    QFont bold = font;
    bold.setBold(true);
    QFont titleFont = font;
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    const double rowH = 16;
    const double titleH = 28;
    int pageNo = 1;
    double y = 0;

    // Draws one line of cells in the visual order of cols. With alignByType numbers go right and
    // the rest left; without it every cell goes right, as the summary lines want.
    auto drawRowCells = [&](const std::function<QString(int)>& text, const QFont& f, bool alignByType) {
        p.setFont(f);
        double x = 0;
        for (int l : cols) {
            const double w = h->sectionSize(l);
            const QString t = text(l);
            Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter;
            if (alignByType && model_->effectiveKind(l) == ColumnKind::Number) a = Qt::AlignRight | Qt::AlignVCenter;
            if (!alignByType) a = Qt::AlignRight | Qt::AlignVCenter;
            p.drawText(QRectF(x + 2, y, w - 4, rowH), a, t);
            x += w;
        }
        y += rowH;
    };
    auto pageHeader = [&] {
        y = 0;
        p.setFont(titleFont);
        p.drawText(QRectF(0, y, pageW, titleH), Qt::AlignLeft | Qt::AlignVCenter, title);
        y += titleH;
        drawRowCells([&](int l) { return model_->headerData(l, Qt::Horizontal).toString(); }, bold, true);
        p.drawLine(QPointF(0, y), QPointF(std::min<double>(total, pageW), y));
    };
    auto pageFooter = [&] {
        p.setFont(font);
        p.drawText(QRectF(0, pageH - rowH, pageW, rowH), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Pagina %1").arg(pageNo));
    };
    // The last 16 units belong to the page number. With pageH = 1000 a line may start at 968 at
    // the latest, which gives 58 rows after the header. The footer must be drawn before newPage(),
    // since later drawing lands on the new page.
    auto ensureRoom = [&] {
        if (y + rowH > pageH - rowH) {
            pageFooter();
            printer->newPage();
            ++pageNo;
            pageHeader();
        }
    };

    pageHeader();
    const int rows = model_ ? model_->rowCount() : 0;
    for (int r = 0; r < rows; ++r) {
        ensureRoom();
        switch (model_->rowKind(r)) {
        case RowKind::GroupHeader: {
            const GridModel::Group* g = model_->groupAtRow(r);
            p.setFont(bold);
            // The caption isn't bound to a column: it runs over the page width, 12 units further
            // in per level (level 1 starts at 16).
            p.drawText(QRectF(4 + (g ? g->level * 12 : 0), y, pageW, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                       model_->index(r, 0).data(GridModel::GroupTextRole).toString());
            y += rowH;
            break;
        }
        case RowKind::GroupFooter:
            drawRowCells([&](int l) { return model_->index(r, l).data().toString(); }, bold, false);
            break;
        case RowKind::Data: {
            const int phys = model_->physicalRowOfRow(r);
            drawRowCells([&](int l) { return model_->cellText(phys, l); }, font, true);
            break;
        }
        }
    }
    if (footerVisible_ && !footerSummaries_.isEmpty()) {
        ensureRoom();
        p.drawLine(QPointF(0, y), QPointF(std::min<double>(total, pageW), y));
        drawRowCells([&](int l) { return footerTextAt(l); }, bold, false);
    }
    pageFooter();
    return p.end();
}

bool DbGrid::printToPdf(const QString& path, const QString& title) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(title);
    // The file is looked at only after print() has ended the painter, which is what completes the
    // PDF. A missing or empty file counts as failure.
    return print(&printer, title) && QFileInfo(path).size() > 0;
}

// A cancelled dialog returns false, just as a failed print does.
bool DbGrid::printWithDialog(const QString& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    return print(&printer, title);
}

}  // namespace kvo::grid

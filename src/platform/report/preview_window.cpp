/*
 * Shows one report page at a time as an image in a modal dialog and passes the renderer on to the
 * print and PDF routines. Toolbar actions, shortcuts and the spin box lead to showPage, the zoom
 * list to setZoom; both store the new state and call refresh, which redraws the current page
 * through pageImage. Page numbers are 0-based in page_ and 1-based in the spin box and the print
 * range.
 */
#include "platform/report/preview_window.h"

#include "platform/report/renderer.h"
#include "platform/report/report.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace kvo::report {

PreviewWindow::PreviewWindow(Renderer& renderer, const QString& title, QWidget* parent)
    : QDialog(parent), renderer_(renderer) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("ReportPreview"));
    resize(1000, 800);

    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("Prima"), this, [this] { showPage(0); });
    bar->addAction(QStringLiteral("Anterioara"), this, [this] { showPage(page_ - 1); });
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    // With no pages the range is still 1 to 1, since an upper bound of 0 would lie below the lower
    // one.
    pageBox_->setRange(1, std::max(1, renderer_.pageCount()));
    bar->addWidget(pageBox_);
    countLabel_ = new QLabel(QStringLiteral(" din %1 ").arg(renderer_.pageCount()), bar);
    bar->addWidget(countLabel_);
    bar->addAction(QStringLiteral("Urmatoare"), this, [this] { showPage(page_ + 1); });
    bar->addAction(QStringLiteral("Ultima"), this, [this] { showPage(renderer_.pageCount() - 1); });
    bar->addSeparator();
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    for (int z : {50, 75, 100, 125, 150, 200}) zoomBox_->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    // The stored 0.0 makes refresh fit the page width; the other entries store a factor, 0.75 for
    // 75 %.
    zoomBox_->addItem(QStringLiteral("Latimea paginii"), 0.0);
    zoomBox_->setCurrentIndex(2);
    bar->addWidget(zoomBox_);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Tipareste..."), this, [this] { printReport(); });
    bar->addAction(QStringLiteral("Salveaza PDF..."), this, [this] { savePdf(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Inchide"), this, &QDialog::accept);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    image_ = new QLabel(scroll_);
    scroll_->setWidget(image_);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    lay->addWidget(scroll_);

    // Connected only now that scroll_ and image_ exist: filling the zoom list above changes its
    // index, and an earlier connection would run refresh on null pointers.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, &PreviewWindow::onZoomChanged);
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, [this] { showPage(page_ + 1); });
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, [this] { showPage(page_ - 1); });
    refresh();
}

void PreviewWindow::onZoomChanged(int index) { setZoom(zoomBox_->itemData(index).toDouble()); }

void PreviewWindow::setZoom(double zoom) {
    zoom_ = zoom;
    refresh();
}

void PreviewWindow::showPage(int index) {
    if (renderer_.pageCount() == 0) return;
    // Clamping lets the callers pass page_ - 1 or page_ + 1 unchecked: at either end the result
    // equals page_ and nothing is redrawn.
    index = std::clamp(index, 0, renderer_.pageCount() - 1);
    if (index == page_) return;
    page_ = index;
    refresh();
}

QImage PreviewWindow::pageImage(int index, double dotsPerMm) const {
    const QSizeF mm = renderer_.page().sizeMm;
    // A width of 210 mm at 96 dpi (3.78 dots per mm) gives 794 pixels. The minimum of 1 keeps the
    // image from being null at tiny scales.
    QImage img(qMax(1, qRound(mm.width() * dotsPerMm)), qMax(1, qRound(mm.height() * dotsPerMm)), QImage::Format_RGB32);
    // The image carries its real resolution, so sizes the painter derives from the device's dpi
    // match the page scale.
    img.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    img.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    renderer_.paintPage(index, p);
    p.end();
    return img;
}

void PreviewWindow::refresh() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const double screenDpm = (screen ? screen->logicalDotsPerInch() : 96.0) / 25.4;
    double dpm = screenDpm * zoom_;
    if (zoom_ <= 0) {
        // A viewport 820 pixels wide leaves 800 for the page; on a 210 mm page that is 3.81 dots
        // per mm. The floor of 100 keeps the scale positive while the window is still tiny.
        const double avail = std::max(100, scroll_->viewport()->width() - 20);
        dpm = avail / renderer_.page().sizeMm.width();
    }
    if (renderer_.pageCount() > 0) image_->setPixmap(QPixmap::fromImage(pageImage(page_, dpm)));
    image_->adjustSize();
    // Without the blocker, setValue would emit valueChanged and enter showPage again from inside
    // the redraw.
    QSignalBlocker block(pageBox_);
    pageBox_->setValue(page_ + 1);
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::printReport() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(renderer_.pageLayout());
    printer.setFullPage(true);
    printer.setFromTo(1, renderer_.pageCount());
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, renderer_.pageCount());
    if (dlg.exec() != QDialog::Accepted) return;
    try {
        printPages(renderer_, printer);
    } catch (const ReportError& e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
}

void PreviewWindow::savePdf() {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Salveaza raportul"), renderer_.page().name + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    try {
        writePdf(renderer_, file);
    } catch (const ReportError& e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
}

}  // namespace kvo::report

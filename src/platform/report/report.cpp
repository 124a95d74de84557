#include "platform/report/report.h"

#include "platform/db/query.h"
#include "platform/os/folders.h"
#include "platform/report/pdf_document.h"
#include "platform/report/preview_window.h"
#include "platform/report/project.h"
#include "platform/report/renderer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>
#include <zlib.h>

// Qt's PDF engine compresses every page's content through zlib's
// deflateInit() at zlib's default level. A table page is about 100 KB of
// drawing operators (one positioning step per glyph); at the default level
// compressing it takes about a third of the time of a long report, while the
// fast level 3 takes less than half of that for a file about a fifth larger. The
// program's own deflateInit_() (the function behind zlib's deflateInit
// macro) replaces zlib's: the dynamic linker binds Qt's call to the
// executable's definition. Nothing else in the program uses deflateInit()
// (the workbook reader only inflates).
extern "C" int deflateInit_(z_streamp strm, int level, const char* version, int streamSize) {
    if (level == Z_DEFAULT_COMPRESSION) level = 3;
    return deflateInit2_(strm, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}

namespace kvo::report {

namespace {

QString& baseDirOverride() {
    static QString dir;
    return dir;
}

InteractiveHandler& interactiveHook() {
    static InteractiveHandler h;
    return h;
}

// The PDF engine allocates and frees a buffer of about a page's content for
// every page; with glibc's default thresholds each free returns the memory to
// the system and the next page faults it in again, which doubles the time of
// a long report. Raise the thresholds once (memory is still returned above
// 32 MB).
void tuneAllocatorForPages() {
#ifdef __GLIBC__
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)done;
#endif
}

bool isDrivePath(const QString& p) {
    return p.size() >= 2 && p[0].isLetter() && p[1] == QLatin1Char(':');
}

// Opens the project for the duration of a call when it was closed.
class OpenScope {
public:
    explicit OpenScope(ReportProject& p, bool closeAlways = false) : p_(p), close_(closeAlways || !p.isOpen()) {
        if (!p_.isOpen()) p_.open();
    }
    ~OpenScope() {
        if (close_) p_.close();
    }

private:
    ReportProject& p_;
    bool close_;
};

}  // namespace

QString reportBaseDirectory() {
    const QString& o = baseDirOverride();
    return o.isEmpty() ? kvo::os::applicationDirectory() : o;
}

void setReportBaseDirectory(const QString& dir) { baseDirOverride() = dir; }

QString resolveProjectPath(const QString& projectFile) {
    QString p = projectFile.trimmed();
    if (isDrivePath(p)) p = kvo::os::mapWindowsPath(p);
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(p)) return QDir::cleanPath(p);
    return QDir::cleanPath(QDir(reportBaseDirectory()).filePath(p));
}

InteractiveHandler setInteractiveHook(InteractiveHandler hook) {
    InteractiveHandler old = std::move(interactiveHook());
    interactiveHook() = std::move(hook);
    return old;
}

void systemInteractive(ReportProject& project, const QString& page, Destination destination) {
    if (destination == Destination::Printer) {
        auto r = project.createRenderer(page);
        r->prepare();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(r->pageLayout());
        printer.setFullPage(true);
        printer.setFromTo(1, r->pageCount());
        QPrintDialog dlg(&printer);
        dlg.setMinMax(1, r->pageCount());
        if (dlg.exec() != QDialog::Accepted) return;
        printPages(*r, printer);
        return;
    }
    project.preview(page);
}

ReportProject::ReportProject(QObject* parent) : QObject(parent) {}

ReportProject::ReportProject(const QString& projectFile, QObject* parent) : QObject(parent), projectFile_(projectFile) {}

ReportProject::~ReportProject() = default;

void ReportProject::setProjectFile(const QString& projectFile) {
    if (projectFile == projectFile_) return;
    close();
    projectFile_ = projectFile;
}

void ReportProject::open() {
    if (def_) return;
    if (projectFile_.trimmed().isEmpty()) throw ReportError(QStringLiteral("Nu a fost ales fisierul proiectului de raport."));
    def_ = loadProject(resolvedPath());
}

void ReportProject::close() { def_.reset(); }

QStringList ReportProject::pageNames() {
    open();
    return def_->pageNames();
}

QStringList ReportProject::pageConnections(const QString& page) {
    open();
    const std::shared_ptr<Page> p = def_->page(page);
    return p ? p->connections : QStringList();
}

void ReportProject::setParam(const QString& name, const QString& value) { params_.insert(name.toLower(), value); }

QString ReportProject::param(const QString& name) const { return params_.value(name.toLower()); }

void ReportProject::setDataConnection(const QString& name, kvo::db::Query* dataset) {
    if (dataset) connections_.insert(name.toLower(), dataset);
    else connections_.remove(name.toLower());
}

void ReportProject::removeDataConnection(const QString& name) { connections_.remove(name.toLower()); }

kvo::db::Query* ReportProject::dataConnection(const QString& name) const { return connections_.value(name.toLower()); }

std::unique_ptr<Renderer> ReportProject::createRenderer(const QString& pageName) {
    open();
    std::shared_ptr<Page> page = def_->page(pageName);
    if (!page) {
        throw ReportError(QStringLiteral("Proiectul de raport \"%1\" nu contine pagina \"%2\".")
                              .arg(QDir::toNativeSeparators(projectFile_), pageName));
    }
    return std::make_unique<Renderer>(def_, page, connections_, params_, QDir::toNativeSeparators(projectFile_));
}

void ReportProject::executeReport(const QString& page) {
    OpenScope scope(*this, /*closeAlways=*/true);
    if (destination_ == Destination::Pdf) {
        if (outputFile_.isEmpty()) throw ReportError(QStringLiteral("Nu a fost ales fisierul PDF al raportului."));
        auto r = createRenderer(page);
        writePdf(*r, outputFile_);
        return;
    }
    if (interactiveHook()) {
        // check the page and its connections as a real run would
        createRenderer(page);
        interactiveHook()(*this, page, destination_);
        return;
    }
    systemInteractive(*this, page, destination_);
}

RenderInfo ReportProject::renderToPdf(const QString& page, const QString& pdfFile) {
    OpenScope scope(*this);
    auto r = createRenderer(page);
    return writePdf(*r, pdfFile);
}

RenderInfo ReportProject::print(const QString& page, QPrinter& printer) {
    OpenScope scope(*this);
    auto r = createRenderer(page);
    printer.setPageLayout(r->pageLayout());
    return printPages(*r, printer);
}

void ReportProject::preview(const QString& page, QWidget* parent) {
    OpenScope scope(*this);
    auto r = createRenderer(page);
    r->prepare();
    PreviewWindow w(*r, QStringLiteral("%1 - %2").arg(QFileInfo(resolvedPath()).fileName(), page), parent);
    w.exec();
}

RenderInfo writePdf(Renderer& renderer, const QString& pdfFile) {
    tuneAllocatorForPages();
    const QString path = QDir::isAbsolutePath(pdfFile) ? pdfFile : QFileInfo(pdfFile).absoluteFilePath();
    std::optional<QSaveFile> saved;
    const auto openFile = [&] {
        saved.emplace(path);
        if (!saved->open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Fisierul PDF \"%1\" nu poate fi scris: %2.").arg(QDir::toNativeSeparators(path), saved->errorString()));
    };
    const auto writeError = [&] {
        return ReportError(QStringLiteral("Fisierul PDF \"%1\" nu poate fi scris: %2.").arg(QDir::toNativeSeparators(path), saved->errorString()));
    };
    openFile();
    RenderInfo info;
    info.rows = renderer.rowCount();
    // Pages of one-line texts, lines and boxes are written directly; a page
    // with anything else goes through Qt's PDF engine.
    constexpr int kResolution = 600;
    {
        QBuffer none;
        QPdfWriter metrics(&none);
        metrics.setResolution(kResolution);
        metrics.setPageLayout(renderer.pageLayout());
        PdfDocument doc(&*saved, renderer.pageLayout().fullRectPoints().size(), kResolution, renderer.page().name,
                        QStringLiteral("tavur"));
        const int pages = renderer.writeDirect(doc, metrics);
        if (pages >= 0) {
            if (!doc.finish()) throw writeError();
            if (!saved->commit()) throw writeError();
            info.pages = pages;
            return info;
        }
    }
    saved->cancelWriting();
    saved.reset();
    openFile();
    QSaveFile& file = *saved;
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("tavur"));
        writer.setTitle(renderer.page().name);
        writer.setResolution(kResolution);
        writer.setPageLayout(renderer.pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Fisierul PDF \"%1\" nu poate fi scris.").arg(QDir::toNativeSeparators(path)));
        info.pages = renderer.paintAll(painter, [&] { writer.newPage(); });
        painter.end();
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("Fisierul PDF \"%1\" nu poate fi scris: %2.").arg(QDir::toNativeSeparators(path), file.errorString()));
    return info;
}

RenderInfo printPages(Renderer& renderer, QPrinter& printer) {
    tuneAllocatorForPages();
    printer.setFullPage(true);
    RenderInfo info;
    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError(QStringLiteral("Imprimanta nu poate fi folosita."));
    int from = printer.fromPage(), to = printer.toPage();
    if (from <= 0 && to <= 0) {
        info.pages = renderer.paintAll(painter, [&] { printer.newPage(); });
    } else {
        if (!renderer.isPrepared()) renderer.prepare();
        from = std::max(1, from);
        to = to <= 0 ? renderer.pageCount() : std::min(to, renderer.pageCount());
        for (int i = from; i <= to; ++i) {
            if (i > from) printer.newPage();
            renderer.paintPage(i - 1, painter);
            ++info.pages;
        }
    }
    painter.end();
    info.rows = renderer.rowCount();
    return info;
}

}  // namespace kvo::report

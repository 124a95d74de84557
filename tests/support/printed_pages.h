#pragma once
// What the report engine ran in a test: the page, the rows of its data
// connection and its text (rendered to PDF and read back with pdftotext).
// Plug recordPage into FakeServices::onReportRun:
//
//   services->onReportRun = [this](auto& p, const QString& page, auto) { printed << kvo::test::recordPage(p, page); };
#include "platform/db/query.h"
#include "platform/report/project.h"
#include "platform/report/report.h"
#include "pdf_readback.h"

#include <QString>
#include <QTemporaryDir>

namespace kvo::test {

struct PrintedPage {
    QString project, page;
    int rows = -1;  // -2: the connection's dataset was closed
    QString text;
};

inline PrintedPage recordPage(kvo::report::ReportProject& project, const QString& page) {
    PrintedPage r;
    r.project = project.projectFile();
    r.page = page;
    auto def = kvo::report::loadProject(project.resolvedPath())->page(page);
    if (def)
        if (kvo::db::Query* q = project.dataConnection(def->connection)) r.rows = q->isActive() ? q->recordCount() : -2;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pdf"));
    project.renderToPdf(page, file);
    r.text = pdfText(file);
    return r;
}

}  // namespace kvo::test

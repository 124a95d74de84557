#pragma once
// A suite fixture for the list screens: the data module over the demo
// databases, the report projects read from the source tree, the chooser's
// current row and scripted tick lists, and every page printed recorded with
// its parameters, the rows it rendered and, for the data connection named in
// `connection`, the `fields` asked of each row ("a|b|c", amounts to the
// cent); with `readText` set, also the page's text read back from the PDF.
#include "core/data/u_dmKvo.h"
#include "core/screens/u_listReportScreen.h"

#include "kvo_dm_fixture.h"
#include "list_screen_doubles.h"
#include "pdf_readback.h"
#include "report_suite_test.h"
#include "test_db.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace kvo::test {

struct PrintedPage {
    QString project;  // the file name, without its folder
    QString page;
    QMap<QString, QString> params;  // Rpt_filtrat, ConversieLei, Versiunea and those of `params`
    int rows = -1;                  // rows rendered into the PDF
    QStringList values;
    QString text;  // the PDF's text, when the suite's readText is set
};

class ListScreenSuite : public ReportSuiteTest {
protected:
    void SetUp() override {
        // The DSV exchange's delivery note is not one of these lists' sales.
        dmKvo->conKvo.exec(QStringLiteral("delete from doc_poz where tip_doc = 'AvizCI' and nr_doc = '2001'"));
        dmKvo->conKvo.exec(QStringLiteral("delete from doc where tip_doc = 'AvizCI' and nr_doc = '2001'"));
        services->clear();
        services->fileAnswers.clear();
        services->selection = &dialogs;
        kvo::setReportContext(&chooser);
        printed.clear();
        connection.clear();
        fields.clear();
        readText = false;
        services->onReportRun = [this](kvo::report::ReportProject& p, const QString& page, kvo::report::Destination) {
            PrintedPage out;
            out.project = p.projectFile().section(QLatin1Char('\\'), -1);
            out.page = page;
            for (const QString& n : QStringList{"Rpt_filtrat", "ConversieLei", "Versiunea"} + params)
                out.params[n] = p.param(n);
            if (kvo::db::Query* q = connection.isEmpty() ? nullptr : p.dataConnection(connection)) {
                q->first();
                while (!q->eof()) {
                    QStringList row;
                    for (const QString& f : fields) {
                        QString v = q->field(f).asString();
                        bool number = false;
                        v.toDouble(&number);
                        if (number && !f.startsWith(QLatin1String("nr_"))) v = q->field(f).asDecimal().toString(2);
                        row << v;
                    }
                    out.values << row.join(QLatin1Char('|'));
                    q->next();
                }
            }
            out.rows = p.renderToPdf(page, tmp.filePath(QStringLiteral("page.pdf"))).rows;
            if (readText) out.text = pdfText(tmp.filePath(QStringLiteral("page.pdf")));
            printed << out;
        };
    }
    void TearDown() override {
        kvo::setReportContext(nullptr);
        services->selection = nullptr;
        services->onReportRun = {};
        services->reportAnswer = {};
    }
    // Runs a screen for a code (and class) as the chooser shows it.
    void run(kvo::lists::ListReportScreen* screen, const QString& code, const QString& cls = QString()) {
        chooser.code = code;
        chooser.cls = cls;
        screen->formShow();
        screen->runOk();
        QApplication::processEvents();
    }
    // The values of the first page a run prints.
    QStringList valuesOf(kvo::lists::ListReportScreen* screen, const QString& code, const QString& conn,
                         const QStringList& names, const QString& cls = QString()) {
        connection = conn;
        fields = names;
        printed.clear();
        run(screen, code, cls);
        return printed.value(0).values;
    }
    // A run that wrote the workbook `name` + ".xlsx" and printed nothing.
    void expectWorkbookOnly(const QString& name) {
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(name + QStringLiteral(".xlsx")));
        EXPECT_EQ(services->texts(), QStringList{QStringLiteral("Exportat in ") + name + QStringLiteral(".xlsx")});
    }
    static QString scalar(const QString& sql) { return dmKvo->conKvo.select(sql).value(0, 0).toString(); }

    FakeChooser chooser;
    ScriptedDialogs dialogs;
    QList<PrintedPage> printed;
    QString connection;
    QStringList fields;
    QStringList params;  // further page parameters to record
    bool readText = false;
    QTemporaryDir tmp;
};

}  // namespace kvo::test

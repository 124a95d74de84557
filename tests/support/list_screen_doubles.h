#pragma once
// Doubles for the list-screen tests: the chooser's current row and the tick
// lists answered by a script.
#include "core/u_reportContext.h"
#include "core/u_selectionDialogs.h"

#include "platform/db/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <deque>

namespace kvo::test {

// The classic chooser's current row of the application "Clienti" (code,
// class) and its accounting month ending at dataEnd.
class FakeChooser : public kvo::IReportContext {
public:
    QString code;
    QString cls;
    QDate dataEnd = QDate(2025, 3, 31);
    QString javaServiceText;
    QString reportCode() const override { return code; }
    QString reportCaption() const override { return {}; }
    QString reportClass() const override { return cls; }
    QString reportApplication() const override { return QStringLiteral("Clienti"); }
    QString standardSelect() const override { return {}; }
    QString renomSelect() const override { return {}; }
    QString javaService() const override { return javaServiceText; }
    kvo::ReportPeriod period() override { return {QDate(dataEnd.year(), dataEnd.month(), 1), dataEnd}; }
};

// Tick lists answered by a script: accept with the keys to tick, or cancel.
struct Answer {
    bool accept = true;
    QStringList ticks;
};
class ScriptedDialogs : public kvo::ISelectionDialogs {
public:
    std::deque<Answer> script;
    QStringList shown;
    kvo::TickListOutcome showTickList(const kvo::TickListRequest& request) override {
        shown << request.dialog;
        const Answer a = script.empty() ? Answer{} : script.front();
        if (!script.empty()) script.pop_front();
        kvo::db::Connection& conn = *request.connection;
        const kvo::TickListDescriptor& dialog = kvo::ticklist::descriptor(request.dialog);
        kvo::ticklist::createWorkTable(conn, dialog, request.createSql);
        kvo::TickListOutcome out;
        if (!a.accept) return out;
        for (const QString& k : a.ticks)
            conn.exec(QStringLiteral("update ") + dialog.workTable + QStringLiteral(" set da_nu_listare = true where ") +
                          dialog.keyColumn + QStringLiteral(" = :k"),
                      {{QStringLiteral("k"), k}});
        out.accepted = true;
        out.literalList = kvo::ticklist::readLiteralList(conn, dialog);
        return out;
    }
};

}  // namespace kvo::test

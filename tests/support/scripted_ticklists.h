#pragma once
// Tick-list dialogs answered by a script, for the report-builder screens:
// each dialog a builder asks for takes the next answer (accept with the keys
// to tick, or cancel; none left: accept without ticks). The work table is
// made on the report's connection as the real dialog makes it, so the
// builder's restriction reads the ticks.
//
//   kvo::test::ScriptedTickLists dialogs;
//   services->selection = &dialogs;
//   dialogs.script = {{true, {"Alfa Distributie SRL"}}};
#include "core/screens/u_selectionDialogs.h"

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <deque>

namespace kvo::test {

struct TickAnswer {
    bool accept = true;
    QStringList ticks;
};

class ScriptedTickLists : public kvo::ISelectionDialogs {
public:
    std::deque<TickAnswer> script;
    QStringList shown;  // the dialogs asked for, in order
    kvo::TickListOutcome showTickList(const kvo::TickListRequest& request) override {
        shown << request.dialog;
        const TickAnswer a = script.empty() ? TickAnswer{} : script.front();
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

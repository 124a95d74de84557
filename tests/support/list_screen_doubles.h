#pragma once
// Doubles for the list-screen tests: the chooser's current row and the tick
// lists answered by a script.
#include "core/screens/u_reportContext.h"
#include "scripted_ticklists.h"

#include <QDate>
#include <QString>
#include <QStringList>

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

// Tick lists answered by a script (see scripted_ticklists.h).
using Answer = TickAnswer;
using ScriptedDialogs = ScriptedTickLists;

}  // namespace kvo::test

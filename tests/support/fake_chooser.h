#pragma once
// The classic chooser's current catalogue row as list screens, selectors and
// builders read it (kvo::IReportContext), set by the test: its application,
// code and class, and the accounting period it gives (none by default); the
// other fields are empty.
//
//   inline static kvo::test::FakeChooser chooser{"Contabilitate", {}, "Balante"};
//   kvo::setReportContext(&chooser);
//   chooser.code = "ListRegJn";
#include "core/screens/u_reportContext.h"

#include <QString>
#include <utility>

namespace kvo::test {

class FakeChooser : public kvo::IReportContext {
public:
    FakeChooser() = default;
    explicit FakeChooser(QString application, QString code = QString(), QString cls = QString())
        : application(std::move(application)), code(std::move(code)), cls(std::move(cls)) {}

    QString application;
    QString code;
    QString cls;
    kvo::ReportPeriod accountingPeriod;

    QString reportCode() const override { return code; }
    QString reportCaption() const override { return {}; }
    QString reportClass() const override { return cls; }
    QString reportApplication() const override { return application; }
    QString standardSelect() const override { return {}; }
    QString renomSelect() const override { return {}; }
    QString javaService() const override { return {}; }
    kvo::ReportPeriod period() override { return accountingPeriod; }
};

}  // namespace kvo::test

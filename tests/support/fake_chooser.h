#pragma once
// The classic chooser's current catalogue row as list screens, selectors and
// builders read it (kvo::IReportContext), set by the test: its code and
// application; the other fields are empty and the period query gives nothing.
//
//   kvo::test::FakeChooser chooser{"Contabilitate"};
//   kvo::setReportContext(&chooser);
//   chooser.code = "ListRegJn";
#include "core/u_reportContext.h"

#include <QString>
#include <utility>

namespace kvo::test {

class FakeChooser : public kvo::IReportContext {
public:
    explicit FakeChooser(QString application = QString(), QString code = QString())
        : application(std::move(application)), code(std::move(code)) {}

    QString application;
    QString code;

    QString reportCode() const override { return code; }
    QString reportCaption() const override { return {}; }
    QString reportClass() const override { return {}; }
    QString reportApplication() const override { return application; }
    QString standardSelect() const override { return {}; }
    QString renomSelect() const override { return {}; }
    QString javaService() const override { return {}; }
    kvo::ReportPeriod period() override { return {}; }
};

}  // namespace kvo::test

#pragma once
// The classic chooser's current catalogue row as a list screen reads it,
// for tests of the screens the chooser opens: the code, class and
// application are plain fields the test sets.
//
//   inline static kvo::test::FakeReportContext chooser{"Contabilitate", "Balante"};
//   kvo::setReportContext(&chooser);
//   chooser.code = "ListaBalA";
#include "core/u_reportContext.h"

#include <QString>
#include <utility>

namespace kvo::test {

class FakeReportContext : public kvo::IReportContext {
public:
    FakeReportContext() = default;
    FakeReportContext(QString application, QString reportClass)
        : application(std::move(application)), reportClass_(std::move(reportClass)) {}

    QString code;
    QString application;
    QString reportClass_;

    QString reportCode() const override { return code; }
    QString reportCaption() const override { return {}; }
    QString reportClass() const override { return reportClass_; }
    QString reportApplication() const override { return application; }
    QString standardSelect() const override { return {}; }
    QString renomSelect() const override { return {}; }
    QString javaService() const override { return {}; }
    kvo::ReportPeriod period() override { return {}; }
};

}  // namespace kvo::test

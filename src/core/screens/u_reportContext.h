#pragma once
// The classic report chooser's current catalogue row, as list screens,
// selection dialogs and report builders read it.
//
// The chooser (TfrmRaport) registers itself when it is created; everything
// that needs "the report being produced" asks here at the moment it needs
// it, so a modeless list screen follows the chooser's current row.
#include <QDate>
#include <QString>

namespace kvo {

// The chooser's period query dsPerioada: the open accounting month.
struct ReportPeriod {
    QDate dataCo;   // first day of the open accounting month (invalid when null)
    QDate dataEnd;  // last day of that month
};

class IReportContext {
public:
    virtual ~IReportContext() = default;
    // Fields of the current catalogue row (empty when there is none).
    virtual QString reportCode() const = 0;         // raport
    virtual QString reportCaption() const = 0;      // den_raport
    virtual QString reportClass() const = 0;        // clasa
    virtual QString reportApplication() const = 0;  // aplicatie
    virtual QString standardSelect() const = 0;     // standard_select
    virtual QString renomSelect() const = 0;        // renom_select
    virtual QString javaService() const = 0;        // r_java_service
    // Opens the period query, reads data_co and data_end, closes it again.
    virtual ReportPeriod period() = 0;
};

// The registered chooser (not owned); nullptr before it is created.
void setReportContext(IReportContext* context);
IReportContext* reportContext();
// The current report code, empty when there is no chooser.
QString currentReportCode();

}  // namespace kvo

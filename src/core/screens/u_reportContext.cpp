/*
 * Holds one plain pointer that the latest setReportContext() call replaces, so passing nullptr
 * makes currentReportCode() return an empty string.
 */
#include "core/screens/u_reportContext.h"

namespace kvo {

namespace {
IReportContext* g_context = nullptr;
}

void setReportContext(IReportContext* context) { g_context = context; }
IReportContext* reportContext() { return g_context; }
QString currentReportCode() { return g_context ? g_context->reportCode() : QString(); }

}  // namespace kvo

#include "webservices/u_frmProc.h"

#include "core/u_frmDataSourceToExcel.h"
#include "core/u_procShared.h"
#include "platform/db/errors.h"

#include <QCoreApplication>

TfrmProc* frmProc = nullptr;

TfrmProc::TfrmProc(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("frmProc")); }

void TfrmProc::dsouToExcel(kvo::db::Query* dsou, const QString& fileName) {
    if (!dsou) throw kvo::db::DbError(QStringLiteral("Nu a fost ales setul de date de exportat."));
    kvo::writeDatasetToXlsx(*dsou, kvo::xlsxTargetName(fileName));
}

QString TfrmProc::fncGetTempDirectory() { return ::fncGetTempDirectory(); }

TfrmProc* ensureFrmProc() {
    if (!frmProc) frmProc = new TfrmProc(QCoreApplication::instance());
    return frmProc;
}

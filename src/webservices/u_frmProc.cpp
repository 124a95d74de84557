#include "webservices/u_frmProc.h"

#include "core/u_frmDataSourceToExcel.h"
#include "core/u_procShared.h"
#include "core/u_screens.h"
#include "platform/db/errors.h"

#include <QCoreApplication>

KVO_REGISTER_OBJECT(TfrmProc, frmProc);

TfrmProc::TfrmProc(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("frmProc")); }

void TfrmProc::dsouToExcel(kvo::db::Query* dsou, const QString& fileName) {
    if (!dsou) throw kvo::db::DbError(QStringLiteral("Nu a fost ales setul de date de exportat."));
    kvo::writeDatasetToXlsx(*dsou, kvo::xlsxTargetName(fileName));
}

QString TfrmProc::fncGetTempDirectory() { return ::fncGetTempDirectory(); }

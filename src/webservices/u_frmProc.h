#pragma once
// TfrmProc: the invisible form of integration procedures (never shown).
// frmProc() creates it on first use (registry key "frmProc").
//
// Besides the service clients that live here, it lends two shared services:
// dsouToExcel (the dataset to an .xlsx workbook, see
// core/u_frmDataSourceToExcel.h) and fncGetTempDirectory.
#include <QObject>
#include <QString>

namespace kvo::db {
class Query;
}

class TfrmProc : public QObject {
    Q_OBJECT
public:
    explicit TfrmProc(QObject* parent = nullptr);

    // Writes the open dataset `dsou` to the workbook fileName + ".xlsx" (a
    // name already ending in ".xlsx" keeps it). Errors are raised
    // (kvo::grid::XlsxError, kvo::db::DbError).
    void dsouToExcel(kvo::db::Query* dsou, const QString& fileName);
    // The system's temporary folder with its trailing separator.
    QString fncGetTempDirectory();
};

// The instance, created on first use (owned by the application object).
TfrmProc* frmProc();

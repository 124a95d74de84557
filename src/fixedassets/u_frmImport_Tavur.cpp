/*
 * Connects three buttons to one import routine; the kinds differ in the work table they fill, the
 * server function they call and how its answer is read. A click runs importa, which gets a file
 * name and hands the loader a table name and a callback. The callback runs the function on the
 * connection the loader passes in, and its answer comes back through captured locals that are read
 * once the loader has returned.
 */
#include "fixedassets/u_frmImport_Tavur.h"

#include "ui_u_frmImport_Tavur.h"

#include "fixedassets/u_screenHelpers.h"
#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QPushButton>
#include <stdexcept>

using namespace kvo::fixedassets;

namespace {

// ---- SQL texts
const QString kSqlTransfer = QStringLiteral("SELECT o_import_transfer_tavur(:pemitent)");
const QString kSqlIntrari = QStringLiteral("SELECT o_import_intrari_tavur(:pemitent)");
const QString kSqlIesiri = QStringLiteral("SELECT o_import_tavur_iesiri(:pemitent) as mesaj");

}  // namespace

KVO_REGISTER_SCREEN(TfrmImport_Tavur, frmImport_Tavur, kvo::screens::Mode::Modeless, {"Importuri"});

TfrmImport_Tavur::TfrmImport_Tavur(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmImport_Tavur) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmImport_Tavur"));
    btnTransferuri_ = ui_->btnTransferuri;
    btnIntrari_ = ui_->btnIntrari;
    btnIesiri_ = ui_->btnIesiri;
    connect(btnTransferuri_, &QPushButton::clicked, this, [this] { importa(Kind::Transferuri); });
    connect(btnIntrari_, &QPushButton::clicked, this, [this] { importa(Kind::Intrari); });
    connect(btnIesiri_, &QPushButton::clicked, this, [this] { importa(Kind::Iesiri); });
}

TfrmImport_Tavur::~TfrmImport_Tavur() { delete ui_; }

QString TfrmImport_Tavur::workTable(Kind k) {
    switch (k) {
    case Kind::Transferuri: return QStringLiteral("tmpImportTransfer");
    case Kind::Intrari: return QStringLiteral("tmpImportIntrari");
    case Kind::Iesiri: return QStringLiteral("tmpImportTavIes");
    }
    // Reached only by a value outside the three kinds; importa would then hand the loader a bare
    // "pg_temp." as table name.
    return QString();
}

QString TfrmImport_Tavur::functionSql(Kind k) {
    switch (k) {
    case Kind::Transferuri: return kSqlTransfer;
    case Kind::Intrari: return kSqlIntrari;
    case Kind::Iesiri: return kSqlIesiri;
    }
    return QString();
}

bool TfrmImport_Tavur::importa(Kind k) {
    const QString file = kvo::proc::openFileName(this, QString(), QString(), QString());
    if (file.isEmpty()) return false;
    WaitCursor wait;  // restored on every way out
    kvo::db::Value result;
    // Set inside the callback, because a null result alone would not show whether the server
    // function had run.
    bool called = false;
    try {
        // The work table lives in the connection's temporary schema, for
        // the length of the import's transaction.
        const bool loaded = frmProcedures()->fncPreluareFisierTabDelimited(
            file, false, QStringLiteral("pg_temp.") + workTable(k), [&](kvo::db::Connection& c) {
                const kvo::db::Result r = c.select(functionSql(k), {{QStringLiteral("pemitent"), kvo::operatorCode}});
                // An answer without rows is turned into an empty Value, so the tests further down
                // need only isNull.
                result = r.rowCount() > 0 ? r.value(0, 0) : kvo::db::Value();
                called = true;
            });
        if (!loaded) return false;
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(kMsgNuSaFacut + e.message(), kvo::screens::MessageKind::Error);
        return false;
    } catch (const std::exception& e) {
        kvo::screens::showMessage(kMsgNuSaFacut + QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
        return false;
    }
    if (!called) return false;
    // For exits the answer is a text and not a flag: it is shown as it stands, and the import
    // counts as done whatever the text says, or when there is none.
    if (k == Kind::Iesiri) {
        if (!result.isNull()) kvo::screens::showMessage(result.toString());
        return true;
    }
    if (result.isNull() || !result.toBool()) return false;  // the function said why, in its own way
    kvo::screens::showMessage(kMsgSaFacut);
    return true;
}

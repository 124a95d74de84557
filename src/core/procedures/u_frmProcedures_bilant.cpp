// Short balance-sheet file of TfrmProcedures.
#include "core/procedures/u_KvoContabFormulare.h"
#include "core/data/u_dmKvo.h"
#include "core/procedures/u_frmProcedures.h"
#include "core/data/u_globals.h"
#include "platform/db/errors.h"

#include <QSaveFile>
#include <stdexcept>

bool TfrmProcedures::fisierBilantScurt(int pAn, const QString& pPerioada, const QString& pNumeFisier) {
    using namespace KvoContabFormulareWebService1;
    if (!dmKvo) throw kvo::db::DbError(QStringLiteral("Modulul de date nu este creat."));
    if (dmKvo->dsConfig_kvo.isActive())
        dmKvo->dsConfig_kvo.refresh();
    else
        dmKvo->dsConfig_kvo.open();

    QString address = defaultEndpoint();
    kvo::db::Params ws;
    ws.set(QStringLiteral("web_service"), kServiceKey);
    const kvo::db::Result row = dmKvo->pgConn.select(
        QStringLiteral("select wsdl_address from web_service where web_service = :web_service"), ws);
    if (row.rowCount() > 0 && !row.value(0, 0).toString().trimmed().isEmpty())
        address = row.value(0, 0).toString().trimmed();
    HTTPRIO1.setAddress(address);
    dmKvo->dsConfig_kvo.close();

    // The report service's access record: operator, password, database.
    KvoContabFormulareWebService service(HTTPRIO1);
    const std::optional<QByteArray> bytes =
        service.bilantScurt(kvo::operatorCode, kvo::reportPassword, kvo::databaseName, pAn, pPerioada);
    // No bytes (nil, no result, or an empty "<return></return>"): nothing to
    // write, and the earlier file stays.
    if (!bytes || bytes->isEmpty())
        throw std::runtime_error(
            QStringLiteral("Serviciul de formulare contabile nu a intors bilantul prescurtat pentru %1 %2.")
                .arg(pAn)
                .arg(pPerioada)
                .toStdString());

    // A temporary file beside the target, renamed over it once complete.
    QSaveFile f(pNumeFisier);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Fisierul %1 nu poate fi creat: %2").arg(pNumeFisier, f.errorString()).toStdString());
    if (f.write(*bytes) != bytes->size() || !f.commit())
        throw std::runtime_error(
            QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(pNumeFisier, f.errorString()).toStdString());
    return true;
}

#include "webservices/u_dsv.h"

#include "webservices/u_awb.h"

namespace kvo::awb {

void DsvExchange::sendOrder(const QDate&, const QString&, const QString&) {
    throw CourierError(QStringLiteral("Schimbul de fisiere cu DSV nu este disponibil."));
}

void DsvExchange::collectMessages() {
    throw CourierError(QStringLiteral("Schimbul de fisiere cu DSV nu este disponibil."));
}

}  // namespace kvo::awb

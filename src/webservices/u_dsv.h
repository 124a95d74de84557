#pragma once
// DSV logistics exchange over SFTP (libssh): the delivery order of a
// document uploaded to "/inbox", DSV's answer files collected from
// "/outbox" into mesaje_externe and moved to "/outbox_archive", the
// delivery confirmations (DESADV) handed to o_dsv_preluare_xml_conf_livrare.
#include <QDate>
#include <QString>

namespace kvo::awb {

inline const QString kDsv = QStringLiteral("DSV");

class DsvExchange {
public:
    void sendOrder(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    void collectMessages();
};

}  // namespace kvo::awb

/*
 * Constructs the network exceptions, handing one message down to the base so that what() and
 * message() agree.
 */
#include "platform/net/errors.h"

namespace kvo::net {

NetError::NetError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

HttpError::HttpError(const QString& message, int curlCode, TimeoutKind timeout, bool tooLarge)
    : NetError(message), curlCode_(curlCode), timeout_(timeout), tooLarge_(tooLarge) {}

}  // namespace kvo::net

#include "platform/db/errors.h"

namespace kvo::db {

DbError::DbError(const QString& message, const QString& sqlState)
    : std::runtime_error(message.toUtf8().toStdString()), message_(message), sqlState_(sqlState) {}

}  // namespace kvo::db

/*
 * Stores the message twice: as UTF-8 for what(), as QString for message().
 */
#include "server/ServerError.h"

namespace evolcusto::server {

ServerError::ServerError(Kind kind, int code, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_code(code), m_message(message) {}

} // namespace evolcusto::server

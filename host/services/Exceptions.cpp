/*
 * Stores the message twice: as UTF-8 for what() and as QString for Message().
 */
#include "host/services/Exceptions.h"

namespace evolcusto::host {

Exception::Exception(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace evolcusto::host

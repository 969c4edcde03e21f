/*
 * Keeps the message twice, as UTF-8 for what() and as the QString.
 */
#include "Exceptions.h"

namespace host {

Exception::Exception(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace host

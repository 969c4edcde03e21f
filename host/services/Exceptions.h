#pragma once
// The two exceptions of the host. EAbort ends a handler silently: its message was already shown
// (MensErro with abort). evolcusto::host::Exception carries a message that the handler boundary shows once.
// Its what() is that message in UTF-8, as is the wire client's (evolcusto::server::ServerError, which
// reaches the screens unchanged from the connection and its calls): the boundary shows what() for both.

#include <QString>
#include <exception>
#include <stdexcept>

namespace evolcusto::host {

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operação cancelada."; }
};

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

} // namespace evolcusto::host

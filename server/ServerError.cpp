#include "server/ServerError.h"

namespace evolcusto::server {

namespace {

// What the client says before the server's text, by code; a code not listed gets the server's text alone
// (an argument, a login or a right: the server's words already say what to change).
struct Lead {
    int code;
    const char* text;
};
constexpr Lead kLeads[] = {
    {rpcCode::limit, "O pedido passa de um limite do servidor de custos."},
    {rpcCode::badData, "Há um erro nos dados cadastrados que impede o cálculo."},
    {rpcCode::databaseUnavailable, "O banco de dados do servidor de custos está indisponível no momento."},
    {rpcCode::databaseBusy, "O banco de dados do servidor de custos está ocupado."},
};

} // namespace

ServerError::ServerError(Kind kind, int code, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_code(code), m_message(message) {}

ServerError ServerError::rpc(int code, const QString& serverText, const QString& address) {
    QString text = serverText.isEmpty() ? QStringLiteral("Erro sem descrição.") : serverText;
    for (const Lead& lead : kLeads)
        if (lead.code == code)
            text = QString::fromUtf8(lead.text) + QLatin1Char(' ') + text;
    return {Kind::Rpc, code, QStringLiteral("%1 (servidor de custos em %2)").arg(text, address)};
}

} // namespace evolcusto::server

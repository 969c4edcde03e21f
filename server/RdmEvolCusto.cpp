/*
 * Sends each remote method as a JSON-RPC call with positional arguments and hands the answer back
 * as a QVariant holding a DataPacket. The cost methods only arrange their arguments; packetCall
 * does the sending, reading and reporting for them, while Login talks to the client directly. One
 * observer, shared by all instances, decides which way packetCall reads the answer. Arguments are
 * mostly plain texts, so the compiler does not notice two of them swapped: their order in each
 * list is the contract with the server.
 */
#include "server/RdmEvolCusto.h"
#include "server/PacketCodec.h"
#include "server/ServerError.h"

#include <QJsonObject>

namespace evolcusto::server {

namespace {

// An invalid date is sent as null instead of being left out, so the arguments after it keep their
// positions.
QJsonValue date(const QDate& d) {
    return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QJsonValue packetArg(const QVariant& packet) {
    // canConvert alone would also accept a type that merely has a conversion to DataPacket;
    // comparing the meta types demands the packet itself. An empty QVariant ends here too, before
    // anything is sent, because the arguments are built ahead of the call.
    if (!packet.canConvert<DataPacket>() || packet.metaType() != QMetaType::fromType<DataPacket>())
        throw ServerError(ServerError::Kind::Packet, 0,
                          QStringLiteral("Não há pacote de dados a enviar ao servidor de custos."));
    return packetToJson(packet.value<DataPacket>());
}

} // namespace

QString endpointPath(const QString& serverName) {
    return QStringLiteral("/rpc/") + serverName;
}

namespace {
// A function-local static, built on first use, so it is ready even if setCallObserver runs during
// the start of the program.
RdmEvolCusto::CallObserver& callObserver() {
    static RdmEvolCusto::CallObserver observer;
    return observer;
}
} // namespace

// An empty function ends the watching and puts packetCall back on the direct reading path.
void RdmEvolCusto::setCallObserver(CallObserver observer) {
    callObserver() = std::move(observer);
}

QVariant RdmEvolCusto::packetCall(const QString& method, const QJsonArray& params) {
    // Read straight into the packet, unless someone watches the calls' JSON (the tests' observer).
    if (!callObserver())
        return QVariant::fromValue(m_client.callPacket(method, params));
    QJsonValue result;
    try {
        result = m_client.call(method, params);
    } catch (...) {
        // Asked again because the observer may have been cleared while the call ran; invoking an
        // empty std::function would throw std::bad_function_call in place of the call's own error.
        if (callObserver())
            callObserver()(method, params, QJsonValue());
        throw;
    }
    // Reported before the packet is checked, so the observer also sees a result that
    // packetFromJson then refuses with an exception.
    if (callObserver())
        callObserver()(method, params, result);
    return QVariant::fromValue(packetFromJson(result));
}

// Bypasses packetCall: the result is a plain object, not a packet, and the password stays out of
// the observer's sight.
LoginResult RdmEvolCusto::Login(const QString& op, const QString& password) {
    const QJsonValue answer = m_client.call(QStringLiteral("Login"), QJsonArray{op, password});
    const QJsonObject o = answer.toObject();
    LoginResult result;
    result.token = o.value("token").toString();
    result.FiliProc = o.value("FiliProc").toString();
    result.NomeFiliProc = o.value("NomeFiliProc").toString();
    result.ModuFili = o.value("ModuFili").toBool();
    result.Operador = o.value("Operador").toString();
    // The token is the one field required. A result that is not an object reads as an empty one
    // and is caught here as well; the other fields just stay empty or false when absent.
    if (result.token.isEmpty())
        throw ServerError(ServerError::Kind::Protocol, 0,
                          QStringLiteral("O servidor de custos em %1 não devolveu a sessão do login.")
                              .arg(m_client.address()));
    return result;
}

QVariant RdmEvolCusto::GetEmpresa(const QString& branch, const QDate& start, const QDate& end) {
    return packetCall(QStringLiteral("GetEmpresa"), {branch, date(start), date(end)});
}

// The branch goes last here, while GetEmpresa sends it first.
QVariant RdmEvolCusto::GetCustoCiaMa(const QString& airline, const QString& manual, const QDate& start,
                                     const QDate& end, const QString& branch) {
    return packetCall(QStringLiteral("GetCustoCiaMa"), {airline, manual, date(start), date(end), branch});
}

// The manual follows the dates here, unlike in GetCustoCiaMa and GetCustoSeMa, where it precedes
// them.
QVariant RdmEvolCusto::GetServicoVooMa(const QString& airline, const QString& flight, const QString& leg,
                                       const QDate& start, const QDate& end, const QString& manual,
                                       const QString& branch) {
    return packetCall(QStringLiteral("GetServicoVooMa"),
                      {airline, flight, leg, date(start), date(end), manual, branch});
}

QVariant RdmEvolCusto::GetCustoSeMa(const QString& service, const QString& airline, const QString& manual,
                                    const QDate& start, const QDate& end, const QString& branch) {
    return packetCall(QStringLiteral("GetCustoSeMa"),
                      {service, airline, manual, date(start), date(end), branch});
}

QVariant RdmEvolCusto::GetCustoReceita(const QString& branch, const QDate& start, const QDate& end) {
    return packetCall(QStringLiteral("GetCustoReceita"), {branch, date(start), date(end)});
}

// The packet is converted first, so a QVariant without one throws before the call. The answer is
// read as a packet too, as for the other Set methods.
QVariant RdmEvolCusto::SetCustoReceita(const QVariant& packet, const QString& branch, const QString& product,
                                       const QDate& costDate, const QString& op, bool flag,
                                       const QString& airline, const QString& manual) {
    // The airline and manual of the "(Cia)" figures always travel, empty when none was chosen.
    const QJsonArray params{packetArg(packet), branch, product, date(costDate), op, flag, airline, manual};
    return packetCall(QStringLiteral("SetCustoReceita"), params);
}

QVariant RdmEvolCusto::GetCusProd(const QString& product, const QDate& start, const QDate& end,
                                  const QString& branch) {
    return packetCall(QStringLiteral("GetCusProd"), {product, date(start), date(end), branch});
}

// The fifth argument is the unit, where SetCustoReceita sends op; both are texts, so a call copied
// from one to the other still compiles.
QVariant RdmEvolCusto::SetCusProd(const QVariant& packet, const QString& branch, const QString& product,
                                  const QDate& costDate, const QString& unit, bool flag) {
    return packetCall(QStringLiteral("SetCusProd"),
                      {packetArg(packet), branch, product, date(costDate), unit, flag});
}

QVariant RdmEvolCusto::GetCompCusProd(const QString& product, const QDate& start, const QDate& end,
                                      const QString& branch) {
    return packetCall(QStringLiteral("GetCompCusProd"), {product, date(start), date(end), branch});
}

// Takes the same arguments as SetCusProd, so only the method name tells the server which one is
// meant.
QVariant RdmEvolCusto::SetCompCusProd(const QVariant& packet, const QString& branch, const QString& product,
                                      const QDate& costDate, const QString& unit, bool flag) {
    return packetCall(QStringLiteral("SetCompCusProd"),
                      {packetArg(packet), branch, product, date(costDate), unit, flag});
}

QVariant RdmEvolCusto::GetVoo(const QString& flight, const QString& branch, const QString& airline) {
    return packetCall(QStringLiteral("GetVoo"), {flight, branch, airline});
}

// `all` is sent as the text it is given, not as a JSON boolean like the flag of the Set methods.
QVariant RdmEvolCusto::GetServico(const QString& airline, const QString& service, const QString& all) {
    return packetCall(QStringLiteral("GetServico"), {airline, service, all});
}

QVariant RdmEvolCusto::GetReceita(const QString& levels, const QString& recipe, const QString& all) {
    return packetCall(QStringLiteral("GetReceita"), {levels, recipe, all});
}

// The product travels as text, which keeps leading zeros such as those of the default argument.
// Even a deletion must be answered with a packet, or packetCall fails.
QVariant RdmEvolCusto::DelCustRec(const QString& branch, const QString& product) {
    return packetCall(QStringLiteral("DelCustRec"), {branch, product});
}

} // namespace evolcusto::server

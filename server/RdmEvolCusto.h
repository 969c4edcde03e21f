#pragma once
// The remote object "Vtr51400.rdmEvolCusto" as the client calls it: each method sends its positional
// arguments (dates as YYYY-MM-DD, booleans as JSON booleans, packets as JSON) and answers a QVariant
// holding the DataPacket. Failures are ServerError.

#include "server/DataPacket.h"
#include "server/JsonRpcClient.h"

#include <QDate>
#include <QJsonArray>
#include <QString>
#include <QVariant>
#include <functional>

namespace evolcusto::server {

inline constexpr const char* kRdmEvolCustoName = "Vtr51400.rdmEvolCusto";
// The endpoint path of a remote object: "/rpc/" + its name.
QString endpointPath(const QString& serverName);

struct LoginResult {
    QString token; // the session token; never shown or logged
    QString FiliProc;
    QString NomeFiliProc;
    bool ModuFili = false;
    QString Operador;
    // The longest period (first to last day, both counted) one cost call computes; 0 when the server
    // does not say.
    int maxRangeDays = 0;
};

class RdmEvolCusto {
public:
    // Sees every cost method call after its answer: the method, its arguments and the result (null when
    // the call failed). For tests that check what the screens send; the login is not among them.
    using CallObserver =
        std::function<void(const QString& method, const QJsonArray& params, const QJsonValue& result)>;
    static void setCallObserver(CallObserver observer);

    explicit RdmEvolCusto(JsonRpcClient& client) : m_client(client) {}

    LoginResult Login(const QString& op, const QString& password);

    QVariant GetEmpresa(const QString& branch, const QDate& start, const QDate& end);
    QVariant GetCustoCiaMa(const QString& airline, const QString& manual, const QDate& start,
                           const QDate& end, const QString& branch);
    QVariant GetServicoVooMa(const QString& airline, const QString& flight, const QString& leg,
                             const QDate& start, const QDate& end, const QString& manual,
                             const QString& branch);
    QVariant GetCustoSeMa(const QString& service, const QString& airline, const QString& manual,
                          const QDate& start, const QDate& end, const QString& branch);
    QVariant GetCustoReceita(const QString& branch, const QDate& start, const QDate& end);
    // airline and manual (7th and 8th) are always sent; empty texts when the recipe has no airline chosen.
    QVariant SetCustoReceita(const QVariant& packet, const QString& branch, const QString& product,
                             const QDate& costDate, const QString& op, bool flag, const QString& airline = {},
                             const QString& manual = {});
    QVariant GetCusProd(const QString& product, const QDate& start, const QDate& end, const QString& branch);
    QVariant SetCusProd(const QVariant& packet, const QString& branch, const QString& product,
                        const QDate& costDate, const QString& unit, bool flag);
    QVariant GetCompCusProd(const QString& product, const QDate& start, const QDate& end,
                            const QString& branch);
    QVariant SetCompCusProd(const QVariant& packet, const QString& branch, const QString& product,
                            const QDate& costDate, const QString& unit, bool flag);
    QVariant GetVoo(const QString& flight, const QString& branch, const QString& airline);
    QVariant GetServico(const QString& airline, const QString& service, const QString& all);
    QVariant GetReceita(const QString& levels, const QString& recipe, const QString& all);
    QVariant DelCustRec(const QString& branch, const QString& product = QStringLiteral("0000000000"));

    // Why the figure of a chart kind changed between the days `from` (A) and `to` (B): the split's rows
    // (docs/wire-protocol.md, "The GetVar methods"). `view` is 0 by composition, 1 by purchased item;
    // `measure` is the combo box's index (recipes 0-7, products 0-3).
    QVariant GetVarEmpresa(const QString& branch, const QDate& from, const QDate& to, int view);
    QVariant GetVarCustoCiaMa(const QString& airline, const QString& manual, const QDate& from, const QDate& to,
                              const QString& branch, int view);
    QVariant GetVarServicoVooMa(const QString& airline, const QString& flight, const QString& leg,
                                const QDate& from, const QDate& to, const QString& manual, const QString& branch,
                                int view);
    QVariant GetVarCustoSeMa(const QString& service, const QString& airline, const QString& manual,
                             const QDate& from, const QDate& to, const QString& branch, int view);
    QVariant GetVarCustoReceita(const QString& branch, const QDate& from, const QDate& to, const QString& recipe,
                                int measure, bool flag, const QString& airline, const QString& manual, int view);
    QVariant GetVarCusProd(const QString& product, const QDate& from, const QDate& to, const QString& branch,
                           int measure, bool flag, int view);

    JsonRpcClient& client() { return m_client; }

private:
    QVariant packetCall(const QString& method, const QJsonArray& params);
    JsonRpcClient& m_client;
};

} // namespace evolcusto::server

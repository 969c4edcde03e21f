#pragma once
// The remote object's Login(operator, password): checks the password against OPERADOR.DSSENHAHASH and
// answers {"token","FiliProc","NomeFiliProc","ModuFili","Operador"}. A wrong password, an unknown operator
// and an operator without a password give the same AuthError, and take about as long (the last two are
// checked against a dummy hash), so the answer does not tell which operators exist.
// Failed logins are slowed down (LoginThrottle) and logged with the operator name and the client address,
// never the password. The token carries a stamp of the operator's row (operatorStamp): deleting the
// operator, binding it to another branch or giving it a new password ends its sessions.

#include "appserver/session/LoginThrottle.h"
#include "appserver/session/TokenSigner.h"

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace evolcusto::db {
class Database;
struct Result;
}
namespace evolcusto::appserver::logging {
class CallLog;
}

namespace evolcusto::appserver::session {

class LoginService {
public:
    LoginService(const TokenSigner& signer, std::chrono::seconds sessionLifetime, logging::CallLog& log,
                 ThrottleSettings throttle = {});

    /// Runs on a worker thread with that thread's connection. `clientAddress` is the peer's IP address.
    /// `beforeCheck` runs once the arguments are valid, just before the password would be checked; it may
    /// throw to refuse the login (the dispatcher bounds the checks one request may ask for).
    boost::json::value login(db::Database& db, const boost::json::array& params, const std::string& clientAddress,
                             const std::function<void()>& beforeCheck = {}) const;

    /// The stamp of the operator's current row; nullopt when the operator no longer exists.
    std::optional<std::string> operatorStamp(db::Database& db, const std::string& operatorCode) const;
    /// The same, asked for now and read when wanted: the read travels with the connection's next
    /// statement (db::Database::queryAhead), so a method that only reads pays no round trip for it.
    std::function<std::optional<std::string>()> operatorStampAhead(db::Database& db,
                                                                   const std::string& operatorCode) const;

private:
    std::optional<std::string> stampOf(const db::Result& operatorRow) const;

    const TokenSigner& m_signer;
    std::chrono::seconds m_lifetime;
    logging::CallLog& m_log;
    mutable LoginThrottle m_throttle;
    std::string m_dummyHash;
};

} // namespace evolcusto::appserver::session

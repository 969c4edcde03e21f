#pragma once
// The remote object's Login(operator, password): checks the password against OPERADOR.DSSENHAHASH and
// answers {"token","FiliProc","NomeFiliProc","ModuFili","Operador"}. A wrong password and an unknown
// operator give the same AuthError, and take about as long (an unknown operator is checked against a dummy
// hash), so the answer does not tell which operators exist.

#include "appserver/session/TokenSigner.h"

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <chrono>

namespace evolcusto::db {
class Database;
}

namespace evolcusto::appserver::session {

class LoginService {
public:
    LoginService(const TokenSigner& signer, std::chrono::seconds sessionLifetime);

    /// Runs on a worker thread with that thread's connection.
    boost::json::value login(db::Database& db, const boost::json::array& params) const;

private:
    const TokenSigner& m_signer;
    std::chrono::seconds m_lifetime;
    std::string m_dummyHash;
};

} // namespace evolcusto::appserver::session

#pragma once
// The values of the user's login, shared by the host application and the module. The session token is
// only for the server connection: never shown, logged or written.

#include <QString>

namespace evolcusto::server {
struct LoginResult;
}

namespace evolcusto::host {

struct LoginValues {
    QString FiliProc;      // branch code
    QString NomeFiliProc;  // branch name
    bool ModuFili = false; // true when the login is bound to its branch
    QString Operador;      // operator code
    QString WebURL;        // cost server host
    int WebPort = 0;       // cost server port
    bool WebTls = false;   // the cost server speaks HTTPS
    QString WebCaFile;     // PEM file of the CA that signed the server's certificate, when not a system CA
    int MaxDiasPeriodo = 0; // the longest period the cost server computes in one call; 0: not announced

    QString SessionToken() const { return m_token; }
    void SetSessionToken(const QString& token) { m_token = token; }

private:
    QString m_token;
};

LoginValues& Login();

// Where the cost server of a login is.
struct ServerAddress {
    QString host;
    int port = 0;
    bool tls = false;
    QString caFile;
};

// The server's answer to a login (branch, operator, session token) and the server's address into the
// login values, as the host application keeps them for the module.
void applyLogin(LoginValues& values, const evolcusto::server::LoginResult& result,
                const ServerAddress& server);

} // namespace evolcusto::host

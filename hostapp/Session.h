#pragma once
// Opening a user's session: the shared database, then the login on the cost server. On success the host's
// login values hold the branch, the operator, the server's address and the session token. Every failure is
// a SessionError with a Portuguese message that says what failed and what to do; the password is never
// part of it.

#include "hostapp/HostOptions.h"

#include "server/RdmEvolCusto.h"

#include <stdexcept>

namespace evolcusto::host {
class TDtmDBGeral;
}

namespace evolcusto::hostapp {

class SessionError : public std::runtime_error {
public:
    explicit SessionError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The cost server refused the operator or the password (its authentication error): asking again can help.
class LoginRefused : public SessionError {
public:
    using SessionError::SessionError;
};

// Opens the database module on the location and reads each shared table the screens query (FILIAL,
// COMPANHIA, CIAFILI, MANUALCIA, PRODUTO), so that a database that is missing, is no database, lacks a
// table or denies reading one is refused here, in those words, and not at the first lookup. An SQLite
// file (db/DatabaseLocation.h tells the two kinds apart) that does not exist is an error, never created
// empty. On failure the module is left closed.
void openDatabaseChecked(evolcusto::host::TDtmDBGeral& module, const QString& database);

// openDatabaseChecked on evolcusto::host::dtmDBGeral().
void openSharedDatabase(const QString& database);

// Logs in on the cost server of the options and answers the login; fills nothing. timeoutMs 0 keeps the
// wire client's own timeout.
evolcusto::server::LoginResult logInOnServer(const HostOptions& options, const QString& operatorName,
                                             const QString& password, int timeoutMs = 0);

// Logs in on the cost server of the options and fills evolcusto::host::Login().
void logIn(const HostOptions& options, const QString& operatorName, const QString& password);

} // namespace evolcusto::hostapp

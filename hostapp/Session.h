#pragma once
// Opening a user's session: the shared database, then the login on the cost server. On success the host's
// login values hold the branch, the operator, the server's address and the session token. Every failure is
// a SessionError with a Portuguese message that says what to do; the password is never part of it.

#include "hostapp/HostOptions.h"

#include <stdexcept>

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

// Opens evolcusto::host::dtmDBGeral() on the location; an SQLite file (db/DatabaseLocation.h tells the two
// kinds apart) that does not exist is an error, never created empty.
void openSharedDatabase(const QString& database);

// Logs in on the cost server of the options and fills evolcusto::host::Login().
void logIn(const HostOptions& options, const QString& operatorName, const QString& password);

} // namespace evolcusto::hostapp

#pragma once
// What the host remembers between runs, in QSettings (organization "evolcusto", application
// "evolcusto-host": ~/.config/evolcusto/evolcusto-host.conf), so that the desktop entry starts it without
// arguments: the server address (and its CA file) and the database of the last successful login, and the
// last operator. Never a password: a database location that holds one is not stored.
//
// An administrator may give every user of a machine the same starting values in
// /etc/xdg/evolcusto/evolcusto-host.conf (QSettings reads it under the user's file):
//
//   [server]
//   address=https://costs.example.net:51400
//   ca=/etc/ssl/certs/kitchen-ca.pem
//   database=postgresql://db.example.net/evolcusto
//
// The command line always wins over what is remembered.

#include "hostapp/HostOptions.h"

#include <QString>

namespace evolcusto::hostapp {

RememberedLogin rememberedLogin();

/// Stores the options of a login that succeeded.
void rememberLogin(const HostOptions& options, const QString& operatorName);

/// True when a database location carries a password (`password=...`, or `user:password@` in a URI).
bool locationHoldsPassword(const QString& location);

} // namespace evolcusto::hostapp

#pragma once
// `evolcusto-server --check-config`: everything the server would refuse at start, found without starting
// it. The settings are read as the server reads them (every bad line reported, not only the first), then
// the files and the database they name are opened: the token key, the TLS certificate and key, the
// listen address, the database and its schema. Each problem is one line naming the setting.

#include "appserver/main/Settings.h"

#include <string>
#include <vector>

namespace evolcusto::appserver::main {

/// The problems of the files and the database that `settings` name; empty when the server could start.
/// `settings` is what parseSettings() made, even with problems of its own (those are not repeated).
std::vector<std::string> checkConfiguration(const Settings& settings);

/// Reads the command line as evolcusto-server does, checks it, prints each problem on stderr (or, with
/// none, one line on stdout) and returns the exit code: 0 when there is nothing to fix, 2 otherwise.
int runConfigCheck(const std::vector<std::string>& args);

} // namespace evolcusto::appserver::main

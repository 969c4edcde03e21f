#pragma once
// `evolcusto-db role desktop|server NAME [--password-file F|-] DATABASE`: the PostgreSQL roles of a site.
//   desktop  what each desktop's evolcusto-host logs in as: reads the lookup tables its screens read
//            directly (ROLE_DESKTOP_TABLES) and nothing else: not the operators' password hashes, not the
//            cost records.
//   server   what evolcusto-server logs in as: reads every table of the system and writes only the cost
//            records (CUSTOREC) and the cost snapshots (CUSTOSNAP).
// The role is made when missing (LOGIN) and otherwise updated; either way its rights on the system's
// tables are set anew, so running it again on a role of the other kind takes the old rights away. Run it
// as the owner of the tables. A password, when given, travels as a SCRAM-SHA-256 secret made here.

#include <string>
#include <vector>

namespace evolcusto::dbtool {

/// The tables the desktop role may read, upper case.
const std::vector<std::string>& desktopTables();

/// `args` from the word "role" on; returns the exit code. Throws UsageError or db::Error.
int role(const std::vector<std::string>& args);

} // namespace evolcusto::dbtool

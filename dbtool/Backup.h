#pragma once
// `evolcusto-db backup DATABASE FILE`: a consistent copy of an SQLite database, taken with SQLite's online
// backup while other connections (a running server) keep reading and writing it.
//
// The copy reads one snapshot: a read transaction is held on the source from the first page to the last,
// which in WAL mode does not block the writers and keeps the backup from restarting each time they commit.
// It is written to FILE.part beside FILE and renamed over FILE once complete and checked, so FILE is
// never half a database.

#include <string>

namespace evolcusto::dbtool {

/// Throws db::Error (or std::exception) naming what failed; FILE is left untouched then.
void backupSqlite(const std::string& source, const std::string& target);

} // namespace evolcusto::dbtool

#pragma once
// Which database a location names: the one rule the server, the database tool, the host's database
// module and the host application share. Plain C++ with no database library behind it, so that the Qt
// client links it without SQLite or libpq.
//
// A location is PostgreSQL when it is a libpq URI (starting with "postgresql://" or "postgres://") or a
// libpq keyword/value string: its first word is a libpq connection keyword followed by '='
// ("host=db1 user=x", "dbname=x", " port = 5432 dbname=x"). Everything else is an SQLite file path,
// including paths that hold '=' or spaces ("/data/a=b.db", "Custos 2025.db") and SQLite "file:" URIs.

#include <string_view>

namespace evolcusto::db {

enum class DatabaseKind { SQLite, PostgreSQL };

/// The kind of database `location` names.
DatabaseKind databaseKind(std::string_view location);

/// databaseKind(location) == DatabaseKind::PostgreSQL.
inline bool isPostgresLocation(std::string_view location) {
    return databaseKind(location) == DatabaseKind::PostgreSQL;
}

} // namespace evolcusto::db

/*
 * Classifies a location string by its prefix alone, without opening or connecting to anything. The
 * two URI schemes are tested first, then a small scanner reads the first word and looks it up in
 * the keyword table. Whatever fails both tests falls through to SQLite, so an empty string does
 * too.
 */
#include "db/DatabaseLocation.h"

#include <algorithm>
#include <iterator>

namespace evolcusto::db {

namespace {

// The connection keywords libpq 15 accepts in a keyword/value string.
constexpr std::string_view kLibpqKeywords[] = {
    "application_name",
    "channel_binding",
    "client_encoding",
    "connect_timeout",
    "dbname",
    "fallback_application_name",
    "gssdelegation",
    "gssencmode",
    "gsslib",
    "host",
    "hostaddr",
    "keepalives",
    "keepalives_count",
    "keepalives_idle",
    "keepalives_interval",
    "krbsrvname",
    "load_balance_hosts",
    "options",
    "passfile",
    "password",
    "port",
    "replication",
    "require_auth",
    "requirepeer",
    "service",
    "sslcert",
    "sslcompression",
    "sslcrl",
    "sslcrldir",
    "sslkey",
    "sslmode",
    "sslpassword",
    "sslrootcert",
    "sslsni",
    "ssl_max_protocol_version",
    "ssl_min_protocol_version",
    "target_session_attrs",
    "user",
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Lowercase and underscore cover every entry in the table, so "Host=db1" yields an empty word and
// counts as a file path.
bool isKeywordChar(char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
}

// True when `text` opens with "keyword =" for a libpq keyword, spaces allowed around both.
bool startsWithKeywordValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    const std::size_t start = i;
    while (i < text.size() && isKeywordChar(text[i]))
        ++i;
    const std::string_view keyword = text.substr(start, i - start);
    while (i < text.size() && isSpace(text[i]))
        ++i;
    // For "/data/a=b.db" the scan stops at once on '/', which is not '=', so the later '=' is not
    // considered.
    if (i >= text.size() || text[i] != '=')
        return false;
    // The whole word must match: "custos=1.db" gets this far with "custos", which is not in the
    // table.
    return std::find(std::begin(kLibpqKeywords), std::end(kLibpqKeywords), keyword) !=
           std::end(kLibpqKeywords);
}

} // namespace

DatabaseKind databaseKind(std::string_view location) {
    if (location.starts_with("postgresql://") || location.starts_with("postgres://") ||
        startsWithKeywordValue(location))
        return DatabaseKind::PostgreSQL;
    return DatabaseKind::SQLite;
}

} // namespace evolcusto::db

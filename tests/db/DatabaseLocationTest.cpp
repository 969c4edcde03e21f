// Which database a location names, the rule the server, the tool and the client share; and that opening
// follows it on real files whose names hold what a connection string holds.

#include "db/DatabaseLocation.h"
#include "db/Database.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace evolcusto::db;

namespace {

// A location counts as PostgreSQL only when it starts with one of the two URI schemes or with a
// known lower-case keyword followed by an equals sign, with spaces allowed around either.
// Everything else is a file. "custos dbname=x.db" is a file because its first word is no keyword,
// and "unknown=value" and "HOST=db1" because theirs is not in the known set as written.
TEST(DatabaseLocation, TellsPostgresFromFiles) {
    constexpr auto pg = DatabaseKind::PostgreSQL;
    constexpr auto file = DatabaseKind::SQLite;
    const std::pair<const char*, DatabaseKind> cases[] = {
        // libpq URIs
        {"postgresql://u@127.0.0.1:5432/db", pg},
        {"postgresql://", pg},
        {"postgres://h/db", pg},
        {"postgres://user@db1/custos?sslmode=require", pg},
        // libpq keyword/value strings, whatever keyword comes first
        {"dbname=x user=y", pg},
        {"dbname=x", pg},
        {"host=127.0.0.1 dbname=x", pg},
        {"host=db1 user=x", pg},
        {"user=x", pg},
        {"service=custos", pg},
        {"  port = 5432 dbname=x", pg},
        {"dbname='custos 2025' host=db1", pg},
        // SQLite files
        {"/var/lib/evolcusto/sample.db", file},
        {"relative/sample.db", file},
        {"sample.db", file},
        {"", file},
        {"/data/a=b.db", file},
        {"/data/host=db1/custos.db", file},
        {"custos dbname=x.db", file},
        {"Custos 2025.db", file},
        {"/srv/Custos de Bordo/base.db", file},
        {"./host=db1", file},
        {"unknown=value", file},
        {"HOST=db1", file},
        {"file:custos.db", file},
        {"file:/data/custos.db?mode=ro", file},
        {"postgresql.db", file},
        {"postgres:/x", file},
    };
    for (const auto& [location, kind] : cases) {
        EXPECT_EQ(databaseKind(location), kind) << '"' << location << '"';
        // Both functions run over the same table, so the yes/no form cannot drift from the kind.
        EXPECT_EQ(isPostgresLocation(location), kind == pg) << '"' << location << '"';
    }
}

// Keywords inside a file name must not turn a path into a connection string, neither on creating
// nor on reopening.
TEST(DatabaseLocation, FileNamesThatHoldKeywordsOpenAsSqlite) {
    testsupport::TempDir dir;
    for (const char* name : {"host=db1 user=x.db", "a dbname=x.db", "Custos 2025.db"}) {
        const std::string path = dir.file(name);
        auto made = Database::create(path);
        EXPECT_EQ(made->dialect(), Dialect::SQLite) << name;
        made->execute("CREATE TABLE T (A INTEGER)");
        // Destroys the creating connection first, so the reopening below relies only on what is on
        // disk.
        made.reset();
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
        EXPECT_EQ(Database::open(path)->dialect(), Dialect::SQLite) << name;
    }
}

} // namespace

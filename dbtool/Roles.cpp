/*
 * Creates or updates one PostgreSQL login role and resets its table rights. role() has parseRole()
 * check the arguments, reads the password if one was asked for and derives its secret, all before
 * the transaction starts. Inside the transaction it makes or alters the role, sets the secret,
 * grants the connection and lets grantTables() rebuild the rights. Statements that carry names go
 * through runFormatted(), and the result is printed only after the commit.
 */
#include "dbtool/Roles.h"

#include "dbtool/Commands.h"

#include "db/Database.h"
#include "db/PostgresDatabase.h"
#include "db/Schema.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

namespace evolcusto::dbtool {

namespace {

using db::Database;
using db::Error;

// A role name the tool accepts: PostgreSQL's unquoted form (lower case), so the name an administrator
// types in psql or .pgpass is the very role, and nothing of the built-in roles.
void checkRoleName(const std::string& name) {
    // The empty test comes first because name[0] is read next. The casts keep a byte above 127
    // from reaching the character functions as a negative value. For example "_site1" passes,
    // while "Site" and "1site" do not.
    const bool plain = !name.empty() && name.size() <= 63 &&
                       (std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return std::islower(static_cast<unsigned char>(c)) ||
                                  std::isdigit(static_cast<unsigned char>(c)) || c == '_';
                       });
    if (!plain)
        throw UsageError("o nome do papel aceita só letras minúsculas, dígitos e '_', começando por letra "
                         "(até 63): " + name);
    // These names pass the character test above, so they need a check of their own.
    if (name.starts_with("pg_") || name == "public")
        throw UsageError("o nome do papel não pode ser " + name + " (reservado pelo PostgreSQL)");
}

// Runs a statement that names a role, a table or a database: the server quotes every name and literal
// itself (format's %I and %L from bound parameters), so no name reaches the text unquoted.
void runFormatted(Database& db, const std::string& pattern, const db::Params& values) {
    // The pattern is itself the first bound value, and the names follow in the order of its
    // placeholders.
    db::Params params{pattern};
    params.insert(params.end(), values.begin(), values.end());
    std::string typed;
    for (std::size_t i = 0; i < values.size(); ++i)
        typed += ", ?::text";
    // With two values the query is SELECT format(?::text, ?::text, ?::text). The casts are needed
    // because format() takes arguments of any type, so the server could not tell the type of a
    // bare parameter. It takes two trips: this one builds the statement, the next runs it, since
    // statements such as GRANT and CREATE ROLE accept no bound parameters.
    const auto text = db.query("SELECT format(?::text" + typed + ")", params);
    db.execute(db::asText(text.rows.at(0).at(0)));
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

const std::vector<std::string>& desktopTables() {
    // The host's own code pictures and the filter screen's direct lookups (branch, airline, manual,
    // product); every other list comes from the cost server.
    static const std::vector<std::string> tables{"PICTCODIGO", "FILIAL", "COMPANHIA", "CIAFILI", "MANUALCIA",
                                                 "PRODUTO"};
    return tables;
}

namespace {

struct RoleCommand {
    bool desktop = false;
    std::string name, location;
    std::optional<std::string> passwordFile;
};

// Options and words may mix after the role type. {"role", "server", "evol", "--password-file",
// "-", "DB"} gives the name evol, the location DB and the password file "-". A repeated option
// keeps its last value.
RoleCommand parseRole(const std::vector<std::string>& args) {
    if (args.size() < 2 || (args[1] != "desktop" && args[1] != "server"))
        throw UsageError("informe o tipo do papel: role desktop NOME BANCO ou role server NOME BANCO");
    RoleCommand c;
    c.desktop = args[1] == "desktop";
    std::vector<std::string> words;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] != "--password-file") {
            if (args[i].starts_with("--"))
                throw UsageError("opção desconhecida: " + args[i]);
            words.push_back(args[i]);
        } else if (i + 1 < args.size()) {
            // Steps over the value too, so that it is not counted among the two words.
            c.passwordFile = args[++i];
        } else {
            throw UsageError("a opção --password-file precisa de um valor");
        }
    }
    if (words.size() != 2)
        throw UsageError("informe o nome do papel e o banco PostgreSQL");
    c.name = words[0];
    c.location = words[1];
    checkRoleName(c.name);
    if (!db::isPostgresLocation(c.location))
        throw Error("papéis só existem no PostgreSQL; um banco SQLite é um arquivo, protegido pelas "
                    "permissões do sistema: " + c.location);
    return c;
}

std::string joinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The role's rights on the system's tables, set anew: whatever it held goes first. Returns the tables it
// may read and those it may write.
std::pair<std::vector<std::string>, std::vector<std::string>> grantTables(Database& db, const std::string& name,
                                                                          bool desktop) {
    // Asked once and used in each statement below, so the grants name the same schema throughout.
    const std::string schema = db::asText(db.query("SELECT current_schema()").rows.at(0).at(0));
    runFormatted(db, "GRANT USAGE ON SCHEMA %I TO %I", {schema, name});
    std::vector<std::string> reads, writes;
    const auto& lookups = desktopTables();
    for (const std::string& table : db::schemaTables()) {
        // A REVOKE on a missing table would fail and abort the whole transaction.
        if (!db.hasTable(table))
            continue;
        const db::Params target{schema, lower(table), name};
        // Must precede the grants, or it would take them away again.
        runFormatted(db, "REVOKE ALL ON TABLE %I.%I FROM %I", target);
        // The server role reads each table found; the desktop role only those in desktopTables(),
        // matched by exact upper-case spelling.
        if (!desktop || std::find(lookups.begin(), lookups.end(), table) != lookups.end()) {
            runFormatted(db, "GRANT SELECT ON TABLE %I.%I TO %I", target);
            reads.push_back(table);
        }
        if (!desktop && (table == "CUSTOREC" || table == "CUSTOSNAP")) {
            runFormatted(db, "GRANT INSERT, UPDATE, DELETE ON TABLE %I.%I TO %I", target);
            writes.push_back(table);
        }
    }
    return {reads, writes};
}

} // namespace

int role(const std::vector<std::string>& args) {
    const RoleCommand c = parseRole(args);
    std::string password = c.passwordFile ? readPassword(*c.passwordFile) : std::string();

    auto db = Database::open(c.location);
    if (!db->hasTable("OPERADOR"))
        throw Error("o banco não tem as tabelas do sistema; crie-as antes com evolcusto-db create");
    // Stays empty when no password file is given, and an existing role then keeps the password it
    // has.
    std::string secret;
    if (!password.empty()) {
        auto* postgres = dynamic_cast<db::PostgresDatabase*>(db.get());
        if (!postgres)
            throw Error("o banco não é PostgreSQL: " + c.location);
        secret = postgres->passwordSecret(c.name, password);
        std::fill(password.begin(), password.end(), '\0');
    }

    // Role changes and grants are transactional in PostgreSQL, and the commit is the last step: a
    // failure in between leaves no new role with only part of its rights.
    db::Transaction tx(*db);
    const bool exists = !db->query("SELECT 1 FROM pg_roles WHERE rolname = ?", {c.name}).empty();
    // LOGIN is given on both paths, so an existing role that could not log in now can.
    runFormatted(*db, exists ? "ALTER ROLE %I LOGIN" : "CREATE ROLE %I LOGIN", {c.name});
    if (!secret.empty())
        runFormatted(*db, "ALTER ROLE %I PASSWORD %L", {c.name, secret});
    const std::string database = db::asText(db->query("SELECT current_database()").rows.at(0).at(0));
    runFormatted(*db, "GRANT CONNECT ON DATABASE %I TO %I", {database, c.name});
    const auto [reads, writes] = grantTables(*db, c.name, c.desktop);
    tx.commit();

    std::printf("evolcusto-db: papel %s %s (%s): lê %s%s%s\n", c.name.c_str(), exists ? "atualizado" : "criado",
                c.desktop ? "estação" : "servidor",
                c.desktop ? joinedNames(reads).c_str() : "todas as tabelas do sistema",
                writes.empty() ? "" : "; grava ", joinedNames(writes).c_str());
    return 0;
}

} // namespace evolcusto::dbtool

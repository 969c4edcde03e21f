/*
 * Tests a configuration by opening what it names and turns each failure into a text in one shared
 * list, so that a single run shows several problems at once. runConfigCheck collects the faults
 * parseSettings finds in the settings themselves, appends those of checkConfiguration, and prints
 * them together. The key, TLS and database checks skip a setting left empty, because parseSettings
 * decides whether it may be. Nothing opened here outlives its check.
 */
#include "appserver/main/ConfigCheck.h"

#include "appserver/net/TlsContext.h"
#include "appserver/session/TokenSigner.h"

#include "db/Database.h"
#include "db/DatabaseLocation.h"

#include <boost/asio/ip/address.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace evolcusto::appserver::main {

namespace {

namespace fs = std::filesystem;

void checkTokenKey(const Settings& s, std::vector<std::string>& problems) {
    if (s.tokenKeyFile.empty())
        return; // already reported by the settings
    try {
        // Only the attempt matters: the signer is discarded, and an unusable file shows as an
        // exception.
        session::TokenSigner::fromKeyFile(s.tokenKeyFile);
    } catch (const std::exception& e) {
        problems.push_back(std::string("token_key_file: ") + e.what()); // a key others may read included
    }
}

void checkTls(const Settings& s, std::vector<std::string>& problems) {
    // Both empty means plain HTTP. One without the other is judged by requireKeyAndTls; either way
    // there is no pair to load here.
    if (s.tlsCertFile.empty() || s.tlsKeyFile.empty())
        return;
    try {
        net::makeServerTlsContext(s.tlsCertFile, s.tlsKeyFile);
    } catch (const std::exception& e) {
        problems.push_back(e.what()); // the message names tls_cert_file or tls_key_file
    }
}

void checkListen(const Settings& s, std::vector<std::string>& problems) {
    boost::system::error_code ec;
    // Only literal addresses pass and no name is looked up, so "localhost" is reported.
    // parseListen has already removed the brackets: [::] arrives as ::, which is valid.
    boost::asio::ip::make_address(s.listenHost, ec);
    if (ec)
        problems.push_back("listen: \"" + s.listenHost +
                           "\" não é um endereço IP (use por exemplo 127.0.0.1, 0.0.0.0 ou [::])");
}

// An SQLite database and its folder must be writable by the server: it writes cost records, and SQLite
// keeps its write-ahead log beside the file.
void checkSqliteWritable(const std::string& path, std::vector<std::string>& problems) {
    const fs::path file(path);
    // A bare name such as custos.db has no parent path, so the current folder is tested instead.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::access(path.c_str(), W_OK) != 0)
        problems.push_back("database: " + path + " não pode ser gravado por este usuário");
    else if (::access(folder.c_str(), W_OK) != 0)
        problems.push_back("database: a pasta " + folder.string() +
                           " não pode ser gravada por este usuário (o SQLite grava o registro -wal ali)");
}

void checkDatabase(const Settings& s, std::vector<std::string>& problems) {
    if (s.database.empty())
        return;
    const bool postgres = db::isPostgresLocation(s.database);
    // A connection string may hold a password: only an SQLite path is repeated in a message.
    const std::string what = postgres ? std::string("o banco PostgreSQL") : "o banco " + s.database;
    // Declared outside the try blocks so that opening and querying fail with different messages.
    // Each failure returns, since the later steps need what it did not get.
    std::unique_ptr<db::Database> database;
    try {
        database = db::Database::open(s.database);
    } catch (const std::exception& e) {
        problems.push_back("database: não foi possível abrir " + what + ": " + e.what());
        return;
    }
    try {
        // The condition is false for every row, so no data comes back, yet the statement still
        // fails when the table or column does not exist. This one table stands for the whole
        // schema.
        database->query("SELECT CDOPERADOR FROM OPERADOR WHERE 1 = 0");
    } catch (const std::exception&) {
        problems.push_back("database: " + what +
                           " não tem as tabelas do sistema (crie-as com evolcusto-db create --sample none)");
        return;
    }
    if (!postgres)
        checkSqliteWritable(s.database, problems);
}

// Messages of the libraries (libpq's in particular) may run over several lines.
std::string oneLine(const std::string& text) {
    // Breaks are remembered rather than copied, and a run of them becomes one space only when
    // another character follows: "a", two line ends, a tab and "b" give "a b", while leading and
    // trailing breaks vanish.
    std::string line;
    bool space = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            space = true;
            continue;
        }
        if (space && !line.empty())
            line += ' ';
        space = false;
        line += c;
    }
    return line;
}

} // namespace

std::vector<std::string> checkConfiguration(const Settings& settings) {
    std::vector<std::string> problems;
    checkListen(settings, problems);
    checkTokenKey(settings, problems);
    checkTls(settings, problems);
    checkDatabase(settings, problems);
    return problems;
}

int runConfigCheck(const std::vector<std::string>& args) {
    std::vector<std::string> problems;
    Settings settings;
    try {
        // Passing the list makes parseSettings collect and go on. It still throws on a malformed
        // argument; settings then keeps its defaults, and those are checked below.
        settings = parseSettings(args, &problems);
    } catch (const SettingsError& e) {
        problems.push_back(e.what()); // a command line that cannot be read at all
    }
    for (auto& p : checkConfiguration(settings))
        problems.push_back(std::move(p));
    for (const auto& p : problems)
        std::fprintf(stderr, "evolcusto-server: %s\n", oneLine(p).c_str());
    if (!problems.empty())
        return 2;
    std::printf("evolcusto-server: configuração em ordem (%s em %s:%u, %s)\n",
                settings.tls() ? "HTTPS" : "HTTP", settings.listenHost.c_str(),
                static_cast<unsigned>(settings.listenPort),
                db::isPostgresLocation(settings.database) ? "banco PostgreSQL" : settings.database.c_str());
    return 0;
}

} // namespace evolcusto::appserver::main

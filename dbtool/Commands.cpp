/*
 * Carries out the evolcusto-db commands: run picks the handler from the first word, and the
 * handler parses the rest, checks it and then works on the database. Wrong command lines throw
 * UsageError and failed work throws Error; a handler that completes prints its result and returns
 * 0. Creation goes through fill, which writes schema and sample, while create decides whether that
 * happens in place or in a file beside the old one. Adding an operator or a kitchen looks for the
 * existing row and writes it in one transaction, and replaces it only when told to.
 */
#include "dbtool/Commands.h"

#include "appserver/data/Snapshots.h"
#include "dbtool/Backup.h"
#include "dbtool/Progress.h"
#include "dbtool/Roles.h"

#include "db/Database.h"
#include "db/Passwords.h"
#include "db/Schema.h"
#include "db/SqliteFileLock.h"
#include "db/sample/Sample.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <map>
#include <set>

namespace evolcusto::dbtool {

namespace {

namespace fs = std::filesystem;
namespace sample = db::sample;
using db::addSnapshotSchema;
using db::asInt;
using db::createSchema;
using db::Database;
using db::Dialect;
using db::dropSchema;
using db::Error;
using db::hasAnyTable;
using db::hashPassword;
using db::isPostgresLocation;
using db::Transaction;

// Options with a value, flags, and the positional words, from one command line.
struct Parsed {
    // Keyed by the option with its dashes; an option given twice keeps its last value.
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> words;
};

// Reads args from index `from`, which skips the command words: 1 for create, 2 for "operator add".
// Options and words may come in any order, so "create --sample small x.db" gives values
// {"--sample": "small"} and words {"x.db"}. Only a leading "--" marks an option; a lone "-" counts
// as a word.
Parsed parse(const std::vector<std::string>& args, std::size_t from,
             const std::set<std::string>& valueOptions, const std::set<std::string>& flagOptions) {
    Parsed p;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.starts_with("--")) {
            if (valueOptions.count(a)) {
                if (i + 1 >= args.size())
                    throw UsageError("a opção " + a + " precisa de um valor");
                // The next argument is taken whatever it looks like, even when it starts with
                // "--".
                p.values[a] = args[++i];
            } else if (flagOptions.count(a)) {
                p.flags.insert(a);
            } else {
                throw UsageError("opção desconhecida: " + a);
            }
        } else {
            p.words.push_back(a);
        }
    }
    return p;
}

// An empty value counts as missing. The result refers into p, so p must outlive it.
const std::string& required(const Parsed& p, const std::string& option) {
    auto found = p.values.find(option);
    if (found == p.values.end() || found->second.empty())
        throw UsageError("informe " + option);
    return found->second;
}

// The database is the last word. expectedWords counts it together with the words before it: 1 for
// create, 2 when a name or code comes first.
std::string onlyDatabase(const Parsed& p, std::size_t expectedWords) {
    if (p.words.size() < expectedWords)
        throw UsageError("informe o banco de dados (arquivo SQLite ou conexão PostgreSQL)");
    if (p.words.size() > expectedWords)
        throw UsageError("argumento a mais: " + p.words[expectedWords]);
    return p.words.back();
}

// A file that is not there is no error to fs::remove, but one that cannot be removed throws.
void removeSqliteFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(path + suffix);
}

void fill(const std::string& database, const std::string& scaleName, sample::Scale scale, int years,
          bool replace);

// The command line is checked in full before any file or server is touched. SQLite and PostgreSQL
// then part ways: a file can be built aside and swapped in, while a PostgreSQL database is emptied
// and refilled in place by fill.
int create(const std::vector<std::string>& args) {
    const Parsed p = parse(args, 1, {"--sample", "--years"}, {"--replace"});
    const std::string& scaleName = required(p, "--sample");
    const auto scale = sample::parseScale(scaleName);
    if (!scale)
        throw UsageError("escala desconhecida: " + scaleName + " (use none, small ou bench)");
    int years = 2;
    if (p.values.count("--years")) {
        const std::string& text = p.values.at("--years");
        const bool digits =
            !text.empty() && text.size() <= 2 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        // At most two digits reach stoi, so it cannot overflow. Other text becomes 0 and fails the
        // range check with the rest: "07" gives 7, while "1a", "0" and "31" are refused.
        years = digits ? std::stoi(text) : 0;
        if (years < 1 || years > sample::kMaxYears)
            throw UsageError("--years aceita de 1 a " + std::to_string(sample::kMaxYears) + " anos: " + text);
    }
    const std::string database = onlyDatabase(p, 1);
    const bool replace = p.flags.count("--replace") > 0;
    const bool postgres = isPostgresLocation(database);

    if (postgres) {
        fill(database, scaleName, *scale, years, replace);
        return 0;
    }
    if (fs::is_directory(database))
        throw Error("o caminho é uma pasta, não um banco de dados: " + database);
    // A file of zero bytes counts as free and is filled without --replace. The existence test
    // comes first because file_size throws on a missing file.
    const bool occupied = fs::exists(database) && fs::file_size(database) > 0;
    if (occupied && !replace)
        throw Error("o banco de dados já existe e não está vazio: " + database +
                    " (use --replace para substituí-lo)");
    // Every evolcusto-server holds its SQLite file with a shared lock (db/SqliteFileLock.h): replaced under
    // it, the server would go on with the old file. Held here until the new file is in place, so that no
    // server starts on the old one meanwhile.
    std::optional<db::SqliteFileLock> held;
    if (occupied) {
        held.emplace(database, db::SqliteFileLock::Mode::Exclusive);
        if (!held->acquired())
            throw Error("o banco de dados " + database +
                        " está aberto por um evolcusto-server em execução; pare o servidor (systemctl stop "
                        "evolcusto-server) antes de substituí-lo e inicie-o depois");
    }
    // A replacement is built beside the old file and renamed over it only once complete, so that a
    // failure leaves the old database as it was.
    const std::string target = occupied ? database + ".novo" : database;
    // Leftovers of an interrupted replacement would make fill find tables and refuse.
    if (occupied)
        removeSqliteFiles(target);
    try {
        // replace is false even for a replacement, because the target is a new or empty file and
        // fill has nothing to drop.
        fill(target, scaleName, *scale, years, false);
    } catch (...) {
        removeSqliteFiles(target); // the next create would refuse a half-made file
        throw;
    }
    if (occupied) {
        // SQLite finds these files by name and could apply the old database's log or journal to
        // the new file, so they go before the rename.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            fs::remove(database + suffix);
        fs::rename(target, database);
    }
    return 0;
}

// Creates the schema and the sample in a database that has no tables, or whose tables may be
// dropped. For SQLite, create hands it a fresh target with replace false, so the dropping branch
// serves PostgreSQL.
void fill(const std::string& database, const std::string& scaleName, sample::Scale scale, int years,
          bool replace) {
    auto db = Database::create(database);
    if (hasAnyTable(*db)) {
        if (!replace)
            throw Error("o banco de dados já tem tabelas (use --replace para substituí-lo)");
        // Every evolcusto-server connects as application "evolcusto-server" (PGAPPNAME): dropping the tables
        // under a running one would leave it failing on every call.
        if (db->dialect() == Dialect::PostgreSQL &&
            asInt(db->query("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                            "AND application_name = 'evolcusto-server' AND pid <> pg_backend_pid()")
                      .rows.at(0)
                      .at(0)) > 0)
            throw Error("o banco de dados está aberto por um evolcusto-server em execução; pare os "
                        "servidores (systemctl stop evolcusto-server) antes de substituí-lo e inicie-os depois");
        dropSchema(*db);
        // dropSchema need not have emptied the database: a table that is still there stops the run
        // before createSchema adds to it.
        if (hasAnyTable(*db))
            throw Error("o banco de dados tem tabelas que não são deste sistema; use um banco vazio");
    }
    const auto started = std::chrono::steady_clock::now();
    // One long transaction writes the whole sample: a large page cache keeps SQLite from spilling
    // half-built index pages to the journal again and again (the bench scale is gigabytes).
    if (db->dialect() == Dialect::SQLite)
        db->executeScript("PRAGMA cache_size = -524288");
    createSchema(*db);
    {
        // The inner block ends the bar's life before the summary is printed.
        ProgressBar bar("amostra " + scaleName);
        sample::generate(
            *db, scale,
            [&bar](std::int64_t done, std::int64_t total) {
                bar.update(done, total, "movimentos de estoque");
            },
            years);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Counted in the database itself, since the progress figures count items per kitchen and not
    // movements.
    const auto movements = asInt(db->query("SELECT count(*) FROM MOVESTOQUE").rows.at(0).at(0));
    std::printf("evolcusto-db: banco criado com a amostra %s (%lld movimentos) em %.1f s\n",
                scaleName.c_str(), static_cast<long long>(movements), seconds);
}

void checkOperatorName(const std::string& name) {
    if (name.empty() || name.size() > 20)
        throw UsageError("o nome do operador deve ter de 1 a 20 caracteres");
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            throw UsageError("o nome do operador aceita só letras, dígitos, '.', '_' e '-': " + name);
}

// Arguments are checked first, then the password is read, and only then is the database opened.
// The hash is computed before the transaction begins, so the transaction spans just the lookup and
// the write.
int operatorAdd(const std::vector<std::string>& args) {
    const Parsed p = parse(args, 2, {"--branch", "--password-file", "--name"}, {"--bound", "--replace"});
    // front() needs at least one word; onlyDatabase below checks the exact count.
    if (p.words.empty())
        throw UsageError("informe o nome do operador");
    const std::string& name = p.words.front();
    checkOperatorName(name);
    const std::string database = onlyDatabase(p, 2);
    const std::string& branch = required(p, "--branch");
    const std::string& passwordFile = required(p, "--password-file");
    const std::string fullName = p.values.count("--name") ? p.values.at("--name") : name;
    if (fullName.size() > 50)
        throw UsageError("o nome completo do operador tem mais de 50 caracteres");
    const std::string bound = p.flags.count("--bound") ? "S" : "N";
    const bool replace = p.flags.count("--replace") > 0;

    std::string password = readPassword(passwordFile);
    auto db = Database::open(database);
    // Looked up here so that an unknown kitchen is reported by its code, before any hashing.
    if (db->query("SELECT 1 FROM FILIAL WHERE CDFILIAL = ?", {branch}).empty())
        throw Error("filial não cadastrada: " + branch);
    const std::string hash = hashPassword(password);
    std::fill(password.begin(), password.end(), '\0');

    // The lookup and the write share one transaction, and the refusal below leaves it without a
    // commit.
    Transaction tx(*db);
    const bool exists = !db->query("SELECT 1 FROM OPERADOR WHERE CDOPERADOR = ?", {name}).empty();
    if (exists && !replace)
        throw Error("o operador já existe: " + name + " (use --replace para trocar a senha)");
    // An update rewrites the whole row from this command line. With --replace but no --bound the
    // operator becomes unbound ("N"), and without --name the full name goes back to the login
    // name.
    if (exists)
        db->execute("UPDATE OPERADOR SET NMOPERADOR = ?, CDFILIAL = ?, IDMODUFILI = ?, DSSENHAHASH = ? "
                    "WHERE CDOPERADOR = ?",
                    {fullName, branch, bound, hash, name});
    else
        db->execute("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDFILIAL, IDMODUFILI, DSSENHAHASH) "
                    "VALUES (?, ?, ?, ?, ?)",
                    {name, fullName, branch, bound, hash});
    tx.commit();
    std::printf("evolcusto-db: operador %s %s (filial %s%s)\n", name.c_str(),
                exists ? "atualizado" : "criado", branch.c_str(), bound == "S" ? ", restrito à filial" : "");
    return 0;
}

// A kitchen (FILIAL): what an operator belongs to. The kitchen's own systems fill the shared database;
// a database made with --sample none has none until this adds them.
int kitchenAdd(const std::vector<std::string>& args) {
    const Parsed p = parse(args, 2, {"--name"}, {"--replace"});
    if (p.words.empty())
        throw UsageError("informe o código da cozinha (filial)");
    const std::string& code = p.words.front();
    // The code is used as typed, without padding: "1" does not become "0001".
    const bool codeOk = !code.empty() && code.size() <= 4 &&
                        std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (!codeOk)
        throw UsageError("o código da cozinha tem de 1 a 4 letras ou dígitos: " + code);
    const std::string database = onlyDatabase(p, 2);
    const std::string& name = required(p, "--name");
    if (name.size() > 30)
        throw UsageError("o nome da cozinha tem mais de 30 caracteres");
    const bool replace = p.flags.count("--replace") > 0;

    auto db = Database::open(database);
    Transaction tx(*db);
    const bool exists = !db->query("SELECT 1 FROM FILIAL WHERE CDFILIAL = ?", {code}).empty();
    if (exists && !replace)
        throw Error("a cozinha já existe: " + code + " (use --replace para trocar o nome)");
    // Only the name changes; the code stays, so operators that carry it in CDFILIAL still match.
    if (exists)
        db->execute("UPDATE FILIAL SET NMFILIAL = ? WHERE CDFILIAL = ?", {name, code});
    else
        db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {code, name});
    tx.commit();
    std::printf("evolcusto-db: cozinha %s %s (%s)\n", code.c_str(), exists ? "atualizada" : "criada", name.c_str());
    return 0;
}

int snapshot(const std::vector<std::string>& args) {
    const Parsed p = parse(args, 1, {}, {});
    const std::string database = onlyDatabase(p, 1);
    auto db = Database::open(database);
    // Comes before the build and the count below, which both need the snapshot tables.
    addSnapshotSchema(*db);
    const auto started = std::chrono::steady_clock::now();
    // A lambda called on the spot: the bar ends with it, before the summary, and the result can
    // still be const.
    const auto built = [&] {
        ProgressBar bar("fotografias de custo");
        return appserver::data::buildSnapshots(*db, [&bar](std::size_t done, std::size_t total) {
            bar.update(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total), "itens por filial");
        });
    }();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Every snapshot in the table, whereas built.written covers only those this run added.
    const auto kept = asInt(db->query("SELECT count(*) FROM CUSTOSNAP").rows.at(0).at(0));
    std::printf(
        "evolcusto-db: %zu fotografias de custo novas para %zu itens por filial (%lld no total) em %.1f s\n",
        built.written, built.items, static_cast<long long>(kept), seconds);
    return 0;
}

int backup(const std::vector<std::string>& args) {
    const Parsed p = parse(args, 1, {}, {});
    // Both words are files here, so the count is checked directly; backupSqlite checks the paths
    // themselves.
    if (p.words.size() != 2)
        throw UsageError("informe o banco SQLite e o arquivo da cópia");
    backupSqlite(p.words[0], p.words[1]);
    return 0;
}

} // namespace

// Only the first line is the password, and spaces in it are kept. One trailing carriage return is
// dropped, so "abc" followed by CRLF and by LF gives the same three characters. An empty password
// throws for both sources.
std::string readPassword(const std::string& path) {
    if (path == "-") {
        std::string line;
        // Fails only when the input ends before any character; a line without a final newline is
        // still accepted. An empty first line gets its own message below.
        if (!std::getline(std::cin, line) && line.empty())
            throw Error("nenhuma senha na entrada padrão (a senha é a primeira linha)");
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            throw Error("a senha lida da entrada padrão está vazia (a senha é a primeira linha)");
        return line;
    }
    // Refuses folders and pipes as well as missing files; piped passwords come in through "-".
    if (!fs::is_regular_file(path))
        throw Error("arquivo de senha não encontrado: " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("não foi possível ler o arquivo de senha: " + path);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        throw Error("o arquivo de senha está vazio (a senha é a primeira linha): " + path);
    return line;
}

// Must be kept in step with the option sets each handler passes to parse, which decide what is
// accepted.
const char* usage() {
    return "uso:\n"
           "  evolcusto-db create --sample none|small|bench [--years N] [--replace] BANCO\n"
           "  evolcusto-db operator add NOME --branch FILIAL [--bound] --password-file ARQUIVO|-\n"
           "                            [--name NOME-COMPLETO] [--replace] BANCO\n"
           "  evolcusto-db kitchen add CÓDIGO --name NOME [--replace] BANCO   (cozinha: FILIAL)\n"
           "  evolcusto-db role desktop|server NOME [--password-file ARQUIVO|-] BANCO-POSTGRESQL\n"
           "  evolcusto-db backup BANCO ARQUIVO   (cópia consistente de um banco SQLite em uso)\n"
           "  evolcusto-db snapshot BANCO   (fotografias mensais de custo: cria as que faltam)\n"
           "BANCO é o caminho de um arquivo SQLite ou uma conexão PostgreSQL (postgresql://...).\n";
}

// args starts at the command, without the program name, and goes to the handler whole, so each one
// skips its own command words.
int run(const std::vector<std::string>& args) {
    if (args.empty())
        throw UsageError("informe um comando");
    // Help is recognised only as the first word; after a command, parse rejects --help as an
    // unknown option.
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(usage(), stdout);
        return 0;
    }
    if (args[0] == "create")
        return create(args);
    if (args[0] == "backup")
        return backup(args);
    if (args[0] == "snapshot")
        return snapshot(args);
    if (args[0] == "kitchen") {
        // The size is tested first because args[1] may not exist.
        if (args.size() < 2 || args[1] != "add")
            throw UsageError("comando de cozinha desconhecido (use: kitchen add)");
        return kitchenAdd(args);
    }
    if (args[0] == "role")
        return role(args);
    if (args[0] == "operator") {
        if (args.size() < 2 || args[1] != "add")
            throw UsageError("comando de operador desconhecido (use: operator add)");
        return operatorAdd(args);
    }
    throw UsageError("comando desconhecido: " + args[0]);
}

} // namespace evolcusto::dbtool

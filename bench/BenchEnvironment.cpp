#include "bench/BenchEnvironment.h"

#include "bench/ChildProcess.h"
#include "bench/LoadBench.h"
#include "bench/RpcConnection.h"

#include "db/Sample.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace evolcusto::bench {

namespace fs = std::filesystem;
namespace json = boost::json;

struct BenchEnvironment::Server {
    std::unique_ptr<ServerChild> child;
};

namespace {

std::string randomHex(std::size_t bytes) {
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    std::string raw(bytes, '\0');
    if (!urandom.read(raw.data(), static_cast<std::streamsize>(bytes)))
        throw std::runtime_error("cannot read /dev/urandom");
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : raw) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Files holding a secret are made readable by their owner only before anything is written to them.
void writeSecret(const fs::path& path, const std::string& content) {
    std::ofstream(path).close();
    ::chmod(path.c_str(), 0600);
    std::ofstream out(path, std::ios::trunc | std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

BenchEnvironment& BenchEnvironment::get() {
    // Preparing takes minutes the first time (the database); a failure is kept and rethrown rather than
    // retried by every benchmark.
    static std::string failure;
    static std::unique_ptr<BenchEnvironment> environment = [] {
        try {
            return std::unique_ptr<BenchEnvironment>(new BenchEnvironment());
        } catch (const std::exception& e) {
            failure = e.what();
            return std::unique_ptr<BenchEnvironment>();
        }
    }();
    if (!environment)
        throw std::runtime_error("bench environment: " + failure);
    return *environment;
}

BenchEnvironment::BenchEnvironment() {
    m_dir = EVOLCUSTO_BENCH_DEFAULT_DIR;
    fs::create_directories(m_dir);
    const char* configured = std::getenv("EVOLCUSTO_BENCH_DB");
    m_databaseLocation = configured && *configured ? configured : (fs::path(m_dir) / "bench.db").string();
    prepareDatabase();
    m_db = db::Database::open(m_databaseLocation);
    prepareOperator();
    chooseCases();
    std::fprintf(stderr,
                 "bench: database %s; branch %s; GetCusProd item %s (%lld movements %s..%s); SetCustoReceita "
                 "recipe %s (%lld components in its standard tree, airline %s) %s..%s\n",
                 m_databaseLocation.c_str(), m_cases.branch.c_str(), m_cases.item.c_str(),
                 static_cast<long long>(m_cases.itemMovements), m_cases.twoYearsFrom.c_str(),
                 m_cases.twoYearsTo.c_str(), m_cases.recipe.c_str(),
                 static_cast<long long>(m_cases.recipeComponents), m_cases.airline.c_str(),
                 m_cases.oneYearFrom.c_str(), m_cases.oneYearTo.c_str());
    startServer();
    logIn();
}

BenchEnvironment::~BenchEnvironment() = default;

void BenchEnvironment::prepareDatabase() {
    if (db::isPostgresLocation(m_databaseLocation) || fs::exists(m_databaseLocation))
        return;
    // Made under another name and renamed when complete, so that an interrupted run leaves no half
    // database that a later run would take for a whole one.
    const std::string partial = m_databaseLocation + ".partial";
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(partial + suffix);
    std::fprintf(stderr, "bench: making the bench-scale database %s (once)...\n", m_databaseLocation.c_str());
    runTool(EVOLCUSTO_DB_TOOL_BIN, {"create", "--sample", "bench", partial});
    fs::rename(partial, m_databaseLocation);
}

void BenchEnvironment::prepareOperator() {
    m_password = randomHex(16);
    m_passwordFile = (fs::path(m_dir) / "operator-password").string();
    writeSecret(m_passwordFile, m_password + "\n");
    const bool exists =
        !m_db->query("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {m_operator}).empty();
    std::vector<std::string> args{
        "operator",        "add",          m_operator,    "--branch", db::sample::kBranch1,
        "--password-file", m_passwordFile, m_databaseLocation};
    if (exists)
        args.insert(args.end() - 1, "--replace");
    runTool(EVOLCUSTO_DB_TOOL_BIN, args);
}

void BenchEnvironment::chooseCases() {
    BenchCases& c = m_cases;
    c.branch = db::sample::kBranch1;
    c.airline = db::sample::kAirline1;
    c.item = db::sample::kItemFileMignon;
    c.twoYearsFrom = db::sample::kFirstDay;
    c.twoYearsTo = db::sample::kLastDay;
    c.oneYearFrom = "2026-01-01";
    c.oneYearTo = db::sample::kLastDay;
    c.itemMovements =
        db::asInt(m_db->query("SELECT COUNT(*) FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? "
                              "AND DTMOVIMENTO BETWEEN ? AND ?",
                              {c.branch, c.item, c.twoYearsFrom, c.twoYearsTo})
                      .rows.at(0)
                      .at(0));
    // The recipe whose whole standard tree (sub-recipes and their components, each product once) is
    // closest to 20 components.
    const auto recipe = m_db->query(
        "WITH RECURSIVE TREE(ROOT, PRODUCT) AS ("
        " SELECT CDPRODUTO, CDPRODCOMP FROM ITRECEITA WHERE CDCIA = ?"
        " UNION SELECT T.ROOT, R.CDPRODCOMP FROM TREE T JOIN ITRECEITA R ON R.CDPRODUTO = T.PRODUCT AND "
        "R.CDCIA = ?)"
        " SELECT ROOT, COUNT(*) FROM TREE GROUP BY ROOT ORDER BY ABS(COUNT(*) - 20), ROOT LIMIT 1",
        {std::string(), std::string()});
    if (recipe.empty())
        throw std::runtime_error("the database has no recipe compositions: is it the bench sample?");
    c.recipe = db::asText(recipe.rows[0][0]);
    c.recipeComponents = db::asInt(recipe.rows[0][1]);
}

void BenchEnvironment::startServer() {
    const fs::path key = fs::path(m_dir) / "token-key";
    writeSecret(key, randomHex(32) + "\n");
    const fs::path config = fs::path(m_dir) / "server.conf";
    std::ofstream(config) << "token_key_file = " << key.string() << "\n"
                          << "io_threads = " << kServerIoThreads << "\n"
                          << "worker_threads = " << kServerWorkerThreads << "\n";
    m_server = std::make_unique<Server>();
    m_server->child =
        std::make_unique<ServerChild>(EVOLCUSTO_SERVER_BIN,
                                      std::vector<std::string>{"--database", m_databaseLocation, "--listen",
                                                               "127.0.0.1:0", "--config", config.string()},
                                      (fs::path(m_dir) / "server.log").string());
    const std::string line = m_server->child->readLine();
    const std::string prefix = "evolcusto-server: listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0)
        throw std::runtime_error("unexpected first line from the server: " + line);
    m_port = static_cast<unsigned short>(std::stoi(line.substr(prefix.size())));
}

void BenchEnvironment::logIn() {
    RpcConnection connection("127.0.0.1", m_port);
    const auto answer = connection.call("Login", json::array{m_operator, m_password});
    m_token = std::string(answer.as_object().at("token").as_string());
}

} // namespace evolcusto::bench

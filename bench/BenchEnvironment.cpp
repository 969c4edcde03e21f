#include "bench/BenchEnvironment.h"

#include "bench/LoadBench.h"

#include "db/sample/Sample.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/RpcClient.h"
#include "tests/support/ServerProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace evolcusto::bench {

namespace fs = std::filesystem;

namespace {

// The bench database takes minutes to make: the tool gets far longer than a test's limit.
void runDbTool(const std::vector<std::string>& args, const std::string& what) {
    testsupport::ProcessOptions options;
    options.timeout = std::chrono::hours(2);
    testsupport::requireSuccess(testsupport::runProcess(testsupport::dbToolPath(), args, options), what);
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
    runDbTool({"create", "--sample", "bench", partial}, "evolcusto-db create");
    fs::rename(partial, m_databaseLocation);
}

void BenchEnvironment::prepareOperator() {
    m_password = testsupport::randomHex(16);
    m_passwordFile = (fs::path(m_dir) / "operator-password").string();
    testsupport::writePrivateFile(m_passwordFile, m_password + "\n");
    const bool exists =
        !m_db->query("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {m_operator}).empty();
    std::vector<std::string> args{
        "operator",        "add",          m_operator,        "--branch", db::sample::kBranch1,
        "--password-file", m_passwordFile, m_databaseLocation};
    if (exists)
        args.insert(args.end() - 1, "--replace");
    runDbTool(args, "evolcusto-db operator add");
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
    m_server = std::make_unique<testsupport::ServerProcess>(
        m_databaseLocation, std::vector<std::string>{},
        std::vector<std::string>{"io_threads = " + std::to_string(kServerIoThreads),
                                 "worker_threads = " + std::to_string(kServerWorkerThreads)},
        std::chrono::seconds(30), (fs::path(m_dir) / "server.log").string());
    m_port = static_cast<unsigned short>(m_server->port());
}

int BenchEnvironment::serverPid() const {
    return m_server ? static_cast<int>(m_server->pid()) : -1;
}

void BenchEnvironment::logIn() {
    testsupport::RpcClient client("127.0.0.1", m_port);
    m_token = client.login(m_operator, m_password).token;
}

} // namespace evolcusto::bench

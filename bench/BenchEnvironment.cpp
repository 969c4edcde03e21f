/*
 * Prepares what the benchmarks run against, once per backend in a process: a filled database, an
 * operator, the cases to call, and a running server with a session token. get() builds the
 * environment on first use, and the constructor's steps depend on their order: the database is
 * completed before it is opened, the open connection serves the operator and case queries, and the
 * operator and the server must both exist before the login. Databases are filled and operators
 * added by the database tool in a child process, while lookups and the final cleanup use the
 * environment's own connection.
 */
#include "bench/BenchEnvironment.h"

#include "bench/CpuPinning.h"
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
#include <map>
#include <stdexcept>

#include <unistd.h>

namespace evolcusto::bench {

namespace fs = std::filesystem;

const char* backendName(Backend b) {
    return b == Backend::SQLite ? "sqlite" : "postgres";
}

// Every run of the tool gets the same two-hour limit, the short operator step as well as the
// making of a database. `what` names the step to requireSuccess.
void runDbTool(const std::vector<std::string>& args, const std::string& what) {
    testsupport::ProcessOptions options;
    options.timeout = std::chrono::hours(2);
    testsupport::requireSuccess(testsupport::runProcess(testsupport::dbToolPath(), args, options), what);
}

// Makes the location of database `name` from the administrative one by swapping the last path part
// and keeping the options: HOST/admin?x=1 with bench_sample gives HOST/bench_sample?x=1. The
// database is created empty if missing; prepareDatabase() fills it.
std::string postgresDatabase(const std::string& name) {
    const char* admin = std::getenv("EVOLCUSTO_BENCH_PG");
    if (!admin || !*admin)
        throw std::runtime_error("EVOLCUSTO_BENCH_PG is not set");
    std::string base = admin;
    // The options are cut off before the search for the last slash, so a slash inside an option
    // value is not taken for the one before the database name.
    const auto query = base.find('?');
    const std::string options = query == std::string::npos ? "" : base.substr(query);
    base = base.substr(0, query);
    const auto slash = base.rfind('/');
    if (slash == std::string::npos || slash < base.find("//") + 2)
        throw std::runtime_error("EVOLCUSTO_BENCH_PG: expected postgresql://HOST/DATABASE");
    auto adminDb = db::Database::open(admin);
    // PostgreSQL's CREATE DATABASE has no "if not exists" form, so the catalog is asked first.
    if (adminDb->query("SELECT 1 FROM pg_database WHERE datname = ?", {name}).empty())
        adminDb->executeScript("CREATE DATABASE " + name);
    return base.substr(0, slash + 1) + name + options;
}

// All periods end on the sample's last day, so a longer one reaches further back. Two of the
// starts are literals and have to move with kLastDay for their labels to stay true.
const std::vector<Period>& benchPeriods() {
    static const std::vector<Period> periods{
        {"1m", "2026-12-01", db::sample::kLastDay},
        {"1y", "2026-01-01", db::sample::kLastDay},
        {"2y", db::sample::kFirstDay, db::sample::kLastDay},
    };
    return periods;
}

BenchEnvironment& BenchEnvironment::get(Backend backend) {
    // Preparing takes minutes the first time (the database); a failure is kept and rethrown rather than
    // retried by every benchmark.
    struct Slot {
        std::unique_ptr<BenchEnvironment> environment;
        std::string failure;
    };
    // Being static, the environments live until the process exits; their destructors then drop the
    // servers and delete the operators.
    static std::map<Backend, Slot> slots;
    // The slot is inserted before the build, so a later call finds it and does not build again,
    // even after a failure.
    auto [it, fresh] = slots.try_emplace(backend);
    Slot& slot = it->second;
    if (fresh) {
        try {
            slot.environment.reset(new BenchEnvironment(backend));
        } catch (const std::exception& e) {
            slot.failure = e.what();
        }
    }
    // The missing environment marks the failure, not the text, so an exception with an empty
    // message is still reported.
    if (!slot.environment)
        throw std::runtime_error(std::string("bench environment (") + backendName(backend) +
                                 "): " + slot.failure);
    return *slot.environment;
}

BenchEnvironment::BenchEnvironment(Backend backend) : m_backend(backend) {
    // An operator of this process's own: another bench run on the same database replaces its own operator,
    // which would end this run's sessions.
    m_operator = "BENCH" + std::to_string(::getpid());
    m_dir = EVOLCUSTO_BENCH_DEFAULT_DIR;
    fs::create_directories(m_dir);
    if (backend == Backend::SQLite) {
        const char* configured = std::getenv("EVOLCUSTO_BENCH_DB");
        // A variable that is set but empty counts as not set, here and for the PostgreSQL name
        // below.
        m_databaseLocation =
            configured && *configured ? configured : (fs::path(m_dir) / "bench.db").string();
    } else {
        const char* name = std::getenv("EVOLCUSTO_BENCH_PG_DB");
        m_databaseLocation = postgresDatabase(name && *name ? name : "bench_sample");
    }
    prepareDatabase();
    // Opened only now because the step before may have put the file in place or replaced the
    // PostgreSQL contents.
    m_db = db::Database::open(m_databaseLocation);
    prepareOperator();
    chooseCases();
    // A PostgreSQL location can carry a password, so a fixed word is printed in its place.
    std::fprintf(stderr,
                 "bench: %s database %s; branch %s; GetCusProd item %s (%lld movements over the two "
                 "years); SetCustoReceita recipe %s (%lld components in its standard tree); airline %s "
                 "manual %s flight %s leg %s service %s; server %s\n",
                 backendName(backend), db::isPostgresLocation(m_databaseLocation) ? "(PostgreSQL)"
                                                                                   : m_databaseLocation.c_str(),
                 m_cases.branch.c_str(), m_cases.item.c_str(), static_cast<long long>(m_cases.itemMovements),
                 m_cases.recipe.c_str(), static_cast<long long>(m_cases.recipeComponents),
                 m_cases.airline.c_str(), m_cases.manual.c_str(), m_cases.flight.c_str(), m_cases.leg.c_str(),
                 m_cases.service.c_str(), testsupport::serverPath().c_str());
    startServer();
    logIn();
}

BenchEnvironment::~BenchEnvironment() {
    // The server is dropped before its operator is deleted, so the row is there for as long as the
    // server is held.
    m_server.reset();
    try {
        // A failed delete is caught and printed, because an exception leaving a destructor would
        // end the process.
        if (m_db)
            m_db->execute("DELETE FROM OPERADOR WHERE CDOPERADOR = ?", {m_operator});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: operator %s left in the database: %s\n", m_operator.c_str(), e.what());
    }
}

void BenchEnvironment::prepareDatabase() {
    if (db::isPostgresLocation(m_databaseLocation)) {
        // The sample is written in one transaction: movements present means a whole sample.
        auto probe = db::Database::open(m_databaseLocation);
        // The table is looked for first, since selecting from a missing one is an error. A table
        // without rows does not count as a sample and is made again.
        if (probe->hasTable("MOVESTOQUE") && !probe->query("SELECT 1 FROM MOVESTOQUE LIMIT 1").empty())
            return;
        std::fprintf(stderr, "bench: making the bench-scale PostgreSQL database (once)...\n");
        runDbTool({"create", "--sample", "bench", "--replace", m_databaseLocation}, "evolcusto-db create");
        return;
    }
    // Existing is enough: a file named by EVOLCUSTO_BENCH_DB is used as it stands, without a look
    // at its contents.
    if (fs::exists(m_databaseLocation))
        return;
    // Made under another name and renamed when complete, so that an interrupted run leaves no half
    // database that a later run would take for a whole one.
    const std::string partial = m_databaseLocation + ".partial";
    // SQLite keeps its write-ahead log and shared memory in these side files; old ones left beside
    // a new file of the same name could be taken for its own.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(partial + suffix);
    std::fprintf(stderr, "bench: making the bench-scale database %s (once)...\n", m_databaseLocation.c_str());
    runDbTool({"create", "--sample", "bench", partial}, "evolcusto-db create");
    // Both names are in the same directory, so the rename is a single step within one file system.
    fs::rename(partial, m_databaseLocation);
}

void BenchEnvironment::prepareOperator() {
    // Kept in the member as well as the file: the tool reads the file, and logIn() sends the
    // member.
    m_password = testsupport::randomHex(16);
    m_passwordFile = (fs::path(m_dir) / (std::string("operator-password-") + backendName(m_backend))).string();
    testsupport::writePrivateFile(m_passwordFile, m_password + "\n");
    // Process ids are reused, so a run that ended without its destructor may have left a row with
    // this name.
    const bool exists =
        !m_db->query("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {m_operator}).empty();
    std::vector<std::string> args{
        "operator",        "add",          m_operator,        "--branch", db::sample::kBranch1,
        "--password-file", m_passwordFile, m_databaseLocation};
    // Inserted before the last element, so that the database location stays the final argument.
    if (exists)
        args.insert(args.end() - 1, "--replace");
    runDbTool(args, "evolcusto-db operator add");
}

void BenchEnvironment::chooseCases() {
    BenchCases& c = m_cases;
    c.branch = db::sample::kBranch1;
    c.airline = db::sample::kAirline1;
    c.manual = db::sample::kManual2026;
    c.flight = db::sample::kFlight;
    c.leg = db::sample::kLeg1;
    c.service = db::sample::kService;
    c.item = db::sample::kItemFileMignon;
    // COUNT gives one row even when nothing matches, so at(0) finds a value. BETWEEN includes both
    // end days.
    c.itemMovements =
        db::asInt(m_db->query("SELECT COUNT(*) FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? "
                              "AND DTMOVIMENTO BETWEEN ? AND ?",
                              {c.branch, c.item, db::sample::kFirstDay, db::sample::kLastDay})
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
    // UNION drops repeated pairs, so a product reached by two paths counts once and a recipe loop
    // still ends. Trees of 18 and 22 components are equally near 20; the lower ROOT then wins.
    if (recipe.empty())
        throw std::runtime_error("the database has no recipe compositions: is it the bench sample?");
    c.recipe = db::asText(recipe.rows[0][0]);
    c.recipeComponents = db::asInt(recipe.rows[0][1]);
}

void BenchEnvironment::startServer() {
    m_server = std::make_unique<testsupport::ServerProcess>(
        m_databaseLocation, std::vector<std::string>{},
        std::vector<std::string>{"io_threads = " + std::to_string(serverIoThreads()),
                                 "worker_threads = " + std::to_string(kServerWorkerThreads)},
        std::chrono::seconds(30),
        (fs::path(m_dir) / (std::string("server-") + backendName(m_backend) + ".log")).string());
    // The port is read back from the started server, and logIn() connects to it.
    m_port = static_cast<unsigned short>(m_server->port());
    pinProcess(m_server->pid(), kServerCpus); // its threads are all running by now
}

int BenchEnvironment::serverPid() const {
    // -1 stands for no server.
    return m_server ? static_cast<int>(m_server->pid()) : -1;
}

// The client is local to this call; only the token is kept for later calls.
void BenchEnvironment::logIn() {
    testsupport::RpcClient client("127.0.0.1", m_port);
    m_token = client.login(m_operator, m_password).token;
}

} // namespace evolcusto::bench

// evolcusto-server: the cost application server process. Reads its settings, opens one database
// connection per worker and per network thread (a call runs on the network thread that read it while
// another is left for the network: appserver/workers/InlineCalls.h), listens, prints
// `evolcusto-server: listening on HOST:PORT` as its first stdout line (over HTTP, or HTTPS with the TLS
// settings), serves until SIGTERM/SIGINT, then lets the calls in flight finish and exits 0. Under systemd
// (Type=notify) it says READY=1 once it listens and STOPPING=1 when told to stop; elsewhere those notices
// go nowhere.
// `evolcusto-server --check-config ...` checks the settings, files and database instead (ConfigCheck.h).
// Exit codes: 0 normal stop, 1 database or network failure at start, 2 bad settings or key.

#include "appserver/data/CostRecords.h"
#include "appserver/jsonrpc/Dispatcher.h"
#include "appserver/jsonrpc/Wire.h"
#include "appserver/logging/CallLog.h"
#include "appserver/main/Answering.h"
#include "appserver/main/ConfigCheck.h"
#include "appserver/main/Settings.h"
#include "appserver/methods/CostMethods.h"
#include "appserver/net/HttpServer.h"
#include "appserver/net/NetworkThreads.h"
#include "appserver/net/TlsContext.h"
#include "appserver/seam/Errors.h"
#include "appserver/seam/MethodTable.h"
#include "appserver/session/Login.h"
#include "appserver/session/TokenSigner.h"
#include "appserver/workers/DatabaseHealth.h"
#include "appserver/workers/InlineCalls.h"
#include "appserver/workers/WorkerPool.h"

#include "db/Database.h"
#include "db/SqliteFileLock.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sodium.h>
#include <systemd/sd-daemon.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>

namespace asio = boost::asio;
using namespace evolcusto;
using namespace evolcusto::appserver;
using jsonrpc::Dispatcher;
using logging::CallLog;
using main::parseSettings;
using main::runConfigCheck;
using main::Settings;
using main::SettingsError;
using main::usage;
using net::HttpLimits;
using net::HttpServer;
using net::makeServerTlsContext;
using net::NetworkThreads;
using seam::MethodTable;
using session::LoginService;
using session::TokenSigner;
using workers::InlineCalls;
using workers::WorkerPool;

namespace {

void error(const std::string& text) {
    std::fprintf(stderr, "evolcusto-server: %s\n", text.c_str());
}

// A start that cannot go on: its message goes to stderr and the process exits with its code (1: the
// database or the network, 2: the settings or the key).
struct StartFailure : std::runtime_error {
    StartFailure(int exitCode, const std::string& message) : std::runtime_error(message), exitCode(exitCode) {}
    int exitCode;
};

// Removes the CUSTOREC rows of the sessions that have ended, and says how many went.
void sweepEndedSessions(db::Database& db, CallLog& log) {
    const auto n = data::deleteEndedSessionRecords(db, TokenSigner::expiredBefore(TokenSigner::Clock::now()),
                                                   TokenSigner::kSessionIdLength);
    if (n > 0)
        log.note("removidas " + std::to_string(n) + " linhas de CUSTOREC de sessões encerradas");
}

// The schema's presence is checked at start so that a wrong file fails now, not at the first login; so
// is a database that could not take writes (an SQLite file made read-only). The rows of sessions that
// ended while no server ran go now too.
void probeSchema(const std::string& location, CallLog& log) {
    auto db = db::Database::open(location);
    db->query("SELECT CDOPERADOR FROM OPERADOR WHERE 1 = 0");
    db->checkWritable();
    sweepEndedSessions(*db, log);
}

// A call that only reads and is quick (seam::MethodTable::quickRead) runs where it was read, on that
// network thread with its own database connection: no hand-off to a worker and back, which on many
// connections costs more than such a call (InlineCalls.h). The connections seated on that thread wait for
// it meanwhile, as for any handler of theirs; a thread's handlers run in turn, so each connection's next
// request waits behind at most one call of each other connection there. Writes, long reads, batches and
// Logins go to a worker with the worker's connection, where the calls of a batch take turns with other
// requests' (Answering.h). The answer goes back to the connection either way. On PostgreSQL the thread
// runs such a call in a fiber and serves its other connections while the call waits for the database.
net::RequestHandler runCalls(InlineCalls& inlineCalls, WorkerPool& pool, const Dispatcher& dispatcher,
                             CallLog& log) {
    return [&inlineCalls, &pool, &dispatcher, &log](net::RpcRequest request, net::ReplyFn reply) {
        auto answering = std::make_shared<main::Answering>(std::move(request), std::move(reply));
        auto job = [&pool, &dispatcher, &log, answering](db::Database& db) {
            main::Answering::run(answering, db, pool, dispatcher, log);
        };
        if (!answering->quickRead(dispatcher) || !inlineCalls.tryRun(job))
            pool.post(std::move(job));
    };
}

// Every handler of a network thread runs inside its ioc.run(): an exception one of them lets out (Beast
// throws for some malformed input) is logged, drops only the connection whose handler it was (its state
// goes with the handler), and the thread goes back to serving.
void runGuarded(asio::io_context& ioc, CallLog& log) {
    for (;;) {
        try {
            ioc.run();
            return;
        } catch (const std::exception& e) {
            log.note(std::string("falha na rede, conexão descartada: ") + e.what());
        } catch (...) {
            log.note("falha na rede, conexão descartada: exceção desconhecida");
        }
    }
}

// Removes the rows of ended sessions now and then, on a worker like any call, so it waits its turn, and
// under a call's deadline, so that a lock held elsewhere keeps that worker no longer than it would a call.
class SessionSweeper {
public:
    SessionSweeper(asio::io_context& ioc, WorkerPool& pool, CallLog& log, std::chrono::seconds interval,
                   std::chrono::seconds deadline)
        : m_timer(ioc), m_pool(pool), m_log(log), m_interval(interval), m_deadline(deadline) {}
    void start() { arm(); }
    void stop() { m_timer.cancel(); }

private:
    void arm() {
        m_timer.expires_after(m_interval);
        m_timer.async_wait([this](const boost::system::error_code& ec) {
            if (ec)
                return;
            m_pool.post([this](db::Database& db) {
                try {
                    const db::CallDeadline deadline(db, std::chrono::steady_clock::now() + m_deadline);
                    sweepEndedSessions(db, m_log);
                } catch (const std::exception& e) {
                    m_log.note(std::string("limpeza de CUSTOREC falhou: ") + e.what());
                }
            });
            arm();
        });
    }

    asio::steady_timer m_timer;
    WorkerPool& m_pool;
    CallLog& m_log;
    std::chrono::seconds m_interval;
    std::chrono::seconds m_deadline;
};

// The token key and, for HTTPS, the certificate: settings, checked before anything is opened.
struct Keys {
    std::optional<TokenSigner> signer;
    std::shared_ptr<asio::ssl::context> tls; // null: plain HTTP
};

Keys loadKeys(const Settings& settings) {
    Keys keys;
    try {
        keys.signer.emplace(TokenSigner::fromKeyFile(settings.tokenKeyFile));
        if (settings.tls())
            keys.tls = makeServerTlsContext(settings.tlsCertFile, settings.tlsKeyFile);
    } catch (const std::exception& e) {
        throw StartFailure(2, e.what());
    }
    return keys;
}

// On PostgreSQL each network thread runs its quick reads in this many fibers, each with a connection of
// its own, so that a call waiting for the database's answer does not hold the thread (InlineCalls.h):
// io_threads x this + worker_threads connections per server, plus one for the health check and one at
// start.
constexpr std::size_t kPostgresFibersPerThread = 4;

// The database, checked, and the connections of the workers and of the network threads' inline calls.
struct Connections {
    std::unique_ptr<WorkerPool> pool;
    std::unique_ptr<InlineCalls> inlineCalls;
    // An SQLite file is held (shared) for as long as the server runs: `evolcusto-db create --replace`
    // refuses to replace it meanwhile, and a file being replaced is not opened.
    std::unique_ptr<db::SqliteFileLock> fileLock;
};

Connections openDatabase(const Settings& settings, CallLog& log) {
    try {
        Connections c;
        if (!db::isPostgresLocation(settings.database)) {
            c.fileLock = std::make_unique<db::SqliteFileLock>(settings.database, db::SqliteFileLock::Mode::Shared);
            if (!c.fileLock->acquired())
                throw db::Error("o banco " + settings.database +
                                " está sendo substituído (evolcusto-db create --replace); tente de novo quando terminar");
        }
        probeSchema(settings.database, log);
        if (c.fileLock && !c.fileLock->stillAtPath())
            throw db::Error("o banco " + settings.database + " foi substituído enquanto o servidor o abria");
        c.pool = std::make_unique<WorkerPool>(settings.workerThreads, settings.database, log);
        c.inlineCalls = std::make_unique<InlineCalls>(
            settings.ioThreads, settings.database, log,
            db::isPostgresLocation(settings.database) ? kPostgresFibersPerThread : 0);
        return c;
    } catch (const std::exception& e) {
        throw StartFailure(1, std::string("não foi possível abrir o banco de dados: ") + e.what());
    }
}

session::ThrottleSettings throttleOf(const Settings& settings) {
    session::ThrottleSettings throttle;
    throttle.freeFailuresPerOperator = settings.loginFreeFailures;
    throttle.freeFailuresPerAddress = settings.loginFreeFailuresPerAddress;
    throttle.freeFailuresPerOperatorAlone = settings.loginFreeFailuresPerOperator;
    throttle.maxDelay = settings.loginMaxDelay;
    return throttle;
}

jsonrpc::DispatchLimits dispatchLimitsOf(const Settings& settings) {
    jsonrpc::DispatchLimits limits;
    limits.maxBatchCalls = settings.maxBatchCalls;
    limits.maxLoginsPerRequest = settings.maxLoginsPerRequest;
    limits.maxAnswerBytes = settings.maxAnswerBytes;
    limits.call.maxRangeDays = settings.maxRangeDays;
    limits.callTimeout = settings.callTimeout;
    return limits;
}

std::unique_ptr<HttpServer> listen(const Settings& settings, NetworkThreads& threads, net::RequestHandler calls,
                                   CallLog& log, const Keys& keys, workers::DatabaseHealth& health) {
    try {
        const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(settings.listenHost),
                                               settings.listenPort);
        return std::make_unique<HttpServer>(
            threads, endpoint,
            HttpLimits{settings.maxBodyBytes, settings.readTimeout, settings.writeTimeout,
                       settings.maxConnections},
            std::move(calls), log, keys.tls,
            [&health](net::HealthReplyFn reply) { health.check(std::move(reply)); });
    } catch (const std::exception& e) {
        throw StartFailure(1, "não foi possível escutar em " + settings.listenHost + ":" +
                                  std::to_string(settings.listenPort) + ": " + e.what());
    }
}

// The first stdout line (the tests and scripts wait for it), systemd's READY=1, and the log's line.
void announce(const HttpServer& server, bool tls, std::size_t methods, const Settings& settings, CallLog& log) {
    const auto bound = server.localEndpoint();
    const std::string where = bound.address().to_string() + ":" + std::to_string(bound.port());
    std::cout << "evolcusto-server: listening on " << where << std::endl;
    sd_notify(0, ("READY=1\nSTATUS=" + std::string(tls ? "HTTPS" : "HTTP") + " em " + where).c_str());
    log.note("servidor de custos pronto (" + std::string(tls ? "HTTPS, " : "HTTP, ") + std::to_string(methods) +
             " métodos, " + std::to_string(settings.workerThreads) + " workers, " +
             std::to_string(settings.ioThreads) + " threads de rede)");
}

int serve(const Settings& settings) {
    const Keys keys = loadKeys(settings);
    CallLog log;
    Connections connections = openDatabase(settings, log);

    MethodTable table;
    methods::registerCostMethods(table);
    LoginService login(*keys.signer, settings.sessionLifetime, log, throttleOf(settings));
    const Dispatcher dispatcher(table, login, *keys.signer, log, dispatchLimitsOf(settings));
    workers::DatabaseHealth health(*connections.pool, settings.database, log);

    // Each network thread runs a context of its own. A new connection is not seated on the thread that
    // runs a call inline: it would wait for that call.
    InlineCalls& inlineCalls = *connections.inlineCalls;
    NetworkThreads threads(settings.ioThreads,
                           [&inlineCalls](std::size_t index) { return inlineCalls.runningOn(index); });
    const std::unique_ptr<HttpServer> server =
        listen(settings, threads, runCalls(inlineCalls, *connections.pool, dispatcher, log), log, keys, health);

    // The listener's thread also takes the signals and the sweeper's timer.
    SessionSweeper sweeper(threads.context(0), *connections.pool, log, settings.sessionCleanupInterval,
                           settings.callTimeout);
    asio::signal_set signals(threads.context(0), SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        if (ec)
            return;
        sd_notify(0, "STOPPING=1");
        log.note("encerrando: não aceita novas conexões; termina as chamadas em andamento");
        sweeper.stop();
        server->stop();
        threads.release(); // each thread ends once its connections and their calls are done
    });
    sweeper.start();
    server->start();
    announce(*server, keys.tls != nullptr, table.names().size(), settings, log);

    // The listener's thread runs no call inline unless in fibers: while a call held it, no connection would
    // be accepted.
    threads.run([&log, &inlineCalls](std::size_t index, asio::io_context& ioc) {
        if (index == 0 && !inlineCalls.inFibers())
            return runGuarded(ioc, log);
        const auto binding = inlineCalls.bind(index, ioc);
        runGuarded(ioc, log);
    });
    connections.pool->stop();
    log.note("servidor de custos encerrado");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    // PostgreSQL shows the server's connections under this name (pg_stat_activity); evolcusto-db looks for
    // them before it replaces the schema. A name set by the caller stays.
    ::setenv("PGAPPNAME", "evolcusto-server", 0);
    // Once, before any thread: the token signer, the password checks and the config check use it.
    if (sodium_init() < 0) {
        error("libsodium não pôde ser iniciada");
        return 1;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--check-config") != args.end())
        return runConfigCheck(args);
    Settings settings;
    try {
        settings = parseSettings(args);
    } catch (const SettingsError& e) {
        error(e.what());
        return 2;
    }
    if (settings.help) {
        std::cout << usage() << std::endl;
        return 0;
    }
    try {
        return serve(settings);
    } catch (const StartFailure& e) {
        error(e.what());
        return e.exitCode;
    } catch (const std::exception& e) {
        error(e.what());
        return 1;
    }
}

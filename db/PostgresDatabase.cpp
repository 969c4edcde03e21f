#include "db/PostgresDatabase.h"

#include "db/Placeholders.h"
#include "db/SocketWait.h"

#include <libpq-fe.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace evolcusto::db {

namespace {

// Type OIDs from PostgreSQL's catalogue (pg_type.dat); stable across versions.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The message of a failed statement; empty when it succeeded.
std::string failureOf(pg_conn* conn, PGresult* result) {
    if (!result)
        return "PostgreSQL: " + trimmed(PQerrorMessage(conn));
    const auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        return "PostgreSQL: " + trimmed(PQresultErrorMessage(result));
    return {};
}

// A right the logged-in role lacks, told as a sentence with the role and the table (the text PostgreSQL
// gives, "permission denied for table custorec", names the table in the server's language).
PermissionError permissionError(pg_conn* conn, const PGresult* result) {
    const std::string text = trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    std::string table = "(não informada)";
    if (const auto space = text.find_last_of(' '); space != std::string::npos && space + 1 < text.size()) {
        table = text.substr(space + 1);
        for (char& c : table)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string role = PQuser(conn) ? PQuser(conn) : "(desconhecido)";
    return PermissionError("O usuário " + role + " do banco de dados PostgreSQL não tem permissão na tabela " + table +
                          ". O administrador do banco deve dar a ele o papel do servidor de custos (evolcusto-db "
                          "role server " + role + " ...).");
}

// The error of a failed statement, of the kind its SQLSTATE (or the connection's state) tells: a connection
// gone (class 08, a backend ended by an administrator or a shutdown, or libpq's own view of the socket), a
// lock or statement timeout, a deadlock or serialization conflict, a right the role lacks, or anything else.
std::exception_ptr errorOf(pg_conn* conn, PGresult* result, const std::string& message) {
    const char* field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string_view state = field ? field : "";
    if (PQstatus(conn) != CONNECTION_OK || state.starts_with("08") || state == "57P01" || state == "57P02" ||
        state == "57P03")
        return std::make_exception_ptr(ConnectionLostError(message));
    if (state == "55P03" || state == "57014")
        return std::make_exception_ptr(BusyError(message));
    if (state == "40001" || state == "40P01")
        return std::make_exception_ptr(ConflictError(message));
    if (state == "42501") // insufficient_privilege
        return std::make_exception_ptr(permissionError(conn, result));
    return std::make_exception_ptr(Error(message));
}

PgResult check(pg_conn* conn, PGresult* raw) {
    PgResult result(raw);
    if (std::string message = failureOf(conn, raw); !message.empty())
        std::rethrow_exception(errorOf(conn, raw, message));
    return result;
}

// The wait for the server. Connections are non-blocking: a statement is sent, then the answer is waited for
// here, through db::waitForSocket (a blocking poll(), or whatever the thread installed instead: a network
// thread of the server serves its other connections meanwhile). Everything libpq would otherwise block in
// goes through awaitResult().
using Until = SocketWaiter::Until;

// Sends what libpq still holds and waits until the next result can be taken without blocking (or the
// connection failed: PQgetResult then says how). A wait that outlasts `until` (the server never answered,
// not even with the statement timeout's cancel) gives the connection up, so that its next use replaces it
// instead of reading this statement's late answer, and fails with BusyError.
void awaitResult(pg_conn* conn, Until until) {
    for (;;) {
        const int flushed = PQflush(conn);
        if (flushed < 0 || (flushed == 0 && !PQisBusy(conn)) || PQsocket(conn) < 0)
            return;
        if (!waitForSocket(PQsocket(conn), flushed == 1, until)) {
            ::shutdown(PQsocket(conn), SHUT_RDWR);
            PQconsumeInput(conn); // reads the end of the stream: the connection is now CONNECTION_BAD
            throw BusyError("PostgreSQL: o servidor não respondeu dentro do prazo da chamada; a conexão foi "
                            "descartada");
        }
        if (!PQconsumeInput(conn))
            return;
    }
}

// The next result of what was sent, waited for without blocking; null once a statement's results end.
PGresult* nextResult(pg_conn* conn, Until until) {
    awaitResult(conn, until);
    return PQgetResult(conn);
}

// Reads every result of what was just sent, as PQexec did: the last one, or the first failure. Null when
// nothing was sent or libpq had no result to give (PQerrorMessage says why).
PGresult* collect(pg_conn* conn, bool sent, Until until) {
    if (!sent)
        return nullptr;
    PgResult kept;
    while (PgResult r{nextResult(conn, until)}) {
        if (kept && !failureOf(conn, kept.get()).empty())
            continue; // the first failure is the answer; the rest is only read out
        kept = std::move(r);
    }
    return kept.release();
}

// Runs `sql` (one statement or several) and waits for its answers.
PGresult* execText(pg_conn* conn, const char* sql, Until until) {
    return collect(conn, PQsendQuery(conn, sql) == 1, until);
}

// Text forms of the parameters; doubles in their shortest exact form so NUMERIC stores what was meant.
struct TextParams {
    explicit TextParams(const Params& params) {
        texts.reserve(params.size());
        for (const Value& v : params) {
            switch (v.index()) {
            case 0:
                texts.emplace_back();
                break;
            case 1:
                texts.push_back(std::get<std::string>(v));
                break;
            case 2: {
                char buf[64];
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
                texts.emplace_back(buf, end);
                break;
            }
            default:
                texts.push_back(std::to_string(std::get<std::int64_t>(v)));
                break;
            }
        }
        for (std::size_t i = 0; i < params.size(); ++i)
            pointers.push_back(params[i].index() == 0 ? nullptr : texts[i].c_str());
    }
    // Moved, the texts keep their place (the vector's buffer changes hands), so the pointers stay good;
    // a copy would point into its original.
    TextParams(const TextParams&) = delete;
    TextParams& operator=(const TextParams&) = delete;
    TextParams(TextParams&&) noexcept = default;
    TextParams& operator=(TextParams&&) noexcept = default;

    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

Value cellValue(PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col))
        return std::monostate{};
    const char* text = PQgetvalue(r, row, col);
    switch (PQftype(r, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return std::strtod(text, nullptr);
    case kBool:
        return static_cast<std::int64_t>(text[0] == 't' ? 1 : 0);
    default:
        return std::string(text, static_cast<std::size_t>(PQgetlength(r, row, col)));
    }
}

Result readResult(PGresult* r) {
    Result result;
    const int cols = PQnfields(r);
    const int rows = PQntuples(r);
    for (int c = 0; c < cols; ++c)
        result.columns.emplace_back(PQfname(r, c));
    result.rows.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        Row row;
        row.reserve(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c)
            row.push_back(cellValue(r, i, c));
        result.rows.push_back(std::move(row));
    }
    return result;
}

// How a column's cells read, from its type: as query() types them.
enum class CellKind : unsigned char { Text, Integer, Real, Boolean };

CellKind kindOf(Oid type) {
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return CellKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return CellKind::Real;
    case kBool:
        return CellKind::Boolean;
    default:
        return CellKind::Text;
    }
}

const char* kindName(CellKind k) {
    switch (k) {
    case CellKind::Text:
        return "texto";
    case CellKind::Real:
        return "real";
    default:
        return "inteiro";
    }
}

// A row of a result held by libpq, read from its cell texts. Numbers parse with std::from_chars, which
// rounds exactly as strtod (the nearest double), without strtod's locale lookups.
class PostgresRow final : public RowView {
public:
    explicit PostgresRow(PGresult* r) : m_result(r), m_columns(PQnfields(r)) {
        m_kinds.reserve(static_cast<std::size_t>(m_columns));
        for (int c = 0; c < m_columns; ++c)
            m_kinds.push_back(kindOf(PQftype(r, c)));
    }

    void moveTo(int row) { m_row = row; }

    int size() const override { return m_columns; }
    bool isNull(int column) const override {
        checkColumn(column);
        return PQgetisnull(m_result, m_row, column) != 0;
    }

    std::string_view text(int column) const override {
        if (kind(column) != CellKind::Text)
            detail::wrongCellKind("texto", kindName(kind(column)));
        return cell(column, "texto");
    }

    double number(int column) const override {
        switch (kind(column)) {
        case CellKind::Real: {
            const std::string_view t = cell(column, "número");
            double v = 0;
            const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            if (ec == std::errc::result_out_of_range) // a NUMERIC beyond double: infinity, as strtod says
                return std::strtod(std::string(t).c_str(), nullptr);
            if (ec != std::errc() || end != t.data() + t.size())
                throw Error("PostgreSQL: número inválido no resultado: " + std::string(t));
            return v;
        }
        case CellKind::Integer:
        case CellKind::Boolean:
            return static_cast<double>(integer(column));
        default:
            detail::wrongCellKind("número", "texto");
        }
    }

    std::int64_t integer(int column) const override {
        const CellKind k = kind(column);
        if (k == CellKind::Boolean)
            return cell(column, "inteiro")[0] == 't' ? 1 : 0;
        if (k != CellKind::Integer)
            detail::wrongCellKind("inteiro", kindName(k));
        const std::string_view t = cell(column, "inteiro");
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || end != t.data() + t.size())
            throw Error("PostgreSQL: inteiro inválido no resultado: " + std::string(t));
        return v;
    }

private:
    void checkColumn(int column) const {
        if (column < 0 || column >= m_columns)
            throw Error("coluna " + std::to_string(column) + " inexistente no resultado");
    }
    CellKind kind(int column) const {
        checkColumn(column);
        return m_kinds[static_cast<std::size_t>(column)];
    }
    // The cell's text; a NULL is refused as a value of any kind.
    std::string_view cell(int column, const char* wanted) const {
        if (PQgetisnull(m_result, m_row, column))
            detail::wrongCellKind(wanted, "nulo");
        return {PQgetvalue(m_result, m_row, column),
                static_cast<std::size_t>(PQgetlength(m_result, m_row, column))};
    }

    PGresult* m_result;
    int m_columns;
    int m_row = 0;
    std::vector<CellKind> m_kinds;
};

std::int64_t changedRows(PGresult* r) {
    const char* n = PQcmdTuples(r);
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

void checkCount(int expected, const Params& params) {
    if (static_cast<int>(params.size()) != expected)
        throw Error("PostgreSQL: o comando espera " + std::to_string(expected) + " parâmetros, recebeu " +
                    std::to_string(params.size()));
}

class PostgresStatement final : public Statement {
public:
    PostgresStatement(PostgresDatabase& db, std::string name, std::string text, int parameters)
        : m_db(db), m_name(std::move(name)), m_text(std::move(text)), m_parameters(parameters),
          m_generation(db.generation()) {}
    ~PostgresStatement() override {
        // Best effort; a connection that broke took its statements with it (and is not replaced here).
        if (m_generation != m_db.generation() || PQstatus(m_db.connection()) != CONNECTION_OK)
            return;
        try {
            m_db.executeScript("DEALLOCATE " + m_name);
        } catch (const Error&) {
        }
    }
    std::int64_t run(const Params& params) override { return changedRows(exec(params).get()); }
    Result query(const Params& params) override { return readResult(exec(params).get()); }
    void forEachRow(const Params& params, const RowCallback& onRow) override {
        const PgResult result = exec(params);
        PostgresRow row(result.get());
        const int rows = PQntuples(result.get());
        for (int i = 0; i < rows; ++i) {
            row.moveTo(i);
            onRow(row);
        }
    }

    /// Sends the statement into the connection's pipeline without waiting for its answer.
    void send(const Params& params) {
        checkCount(m_parameters, params);
        TextParams text(params);
        pg_conn* conn = m_db.connection();
        if (!PQsendQueryPrepared(conn, m_name.c_str(), m_parameters, text.pointers.data(), nullptr, nullptr, 0))
            std::rethrow_exception(errorOf(conn, nullptr, "PostgreSQL: " + trimmed(PQerrorMessage(conn))));
    }

    const std::string& name() const { return m_name; }

private:
    PgResult exec(const Params& params) {
        checkCount(m_parameters, params);
        TextParams text(params);
        // Kept by its caller across a new connection, it is prepared again there.
        m_db.ensureConnected();
        if (m_generation != m_db.generation()) {
            m_db.prepareNamed(m_name, m_text, m_parameters);
            m_generation = m_db.generation();
        }
        return check(m_db.connection(), m_db.runPrepared(m_name, m_parameters, text.pointers.data()));
    }
    PostgresDatabase& m_db;
    std::string m_name;
    std::string m_text; // as sent to the server, $n placeholders
    int m_parameters;
    int m_generation; // the connection it was prepared on
};

// One query's answer in a pipeline: its result, then the null that ends it.
PgResult nextAnswer(pg_conn* conn, Until until) {
    PgResult r(nextResult(conn, until));
    if (r)
        while (PGresult* extra = nextResult(conn, until))
            PQclear(extra);
    return r;
}

// Puts the answer of a read sent ahead into its state; false when the pipeline had been aborted before it.
bool takeAnswer(pg_conn* conn, const PgResult& r, PendingResult::State& state) {
    const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_PIPELINE_ABORTED)
        return false;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        state.rows = readResult(r.get());
    else
        state.error = errorOf(conn, r.get(),
                              "PostgreSQL: " + trimmed(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn)));
    return true;
}

// Reads the pipeline's answers up to its sync point; a connection that broke meanwhile gives nulls, and its
// next statement says so.
void readToSync(pg_conn* conn, Until until) {
    for (int nulls = 0; nulls < 2 && PQstatus(conn) != CONNECTION_BAD;) {
        const PgResult r(nextResult(conn, until));
        if (!r)
            ++nulls;
        else if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
            return;
    }
}

// Runs a prepared statement with text parameters and waits for its answer (outside any pipeline).
pg_result* execPrepared(pg_conn* conn, const std::string& name, int count, const char* const* values,
                        Until until) {
    return collect(conn, PQsendQueryPrepared(conn, name.c_str(), count, values, nullptr, nullptr, 0) == 1, until);
}

// Runs a read sent ahead again on its own, outside the pipeline, into its state.
void runAlone(pg_conn* conn, const std::string& statement, const TextParams& params, PendingResult::State& state,
              Until until) {
    try {
        const int count = static_cast<int>(params.pointers.size());
        state.rows =
            readResult(check(conn, execPrepared(conn, statement, count, params.pointers.data(), until)).get());
    } catch (const Error&) {
        state.error = std::current_exception();
    }
}

constexpr std::size_t kMaxCachedStatements = 128;

// A server that does not answer the connection attempt is given up after this, unless the connection
// string says otherwise.
constexpr const char* kConnectTimeoutSeconds = "5";
// After a failed attempt to connect again, the next one waits this long, doubling up to the ceiling:
// a server that is away is not asked by every call, and one that is back is found within a second.
constexpr std::chrono::milliseconds kFirstBackoff{100};
constexpr std::chrono::milliseconds kMaxBackoff{1000};
// A statement runs under timeouts set to what is left of its call's deadline; they are set again only when
// they differ from it by more than this, so a short call pays no round trip for them.
constexpr std::chrono::milliseconds kTimeoutSlack{1000};
// How long past its call's deadline (and the slack of its timeouts) a statement's answer is waited for:
// the server's own cancel comes first; past this the server is taken for gone (a host that went away
// without closing the connection) and the connection is given up.
constexpr std::chrono::milliseconds kAnswerGrace{2000};

// Counts the connections made in this process. A connection waiting out its backoff tries again at once
// when another one has connected since its last attempt: the server is back, and every connection finds it
// as soon as one has.
std::atomic<std::uint64_t> g_connectsMade{0};

// Opens a connection and gives it the session settings every statement here relies on. Dates as
// YYYY-MM-DD and no notices on stderr; the client encoding matches our UTF-8 texts. No JIT: every
// statement here is a short keyed read or write, and the planner's cost guess for a recursive or list
// query can pass the JIT threshold, whose compiling then costs tens of milliseconds a call. Generic plans:
// each statement is prepared once per connection and planned once, not again on every execution. Left to
// choose, the planner kept re-planning the list and range reads for good (a generic plan's guess for a
// `DTMOVIMENTO <= $n` range never beats the custom one's), which cost more than running them; every
// statement here reads by the leading columns of a key or index, which the generic plan uses as well as a
// custom one.
pg_conn* openConnection(const std::string& conninfo) {
    // The connection string is expanded in place of dbname, so its own connect_timeout, if any, wins.
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {kConnectTimeoutSeconds, conninfo.c_str(), nullptr};
    pg_conn* conn = PQconnectdbParams(keywords, values, 1);
    if (!conn)
        throw Error("PostgreSQL: sem memória para a conexão");
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq's message names host and port but never the password.
        std::string message = trimmed(PQerrorMessage(conn));
        PQfinish(conn);
        throw Error("não foi possível conectar ao PostgreSQL: " + message);
    }
    try {
        if (PQsetnonblocking(conn, 1) != 0)
            throw Error("PostgreSQL: " + trimmed(PQerrorMessage(conn)));
        check(conn, execText(conn, "SET DateStyle = 'ISO, YMD'; SET client_min_messages = warning; "
                                 "SET client_encoding = 'UTF8'; SET jit = off; "
                                 "SET plan_cache_mode = force_generic_plan",
                             std::nullopt));
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    return conn;
}

} // namespace

struct PostgresDatabase::Ahead {
    std::shared_ptr<PendingResult::State> state;
    std::string statement;
    TextParams params; // kept to run it again alone when an earlier read aborted the pipeline
};

PostgresDatabase::PostgresDatabase(const std::string& conninfo)
    : m_conninfo(conninfo), m_conn(openConnection(conninfo)) {}

PostgresDatabase::~PostgresDatabase() {
    m_cache.clear(); // statements go before their connection
    PQfinish(m_conn);
}

void PostgresDatabase::ensureConnected() {
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    if (m_inTransaction)
        throw ConnectionLostError("PostgreSQL: a conexão caiu durante a transação, que foi desfeita");
    if (m_conn)
        dropConnection();
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t made = g_connectsMade.load(std::memory_order_relaxed);
    if (now < m_nextAttempt && made == m_connectsSeen)
        throw ConnectionLostError(m_lastFailure);
    try {
        m_conn = openConnection(m_conninfo);
    } catch (const Error& e) {
        m_backoff = std::min(kMaxBackoff, m_backoff.count() == 0 ? kFirstBackoff : 2 * m_backoff);
        m_nextAttempt = now + m_backoff;
        m_connectsSeen = made;
        m_lastFailure = e.what();
        throw ConnectionLostError(m_lastFailure);
    }
    g_connectsMade.fetch_add(1, std::memory_order_relaxed);
    m_backoff = {};
    m_nextAttempt = {};
}

void PostgresDatabase::dropConnection() {
    // The statements prepared on it are stale from now on: none is deallocated, a kept one is prepared
    // again on the next connection, and the cache starts empty there.
    ++m_generation;
    m_cache.clear();
    for (Ahead& a : m_ahead)
        a.state->error = std::make_exception_ptr(ConnectionLostError("PostgreSQL: a conexão caiu"));
    m_ahead.clear();
    m_timeoutMs = -1;
    PQfinish(m_conn);
    m_conn = nullptr;
}

void PostgresDatabase::applyDeadline() {
    const auto deadline = this->deadline();
    if (!deadline)
        return;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        throw BusyError("PostgreSQL: o prazo da chamada passou antes do comando");
    // In a pipeline or a failed transaction no SET can be sent; the statements there run under the last one.
    if (PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF || PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return;
    if (m_timeoutMs >= 0 && std::chrono::abs(std::chrono::milliseconds(m_timeoutMs) - left) <= kTimeoutSlack)
        return;
    const std::string ms = std::to_string(left.count());
    check(m_conn, execText(m_conn, ("SET statement_timeout = " + ms + "; SET lock_timeout = " + ms).c_str(),
                           waitLimit()));
    m_timeoutMs = left.count();
    if (m_inTransaction)
        m_timeoutSetInTransaction = true; // undone by a rollback
}

std::optional<std::chrono::steady_clock::time_point> PostgresDatabase::waitLimit() const {
    const auto deadline = this->deadline();
    if (!deadline)
        return std::nullopt;
    return *deadline + kTimeoutSlack + kAnswerGrace;
}

void PostgresDatabase::prepareNamed(const std::string& name, const std::string& text, int parameters) {
    ensureConnected();
    settlePipeline();
    applyDeadline(); // preparing takes the locks of the tables named, and may wait for them
    check(m_conn, collect(m_conn, PQsendPrepare(m_conn, name.c_str(), text.c_str(), parameters, nullptr) == 1,
                          waitLimit()));
}

Statement& PostgresDatabase::cached(std::string_view sql) {
    ensureConnected();
    if (const auto found = m_cache.find(sql); found != m_cache.end())
        return *found->second;
    if (m_cache.size() >= kMaxCachedStatements)
        m_cache.clear();
    auto statement = prepare(sql);
    return *m_cache.emplace(std::string(sql), std::move(statement)).first->second;
}

std::int64_t PostgresDatabase::execute(std::string_view sql, const Params& params) {
    return cached(sql).run(params);
}

Result PostgresDatabase::query(std::string_view sql, const Params& params) {
    return cached(sql).query(params);
}

void PostgresDatabase::forEachRow(std::string_view sql, const Params& params, const RowCallback& onRow) {
    cached(sql).forEachRow(params, onRow);
}

PendingResult PostgresDatabase::queryAhead(std::string_view sql, const Params& params) {
    auto& statement = static_cast<PostgresStatement&>(cached(sql));
    applyDeadline();
    const bool piped = PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF;
    // Inside a transaction a failed read would abort the statements after it: there it runs at once.
    if (!piped && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return Database::queryAhead(sql, params);
    if (!piped && !PQenterPipelineMode(m_conn))
        throw Error("PostgreSQL: " + trimmed(PQerrorMessage(m_conn)));
    try {
        statement.send(params);
    } catch (const Error&) {
        settlePipeline();
        throw;
    }
    auto state = std::make_shared<PendingResult::State>();
    state->settle = [this] { settlePipeline(); };
    m_ahead.push_back({state, statement.name(), TextParams(params)});
    return PendingResult(std::move(state));
}

void PostgresDatabase::forEachRowOfEach(std::string_view sql, const std::vector<Params>& paramSets,
                                        const RowCallback& onRow) {
    if (paramSets.size() < 2)
        return Database::forEachRowOfEach(sql, paramSets, onRow);
    auto& statement = static_cast<PostgresStatement&>(cached(sql));
    applyDeadline();
    if (PQpipelineStatus(m_conn) == PQ_PIPELINE_OFF && !PQenterPipelineMode(m_conn))
        throw Error("PostgreSQL: " + trimmed(PQerrorMessage(m_conn)));
    try {
        for (const Params& params : paramSets)
            statement.send(params);
    } catch (const Error&) {
        settlePipeline();
        throw;
    }
    // The rows of each execution as its answer comes; after a failure (this statement's, or the exception
    // of onRow) the rest of the pipeline is only read out, and the failure thrown once it is.
    std::exception_ptr failure;
    int aborted = -1; // the first execution kept from running by a failed read sent ahead
    settlePipeline(static_cast<int>(paramSets.size()), [&](int i, pg_result* raw) {
        const PgResult r(raw);
        if (failure || aborted >= 0)
            return;
        if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_ABORTED) {
            aborted = i;
            return;
        }
        if (const std::string message = failureOf(m_conn, r.get()); !message.empty()) {
            failure = errorOf(m_conn, r.get(), message);
            return;
        }
        try {
            PostgresRow row(r.get());
            const int rows = PQntuples(r.get());
            for (int k = 0; k < rows; ++k) {
                row.moveTo(k);
                onRow(row);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    // A read sent ahead failed before these ran: they run now, one by one, as if sent alone.
    for (std::size_t i = aborted < 0 ? paramSets.size() : static_cast<std::size_t>(aborted); i < paramSets.size(); ++i)
        statement.forEachRow(paramSets[i], onRow);
}

pg_result* PostgresDatabase::runPrepared(const std::string& name, int count, const char* const* values) {
    applyDeadline();
    if (PQpipelineStatus(m_conn) == PQ_PIPELINE_OFF)
        return execPrepared(m_conn, name, count, values, waitLimit());
    if (!PQsendQueryPrepared(m_conn, name.c_str(), count, values, nullptr, nullptr, 0)) {
        settlePipeline();
        return execPrepared(m_conn, name, count, values, waitLimit());
    }
    pg_result* last = nullptr;
    settlePipeline(1, [&](int, pg_result* r) { last = r; });
    // A read sent ahead failed and took the rest of the pipeline with it: its PendingResult says why, and
    // this statement runs again on its own, as if nothing had been sent before it.
    if (last && PQresultStatus(last) == PGRES_PIPELINE_ABORTED) {
        PQclear(last);
        return execPrepared(m_conn, name, count, values, waitLimit());
    }
    return last;
}

void PostgresDatabase::settlePipeline(int own, const std::function<void(int, pg_result*)>& onOwn) {
    if (PQpipelineStatus(m_conn) == PQ_PIPELINE_OFF)
        return;
    // A row callback of forEachRowOfEach runs while the pipeline is read: it may not use the connection.
    if (m_settling)
        throw Error("PostgreSQL: a conexão foi usada enquanto as linhas de um comando eram lidas");
    m_settling = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_settling};
    std::vector<Ahead> ahead;
    ahead.swap(m_ahead);
    std::vector<Ahead*> aborted;
    const bool synced = PQpipelineSync(m_conn) == 1;
    const Until until = waitLimit();
    for (Ahead& a : ahead)
        if (!takeAnswer(m_conn, synced ? nextAnswer(m_conn, until) : PgResult(), *a.state))
            aborted.push_back(&a);
    for (int i = 0; i < own; ++i)
        onOwn(i, synced ? nextAnswer(m_conn, until).release() : nullptr);
    if (synced)
        readToSync(m_conn, until);
    PQexitPipelineMode(m_conn);
    // The reads that an earlier one's failure kept from running run now, one by one, as if sent alone.
    for (Ahead* a : aborted)
        runAlone(m_conn, a->statement, a->params, *a->state, until);
}

std::unique_ptr<Statement> PostgresDatabase::prepare(std::string_view sql) {
    auto rewritten = rewritePlaceholders(sql);
    std::string name = "evolcusto_s" + std::to_string(++m_statements);
    prepareNamed(name, rewritten.text, rewritten.parameters);
    return std::make_unique<PostgresStatement>(*this, std::move(name), std::move(rewritten.text),
                                               rewritten.parameters);
}

void PostgresDatabase::executeScript(std::string_view sql) {
    ensureConnected();
    settlePipeline();
    check(m_conn, execText(m_conn, std::string(sql).c_str(), waitLimit()));
}

void PostgresDatabase::begin() {
    executeScript("BEGIN");
    m_inTransaction = true;
    m_timeoutSetInTransaction = false;
}
// PostgreSQL answers COMMIT of a failed transaction with a successful ROLLBACK; say so instead.
void PostgresDatabase::commit() {
    if (m_inTransaction && PQstatus(m_conn) != CONNECTION_OK) {
        m_inTransaction = false;
        throw ConnectionLostError("PostgreSQL: a conexão caiu durante a transação, que foi desfeita");
    }
    settlePipeline();
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        rollback();
        throw Error("PostgreSQL: transação desfeita porque um comando falhou dentro dela");
    }
    // A COMMIT that fails leaves no transaction open either way: the server ended it, or the connection
    // went and took it along (then whether it was committed cannot be known, and the error says the
    // connection was lost).
    m_inTransaction = false;
    executeScript("COMMIT");
}
void PostgresDatabase::rollback() {
    const bool wasIn = m_inTransaction;
    m_inTransaction = false;
    if (m_timeoutSetInTransaction)
        m_timeoutMs = -1; // the rollback undid it
    m_timeoutSetInTransaction = false;
    // A broken connection has no transaction left to undo: the server ended it with the connection.
    if (wasIn && PQstatus(m_conn) != CONNECTION_OK)
        return;
    executeScript("ROLLBACK");
}

std::string PostgresDatabase::passwordSecret(const std::string& role, const std::string& password) {
    char* secret = PQencryptPasswordConn(m_conn, password.c_str(), role.c_str(), "scram-sha-256");
    if (!secret)
        throw Error(std::string("PostgreSQL: não foi possível cifrar a senha: ") + PQerrorMessage(m_conn));
    std::string out(secret);
    PQfreemem(secret);
    return out;
}

} // namespace evolcusto::db

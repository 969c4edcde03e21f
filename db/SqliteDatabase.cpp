#include "db/SqliteDatabase.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace evolcusto::db {

namespace {

constexpr int kBusyTimeoutMs = 15000;
// execute() and query() keep their statements prepared; the texts come from the code, so a handful of
// them at most, but a caller that builds texts must not make the cache grow without bound.
constexpr std::size_t kMaxCachedStatements = 128;

// SQLite keeps memory statistics by default, and every allocation then takes one process-wide mutex: the
// server's workers, each on its own connection, would queue on it. Nothing here reads the statistics.
// It must be set before SQLite initialises; if someone else initialised it first, the call is refused
// and the default stays, which is only slower.
void configureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw Error(what + ": " + (db ? sqlite3_errmsg(db) : "sem memória"));
}

const char* kindName(int type) {
    switch (type) {
    case SQLITE_NULL:
        return "nulo";
    case SQLITE_INTEGER:
        return "inteiro";
    case SQLITE_FLOAT:
        return "real";
    default:
        return "texto";
    }
}

// The current row of a stepping statement, read through SQLite's own column accessors.
class SqliteRow final : public RowView {
public:
    explicit SqliteRow(sqlite3_stmt* stmt) : m_stmt(stmt), m_columns(sqlite3_column_count(stmt)) {}

    int size() const override { return m_columns; }
    bool isNull(int column) const override { return type(column) == SQLITE_NULL; }

    std::string_view text(int column) const override {
        const int t = type(column);
        if (t != SQLITE_TEXT && t != SQLITE_BLOB)
            detail::wrongCellKind("texto", kindName(t));
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return {p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))};
    }

    double number(int column) const override {
        const int t = type(column);
        if (t == SQLITE_FLOAT)
            return sqlite3_column_double(m_stmt, column);
        if (t == SQLITE_INTEGER)
            return static_cast<double>(sqlite3_column_int64(m_stmt, column));
        detail::wrongCellKind("número", kindName(t));
    }

    std::int64_t integer(int column) const override {
        const int t = type(column);
        if (t != SQLITE_INTEGER)
            detail::wrongCellKind("inteiro", kindName(t));
        return sqlite3_column_int64(m_stmt, column);
    }

private:
    int type(int column) const {
        if (column < 0 || column >= m_columns)
            throw Error("coluna " + std::to_string(column) + " inexistente no resultado");
        return sqlite3_column_type(m_stmt, column);
    }

    sqlite3_stmt* m_stmt;
    int m_columns;
};

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql, bool* failedInTransaction)
        : m_db(db), m_failedInTransaction(failedInTransaction) {
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt,
                               &tail) != SQLITE_OK)
            fail(db, "SQLite");
        if (!m_stmt)
            throw Error("SQLite: comando vazio");
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    std::int64_t run(const Params& params) override {
        bind(params);
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        }
        finish(rc);
        return sqlite3_changes64(m_db);
    }

    Result query(const Params& params) override {
        bind(params);
        Result result;
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i)
            result.columns.emplace_back(sqlite3_column_name(m_stmt, i));
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            Row row;
            row.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                row.push_back(columnValue(i));
            result.rows.push_back(std::move(row));
        }
        finish(rc);
        return result;
    }

    void forEachRow(const Params& params, const RowCallback& onRow) override {
        bind(params);
        // A callback that throws leaves the statement reset, ready for its next use.
        struct ResetOnExit {
            sqlite3_stmt* stmt;
            ~ResetOnExit() { sqlite3_reset(stmt); }
        } reset{m_stmt};
        const SqliteRow row(m_stmt);
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
            onRow(row);
        finish(rc);
    }

private:
    void bind(const Params& params) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        const int expected = sqlite3_bind_parameter_count(m_stmt);
        if (static_cast<int>(params.size()) != expected)
            throw Error("SQLite: o comando espera " + std::to_string(expected) + " parâmetros, recebeu " +
                        std::to_string(params.size()));
        for (int i = 0; i < expected; ++i) {
            const Value& v = params[static_cast<std::size_t>(i)];
            int rc = SQLITE_OK;
            switch (v.index()) {
            case 0:
                rc = sqlite3_bind_null(m_stmt, i + 1);
                break;
            case 1: {
                const auto& s = std::get<std::string>(v);
                rc = sqlite3_bind_text64(m_stmt, i + 1, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            case 2:
                rc = sqlite3_bind_double(m_stmt, i + 1, std::get<double>(v));
                break;
            default:
                rc = sqlite3_bind_int64(m_stmt, i + 1, std::get<std::int64_t>(v));
                break;
            }
            if (rc != SQLITE_OK)
                fail(m_db, "SQLite");
        }
    }

    void finish(int rc) {
        if (rc != SQLITE_DONE) {
            std::string message = sqlite3_errmsg(m_db);
            sqlite3_reset(m_stmt);
            if (!sqlite3_get_autocommit(m_db))
                *m_failedInTransaction = true;
            if ((rc & 0xff) == SQLITE_BUSY)
                throw BusyError("SQLite: " + message);
            throw Error("SQLite: " + message);
        }
        sqlite3_reset(m_stmt);
    }

    Value columnValue(int i) {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL:
            return std::monostate{};
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(m_stmt, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, i);
        default: {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i)));
        }
        }
    }

    sqlite3* m_db;
    bool* m_failedInTransaction;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

// The write-ahead log's bound. SQLite's own checkpoint after a commit (PASSIVE, from 1000 pages) copies
// back only what no open read transaction still needs and never waits, so under readers that always
// overlap it never reaches the log's end: the log never starts over and grows with every write (gigabytes
// under a long load). Past kRestartPages a commit also runs a RESTART checkpoint, which holds writers off
// and waits a little for the readers of older states; once the log is all copied back, new readers read
// the database file, and the next write starts the log over, journal_size_limit cutting the file back.
// The RESTART runs on a connection of its own, so that its short wait is not the busy timeout of the
// connection's statements. One that could not finish in its wait is tried again after the log has grown by
// kRetryPages: under load the readers it waited for are soon gone.
struct SqliteDatabase::WalBound {
    static constexpr int kPassivePages = 1000, kRestartPages = 4096, kRetryPages = 256;
    static constexpr int kRestartWaitMs = 250;
    static constexpr const char* kSizeLimit = "PRAGMA journal_size_limit = 16777216"; // 4096 pages of 4 KiB

    std::string path;
    sqlite3* checkpointer = nullptr; // opened at the first RESTART
    int restartAt = kRestartPages;

    ~WalBound() { sqlite3_close_v2(checkpointer); }

    bool restart() {
        if (!checkpointer) {
            if (sqlite3_open_v2(path.c_str(), &checkpointer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK)
                return false; // tried again at a later commit
            sqlite3_busy_timeout(checkpointer, kRestartWaitMs);
            // A connection opens the log only once it has read the database; until then it has none to
            // checkpoint.
            if (sqlite3_exec(checkpointer, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
                SQLITE_OK) {
                sqlite3_close_v2(checkpointer);
                checkpointer = nullptr;
                return false;
            }
        }
        return sqlite3_wal_checkpoint_v2(checkpointer, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) ==
               SQLITE_OK;
    }

    // sqlite3_wal_hook: `pages` is the log's length after a commit. The commit stands whatever this does.
    static int afterCommit(void* self, sqlite3* db, const char* schema, int pages) {
        auto& bound = *static_cast<WalBound*>(self);
        if (pages >= kPassivePages)
            sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (pages < kRestartPages)
            bound.restartAt = kRestartPages; // the log started over
        else if (pages >= bound.restartAt)
            bound.restartAt = bound.restart() ? kRestartPages : pages + kRetryPages;
        return SQLITE_OK;
    }
};

SqliteDatabase::SqliteDatabase(const std::string& path, bool create) : m_path(path) {
    if (!create && !std::filesystem::exists(path))
        throw Error("banco de dados não encontrado: " + path);
    if (create) {
        // Made here, owner-only, rather than by SQLite with the umask's 0644; its -wal and -shm files
        // take the same mode from it. An existing file keeps its mode.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        else if (errno != EEXIST)
            throw Error("não foi possível criar o banco de dados " + path + ": " + std::strerror(errno));
    }
    configureSqliteOnce();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "sem memória";
        sqlite3_close(m_db);
        throw Error("não foi possível abrir o banco de dados " + path + ": " + message);
    }
    // The file just opened, which every later statement checks is still the one at the path.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        m_device = static_cast<unsigned long long>(st.st_dev);
        m_inode = static_cast<unsigned long long>(st.st_ino);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    try {
        // Reading the schema makes a file that is not a database fail here rather than at first use.
        executeScript("PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_master;");
        query("PRAGMA journal_mode = WAL", {});
        executeScript("PRAGMA synchronous = NORMAL;");
        query(WalBound::kSizeLimit, {});
        m_wal = std::make_unique<WalBound>();
        m_wal->path = path;
        sqlite3_wal_hook(m_db, &WalBound::afterCommit, m_wal.get());
    } catch (const Error& e) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Error("não foi possível abrir o banco de dados " + path + ": " + e.what());
    }
}

// A connection keeps reading the file it opened even after that file was deleted or replaced at its path:
// it would serve old data (and refuse logins the new file knows) as if nothing happened.
struct stat SqliteDatabase::checkSameFile() const {
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0)
        throw UnavailableError("Banco de dados indisponível: o arquivo do banco foi apagado enquanto o "
                               "servidor o usava. Nada foi gravado; avise o suporte.");
    if (static_cast<unsigned long long>(st.st_dev) != m_device ||
        static_cast<unsigned long long>(st.st_ino) != m_inode)
        throw UnavailableError("Banco de dados indisponível: o arquivo do banco foi substituído por outro "
                               "enquanto o servidor o usava. Nada foi gravado; reinicie o servidor.");
    return st;
}

void SqliteDatabase::checkSameFileOutsideTransaction() const {
    if (sqlite3_get_autocommit(m_db))
        checkSameFile();
}

void SqliteDatabase::checkWritable() {
    const struct stat st = checkSameFile();
    // Mode bits as well as access(): a superuser may write anywhere, but a file someone made read-only
    // is meant to be left alone.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(m_path.c_str(), W_OK) != 0 ||
        sqlite3_db_readonly(m_db, "main") == 1)
        throw UnavailableError("Banco de dados indisponível: o arquivo do banco está somente leitura. "
                               "Nada foi gravado; avise o suporte.");
}

SqliteDatabase::~SqliteDatabase() {
    m_statements.clear(); // statements go before their connection
    for (sqlite3_stmt* control : m_control)
        sqlite3_finalize(control);
    sqlite3_close_v2(m_db);
}

// Found by the text's view: a call that finds its statement allocates nothing.
Statement& SqliteDatabase::cached(std::string_view sql) {
    if (const auto found = m_statements.find(sql); found != m_statements.end())
        return *found->second;
    if (m_statements.size() >= kMaxCachedStatements)
        m_statements.clear();
    auto statement = std::make_unique<SqliteStatement>(m_db, sql, &m_failedInTransaction);
    return *m_statements.emplace(std::string(sql), std::move(statement)).first->second;
}

// BEGIN, COMMIT and ROLLBACK come with every call that reads or writes: kept prepared, rather than parsed
// and compiled again by sqlite3_exec each time. Failures read as executeScript()'s.
void SqliteDatabase::control(Control which) {
    static constexpr std::array<std::string_view, kControls> kTexts = {"BEGIN DEFERRED", "BEGIN IMMEDIATE",
                                                                       "COMMIT", "ROLLBACK"};
    sqlite3_stmt*& stmt = m_control[static_cast<std::size_t>(which)];
    const std::string_view sql = kTexts[static_cast<std::size_t>(which)];
    if (!stmt && sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr) != SQLITE_OK)
        fail(m_db, "SQLite");
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        std::string message = sqlite3_errmsg(m_db);
        sqlite3_reset(stmt);
        if ((rc & 0xff) == SQLITE_BUSY)
            throw BusyError("SQLite: " + message);
        throw Error("SQLite: " + message);
    }
    sqlite3_reset(stmt);
}

// A statement outside a transaction checks the file first; inside one, begin() or beginReads() did.
std::int64_t SqliteDatabase::execute(std::string_view sql, const Params& params) {
    checkSameFileOutsideTransaction();
    return cached(sql).run(params);
}

Result SqliteDatabase::query(std::string_view sql, const Params& params) {
    checkSameFileOutsideTransaction();
    return cached(sql).query(params);
}

void SqliteDatabase::forEachRow(std::string_view sql, const Params& params, const RowCallback& onRow) {
    checkSameFileOutsideTransaction();
    cached(sql).forEachRow(params, onRow);
}

std::unique_ptr<Statement> SqliteDatabase::prepare(std::string_view sql) {
    return std::make_unique<SqliteStatement>(m_db, sql, &m_failedInTransaction);
}

void SqliteDatabase::executeScript(std::string_view sql) {
    char* message = nullptr;
    if (const int rc = sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, &message); rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        if ((rc & 0xff) == SQLITE_BUSY)
            throw BusyError("SQLite: " + text);
        throw Error("SQLite: " + text);
    }
}

// IMMEDIATE takes the write lock up front, so two writers wait on the busy timeout instead of one of them
// failing with a deadlock when it upgrades a read transaction. Under a deadline the wait for the lock
// lasts until the deadline at most; readers never wait for a writer in the WAL journal, so their busy
// timeout (which only a checkpoint's or a recovery's brief locks can make them use) stays the default.
void SqliteDatabase::begin() {
    checkWritable();
    int waitMs = kBusyTimeoutMs;
    if (const auto deadline = this->deadline()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw BusyError("SQLite: o prazo da chamada passou antes da transação");
        waitMs = static_cast<int>(std::min<long long>(left.count(), kBusyTimeoutMs));
    }
    sqlite3_busy_timeout(m_db, waitMs);
    try {
        control(Control::BeginImmediate);
    } catch (const Error&) {
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        throw;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    m_failedInTransaction = false;
}

// Like PostgreSQL, a transaction in which a statement failed is all or nothing: committing the rest would
// store half of what the caller meant.
void SqliteDatabase::commit() {
    if (m_failedInTransaction) {
        rollback();
        throw Error("SQLite: transação desfeita porque um comando falhou dentro dela");
    }
    control(Control::Commit);
}

// DEFERRED takes no lock until the first statement reads; that read transaction then lasts to endReads().
void SqliteDatabase::beginReads() {
    checkSameFile();
    control(Control::BeginDeferred);
}

void SqliteDatabase::endReads() {
    if (!sqlite3_get_autocommit(m_db))
        rollback();
}

void SqliteDatabase::rollback() {
    m_failedInTransaction = false;
    control(Control::Rollback);
}

} // namespace evolcusto::db

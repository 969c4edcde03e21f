#pragma once
// The shared database as the server and the tools see it: one interface over SQLite and PostgreSQL.
//
// A caller may rely on:
// - SQL text with `?` placeholders on both backends (PostgreSQL gets them rewritten to $1, $2, ...);
// - values coming back typed the same way from both: text as std::string, REAL/NUMERIC as double,
//   integers as std::int64_t, dates as "YYYY-MM-DD" strings, NULL as std::monostate
//   (one difference remains: SUM over an INTEGER column is an integer on SQLite but NUMERIC, so a double,
//   on PostgreSQL; asDouble() reads both);
// - column names as the backend reports them (PostgreSQL folds unquoted names to lower case), so look
//   columns up with Result::column(), which ignores case;
// - every failure thrown as evolcusto::db::Error carrying the backend's message; a lost connection, a
//   deadline passed and a deadlock are told apart (ConnectionLostError, BusyError, ConflictError).
// A Database object is one connection: use it from one thread at a time (give each worker its own).
// A Statement belongs to its connection and must not outlive it. On SQLite, begin() takes the write lock
// at once (BEGIN IMMEDIATE), so concurrent writers queue on the busy timeout instead of failing midway;
// keep transactions short.

#include "db/DatabaseLocation.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace evolcusto::db {

/// null, text, real, integer
using Value = std::variant<std::monostate, std::string, double, std::int64_t>;
using Params = std::vector<Value>;
using Row = std::vector<Value>;

enum class Dialect { SQLite, PostgreSQL };

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The database cannot take writes any more: its SQLite file was deleted, replaced by another file or made
/// read-only while in use. The message is meant for the user (Portuguese) and names what happened.
class UnavailableError : public Error {
public:
    using Error::Error;
};

/// The database refused a statement for want of a right (PostgreSQL's insufficient_privilege, 42501): the
/// role logged in may not read or write that table. The message is meant for the user (Portuguese) and names
/// the role and the table.
class PermissionError : public Error {
public:
    using Error::Error;
};

/// The connection to the database server is gone and could not be made again yet: PostgreSQL stopped,
/// restarting or refusing connections, or this connection's backend ended. The message is the backend's,
/// for the log; what the user is told is the caller's. A connection that found it broken opens a new one
/// on its next use outside a transaction, at once the first time and then no more often than a short
/// backoff allows (failing at once meanwhile); inside a transaction every statement up to the rollback
/// fails this way, since the transaction went with the connection.
class ConnectionLostError : public Error {
public:
    using Error::Error;
};

/// The call's deadline (Database::setDeadline) passed while a statement waited for a lock held elsewhere
/// or ran: PostgreSQL's lock_timeout or statement_timeout, SQLite's busy timeout on a write. Nothing of the
/// statement was done. The message is the backend's.
class BusyError : public Error {
public:
    using Error::Error;
};

/// The database ended a transaction to break a deadlock or a serialization conflict with another one
/// (PostgreSQL's 40P01 and 40001): nothing of it was done, and running it again may succeed.
class ConflictError : public Error {
public:
    using Error::Error;
};

/// Rows of a query, fully read.
struct Result {
    std::vector<std::string> columns;
    std::vector<Row> rows;

    /// Index of the column named `name`, ignoring case; throws Error when there is none.
    std::size_t column(std::string_view name) const;
    bool empty() const { return rows.empty(); }
};

/// One row of a result, read in place from the backend's own buffers (SQLite's column accessors,
/// libpq's cell texts) instead of a Value per cell: for hot reads with many rows. Valid only inside the
/// callback that receives it. The accessors type cells as query() does, and like asText(), asDouble() and
/// asInt() throw Error on a cell of another kind: text() takes text cells (dates included), number() REAL,
/// NUMERIC and integer cells, integer() integer cells; none takes NULL (ask isNull() first, or use the *Or
/// forms). number() gives the same double as query() on both backends.
class RowView {
public:
    RowView() = default;
    RowView(const RowView&) = delete;
    RowView& operator=(const RowView&) = delete;

    virtual int size() const = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::string_view text(int column) const = 0;
    virtual double number(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;

    std::string_view textOr(int column, std::string_view fallback) const {
        return isNull(column) ? fallback : text(column);
    }
    double numberOr(int column, double fallback) const { return isNull(column) ? fallback : number(column); }

protected:
    ~RowView() = default;
};

/// Hears each row of a forEachRow() in turn; an exception it throws stops the read and propagates.
using RowCallback = std::function<void(const RowView&)>;

/// A prepared statement, reusable with new parameters (bulk inserts in a loop).
class Statement {
public:
    virtual ~Statement() = default;
    /// Runs the statement; returns the number of rows changed (0 for a SELECT).
    virtual std::int64_t run(const Params& params) = 0;
    /// Runs the statement and reads every row.
    virtual Result query(const Params& params) = 0;
    /// Runs the statement and hands each row to `onRow` as it is read (see RowView).
    virtual void forEachRow(const Params& params, const RowCallback& onRow) = 0;
};

/// The rows of a query sent ahead of the statements that follow it (Database::queryAhead). Valid while its
/// connection is; use it from that connection's thread.
class PendingResult {
public:
    PendingResult() = default;
    /// The query's rows, read first if they have not come yet; throws the query's Error.
    Result get();

    struct State {
        std::optional<Result> rows;
        std::exception_ptr error;
        std::function<void()> settle; // reads the pending answers of the connection (the rows among them)
    };
    explicit PendingResult(std::shared_ptr<State> state) : m_state(std::move(state)) {}

private:
    std::shared_ptr<State> m_state;
};

class Database {
public:
    virtual ~Database() = default;

    /// Opens an existing database. `location` is an SQLite file path or a PostgreSQL connection string,
    /// told apart by databaseKind() (db/DatabaseLocation.h). A missing SQLite file is an error: opening
    /// never creates an empty database.
    static std::unique_ptr<Database> open(const std::string& location);
    /// Like open(), but makes a new SQLite file when none exists. A PostgreSQL database must already
    /// exist (databases are made by their administrator); this only connects to it.
    static std::unique_ptr<Database> create(const std::string& location);

    virtual Dialect dialect() const = 0;

    /// Runs one statement; returns the number of rows changed.
    virtual std::int64_t execute(std::string_view sql, const Params& params = {}) = 0;
    /// Runs one statement and reads every row.
    virtual Result query(std::string_view sql, const Params& params = {}) = 0;
    /// Runs one statement and hands each row to `onRow` (see RowView); prepared and kept like query().
    virtual void forEachRow(std::string_view sql, const Params& params, const RowCallback& onRow) = 0;
    /// Runs one statement once per parameter set and hands every row to `onRow`, those of the first set
    /// first. On PostgreSQL the executions travel in one pipeline, so the server runs the next while the
    /// rows of the one before are read: a read split this way costs the longer of the server's and the
    /// client's share instead of their sum. Each execution sees the database as it is when it runs.
    virtual void forEachRowOfEach(std::string_view sql, const std::vector<Params>& paramSets,
                                  const RowCallback& onRow);
    virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
    /// A read whose rows are wanted later, sent so that it costs no round trip of its own: on PostgreSQL it
    /// goes out at once and its answer comes back with the connection's next statement (libpq's pipeline
    /// mode; until that statement's answer, the two share one implicit transaction, so one snapshot). On
    /// SQLite it runs at once. Its failure is thrown by PendingResult::get(), never by the statements that
    /// follow, which run as if it had not been sent. Only for reads.
    virtual PendingResult queryAhead(std::string_view sql, const Params& params = {});
    /// Runs several statements separated by semicolons, without parameters (schema scripts).
    virtual void executeScript(std::string_view sql) = 0;

    /// Throws UnavailableError when writes could not reach the database the connection was opened on
    /// (SQLite: the file is gone, replaced, or read-only). begin() checks it too.
    virtual void checkWritable() {}

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    /// The statements of a request that only reads, between beginReads() and endReads(). On SQLite they
    /// share one read transaction: one state of the database for all of them, and the shared lock taken
    /// and dropped once instead of once per statement. On PostgreSQL each statement keeps its own
    /// autocommit snapshot, since BEGIN and COMMIT would cost two more round trips. Not nestable; nothing
    /// may write in between (SQLite undoes it at endReads()). Use ReadTransaction.
    virtual void beginReads() {}
    virtual void endReads() {}

    using Deadline = std::chrono::steady_clock::time_point;
    /// The moment by which the statements from now on must be done, or none. Past it a statement fails
    /// with BusyError instead of waiting: on PostgreSQL every statement runs under a statement_timeout and
    /// a lock_timeout of what is left (set again only when what is left differs from the setting by more
    /// than a second, so a short call costs no round trip for it); on SQLite a write transaction waits for
    /// the write lock until the deadline at most (reads never wait for writers there). Use CallDeadline.
    void setDeadline(std::optional<Deadline> deadline) { m_deadline = deadline; }
    std::optional<Deadline> deadline() const { return m_deadline; }

    /// Whether this database has a table of that name (any case). The answer is kept for the connection's
    /// life: a table made meanwhile by another process is seen by the next connection.
    bool hasTable(const std::string& name);

private:
    std::vector<std::pair<std::string, bool>> m_tables; // names asked about, upper case, and the answers
    std::optional<Deadline> m_deadline;
};

/// Sets a deadline on construction and takes it away on destruction.
class CallDeadline {
public:
    CallDeadline(Database& db, Database::Deadline deadline) : m_db(db) { m_db.setDeadline(deadline); }
    ~CallDeadline() { m_db.setDeadline(std::nullopt); }
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

private:
    Database& m_db;
};

/// Begins on construction; rolls back on destruction unless commit() was called. Not nestable.
/// A transaction in which any statement failed cannot be committed, on either backend: commit() rolls it
/// back and throws Error (PostgreSQL refuses further statements in it anyway).
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

/// beginReads() on construction, endReads() on destruction.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db) : m_db(db) { m_db.beginReads(); }
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database& m_db;
};

// Reading values. Each throws Error on a value of another kind; the *Or forms answer `fallback` on NULL.
bool isNull(const Value& v);
const std::string& asText(const Value& v);
/// A double from a REAL/NUMERIC or an integer value.
double asDouble(const Value& v);
std::int64_t asInt(const Value& v);
std::string textOr(const Value& v, const std::string& fallback);
/// A number (asDouble), or `fallback` when the cell is null.
double numberOr(const Value& v, double fallback);
/// Human-readable form of any value, for messages ("NULL" for null).
std::string toString(const Value& v);

namespace detail {
/// The Error of a cell read as the wrong kind; kinds named as in the messages ("texto", "real", ...).
[[noreturn]] void wrongCellKind(const char* wanted, const char* got);
} // namespace detail

} // namespace evolcusto::db

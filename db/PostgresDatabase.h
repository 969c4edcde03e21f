#pragma once
// The PostgreSQL backend over libpq. Parameters travel as text with their type left for the server to
// infer from the statement, so a "YYYY-MM-DD" string binds to a DATE column and a number to NUMERIC.

#include "db/Database.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace evolcusto::db {

class PostgresDatabase final : public Database {
public:
    explicit PostgresDatabase(const std::string& conninfo);
    ~PostgresDatabase() override;

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    std::int64_t execute(std::string_view sql, const Params& params) override;
    Result query(std::string_view sql, const Params& params) override;
    void forEachRow(std::string_view sql, const Params& params, const RowCallback& onRow) override;
    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    PendingResult queryAhead(std::string_view sql, const Params& params) override;
    void forEachRowOfEach(std::string_view sql, const std::vector<Params>& paramSets,
                          const RowCallback& onRow) override;
    void executeScript(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;

    /// Runs this connection's prepared statement `name` with text parameters: at once, or, when reads were
    /// sent ahead, after them in the same pipeline, whose answers it then reads. The caller owns the answer
    /// (PQclear); null when libpq had none to give (PQerrorMessage says why).
    pg_result* runPrepared(const std::string& name, int count, const char* const* values);

    /// The SCRAM-SHA-256 secret of `password` for `role`, made here (libpq), so that CREATE/ALTER ROLE can
    /// carry it instead of the clear password, which then never reaches the server's statement log.
    std::string passwordSecret(const std::string& role, const std::string& password);

    /// The connection in use now; another one once a broken one has been replaced.
    pg_conn* connection() const { return m_conn; }
    /// Counts the connections replaced: a statement prepared under another count must be prepared again.
    int generation() const { return m_generation; }
    /// Prepares `text` ($n placeholders) as statement `name` on the connection in use now.
    void prepareNamed(const std::string& name, const std::string& text, int parameters);

    /// Replaces a connection found broken (outside a transaction; inside one it throws
    /// ConnectionLostError, since the transaction is gone), subject to the backoff after a failed attempt.
    /// Every use of the connection calls it first.
    void ensureConnected();

private:
    /// Lets go of the connection: its prepared statements, its pending reads (they fail), its settings.
    void dropConnection();
    /// Fails with BusyError once the deadline has passed; sets the statement and lock timeouts to what is
    /// left of it when they are more than a little off.
    void applyDeadline();
    /// How long an answer is waited for: a little past the call's deadline; none without one.
    std::optional<std::chrono::steady_clock::time_point> waitLimit() const;

    /// Ends the pipeline: marks its sync point, reads the answers of the reads sent ahead into their
    /// PendingResults, hands the answers of the `own` statements sent after them to `onOwn` in turn
    /// (its to free; null when libpq had none), and leaves pipeline mode. Every use of the connection
    /// calls it first, or sends its own statements into the pipeline and then calls it.
    void settlePipeline(int own = 0, const std::function<void(int, pg_result*)>& onOwn = {});

    /// query() and execute() prepare each statement text once per connection and keep it (a bounded
    /// cache, emptied when full), so a repeated call is one round trip without parsing or planning again.
    Statement& cached(std::string_view sql);

    std::string m_conninfo;
    pg_conn* m_conn = nullptr;
    int m_generation = 0;
    bool m_inTransaction = false; // between begin() and commit() or rollback()
    std::chrono::steady_clock::time_point m_nextAttempt{}; // no attempt to connect again before it
    std::chrono::milliseconds m_backoff{0};
    std::uint64_t m_connectsSeen = 0; // the process's count of connections made at the last failed attempt
    std::string m_lastFailure; // why the last attempt to connect again failed
    long long m_timeoutMs = -1;  // the statement and lock timeouts set on the connection; -1 unknown
    bool m_timeoutSetInTransaction = false;
    int m_statements = 0; // names the prepared statements of this connection
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> m_cache;
    struct Ahead; // a read sent in pipeline mode, its answer not read yet
    std::vector<Ahead> m_ahead;
    bool m_settling = false; // settlePipeline() is reading answers
};

} // namespace evolcusto::db

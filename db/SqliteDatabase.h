#pragma once
// The SQLite backend: one connection to one file, with foreign keys on, the WAL journal (the server's
// workers write while the client reads) and a busy timeout instead of immediate "database is locked".
// A file it creates is readable by its owner only (0600): it holds password hashes. Before each write
// transaction it checks that the file it opened is still there, still the one at its path and writable,
// so that writes never go, reported as success, into a deleted or replaced file; before each read
// transaction and each statement outside a transaction it checks that the file is still the one at its
// path, so that reads never serve a deleted or replaced file either. Its commits keep the
// write-ahead log bounded even under readers that never leave a gap (SqliteDatabase.cpp).

#include "db/Database.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;
struct stat;

namespace evolcusto::db {

class SqliteDatabase final : public Database {
public:
    /// `create` false refuses a path where no file exists.
    SqliteDatabase(const std::string& path, bool create);
    ~SqliteDatabase() override;

    Dialect dialect() const override { return Dialect::SQLite; }
    std::int64_t execute(std::string_view sql, const Params& params) override;
    Result query(std::string_view sql, const Params& params) override;
    void forEachRow(std::string_view sql, const Params& params, const RowCallback& onRow) override;
    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    void executeScript(std::string_view sql) override;
    void checkWritable() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void beginReads() override;
    void endReads() override;

private:
    /// The prepared statement for `sql` on this connection, made on first use.
    Statement& cached(std::string_view sql);
    enum class Control { BeginDeferred, BeginImmediate, Commit, Rollback };
    static constexpr std::size_t kControls = 4;
    /// Runs one of the transaction's own statements, kept prepared.
    void control(Control which);
    /// Throws UnavailableError when the file at the path is gone or another one; returns its status.
    struct stat checkSameFile() const;
    void checkSameFileOutsideTransaction() const;

    std::string m_path;
    unsigned long long m_device = 0, m_inode = 0; // the file opened: a different one at m_path is not ours
    sqlite3* m_db = nullptr;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>> m_statements;
    std::array<sqlite3_stmt*, kControls> m_control{};
    bool m_failedInTransaction = false; // a statement failed since begin()
    struct WalBound;                    // keeps the write-ahead log bounded (SqliteDatabase.cpp)
    std::unique_ptr<WalBound> m_wal;
};

} // namespace evolcusto::db

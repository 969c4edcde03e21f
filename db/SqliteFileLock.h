#pragma once
// Who has an SQLite database file open as a server: every evolcusto-server holds a shared flock(2) on its
// SQLite file for as long as it runs, and `evolcusto-db create --replace` takes it exclusively (without
// waiting) for as long as it replaces the file, so it refuses while a server runs and a server does not
// start while the file is being replaced. flock locks are apart from SQLite's own POSIX locks (fcntl), so
// they neither block nor are released by SQLite's connections; they go with the process that holds them.

#include <string>

namespace evolcusto::db {

class SqliteFileLock {
public:
    enum class Mode { Shared, Exclusive };

    /// Locks `path` in `mode` without waiting; `acquired()` false when a holder of the other kind (or, for
    /// Exclusive, any other holder) has it. Throws Error when the file cannot be opened.
    SqliteFileLock(const std::string& path, Mode mode);
    ~SqliteFileLock();
    SqliteFileLock(const SqliteFileLock&) = delete;
    SqliteFileLock& operator=(const SqliteFileLock&) = delete;

    bool acquired() const { return m_acquired; }
    /// Whether the file at the path is still the one locked (not deleted, not replaced by another).
    bool stillAtPath() const;

private:
    std::string m_path;
    int m_fd = -1;
    bool m_acquired = false;
};

} // namespace evolcusto::db

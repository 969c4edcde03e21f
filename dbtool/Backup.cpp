/*
 * Copies an SQLite file page by page into a .part file, checks that copy and renames it over the
 * target. The order matters: the part is created owner-only, filled under one read transaction on
 * the source, closed, reopened for the check and only then renamed. Connections close themselves
 * when they leave scope, and a failure at any step removes the part files and passes the exception
 * on.
 */
#include "dbtool/Backup.h"

#include "dbtool/Progress.h"

#include "db/Database.h"
#include "db/DatabaseLocation.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace evolcusto::dbtool {

namespace {

namespace fs = std::filesystem;
using db::Error;
using db::isPostgresLocation;

// Pages per step: small enough for a smooth bar, large enough not to spend the time in calls.
constexpr int kPagesPerStep = 256;
constexpr int kBusyTimeoutMs = 10000;

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// Callers pass no SQLITE_OPEN_CREATE, so the file must already exist. The role goes into the error
// text, to tell source from copy.
Connection openSqlite(const std::string& path, int flags, const char* role) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Owned before rc is looked at: a failed open usually still gives a handle, which holds the
    // message and must be closed.
    Connection db(raw);
    if (rc != SQLITE_OK)
        throw Error(std::string("não foi possível abrir ") + role + " " + path + ": " +
                    (raw ? sqlite3_errmsg(raw) : "sem memória"));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

void exec(sqlite3* db, const char* sql, const std::string& what) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it.
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw Error(what + ": " + text);
    }
}

// The copy must read as a whole database before it replaces anything.
void checkCopy(const std::string& path) {
    Connection db = openSqlite(path, SQLITE_OPEN_READONLY, "a cópia");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK)
        throw Error(std::string("a cópia não pôde ser conferida: ") + sqlite3_errmsg(db.get()));
    // quick_check gives the single row "ok" or rows naming problems. The first row is copied out
    // before finalize frees its text; if the step yields no row, verdict stays empty and the copy
    // is refused.
    std::string verdict;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (verdict != "ok")
        throw Error("a cópia não passou na conferência do SQLite: " + verdict);
}

// The copy holds the password hashes: it is made owner-only (0600) before SQLite opens it, rather than
// by SQLite with the umask's 0644; SQLite gives its journal the same mode, and the rename keeps it.
void createOwnerOnly(const std::string& path) {
    // O_EXCL refuses a file that is already there, whose mode could be wider than 0600.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error("não foi possível criar a cópia " + path + ": " + std::strerror(errno));
    ::close(fd);
}

// Errors go into ec and are dropped, so that cleaning up in the catch block never hides the
// failure being reported.
void removePart(const std::string& part) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(part + suffix, ec);
}

} // namespace

void backupSqlite(const std::string& source, const std::string& target) {
    if (isPostgresLocation(source))
        throw Error("backup copia bancos SQLite; para PostgreSQL use pg_dump");
    if (!fs::is_regular_file(source))
        throw Error("banco de dados não encontrado: " + source);
    // equivalent() compares the files themselves, so a link or another spelling of the source path
    // is caught too.
    if (fs::exists(target) && fs::equivalent(source, target))
        throw Error("a cópia não pode ser o próprio banco: " + target);
    if (fs::is_directory(target))
        throw Error("o destino é uma pasta: informe o arquivo da cópia, por exemplo " +
                    (fs::path(target) / fs::path(source).filename()).string());

    const std::string part = target + ".part";
    // A part left by an interrupted run would make createOwnerOnly fail.
    removePart(part);
    const auto started = std::chrono::steady_clock::now();
    int pages = 0;
    try {
        Connection from = openSqlite(source, SQLITE_OPEN_READONLY, "o banco");
        createOwnerOnly(part);
        Connection to = openSqlite(part, SQLITE_OPEN_READWRITE, "a cópia");
        // One snapshot for the whole copy (see Backup.h).
        exec(from.get(), "BEGIN; SELECT count(*) FROM sqlite_master;", "o banco não pôde ser lido");

        sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            throw Error(std::string("a cópia não pôde começar: ") + sqlite3_errmsg(to.get()));
        ProgressBar bar("cópia");
        int rc = SQLITE_OK;
        do {
            rc = sqlite3_backup_step(backup, kPagesPerStep);
            const int total = sqlite3_backup_pagecount(backup);
            // Copied pages are total minus remaining: for 1000 pages, the first step leaves 744
            // and shows 256/1000.
            bar.update(total - sqlite3_backup_remaining(backup), total,
                       std::to_string(total - sqlite3_backup_remaining(backup)) + "/" +
                           std::to_string(total) + " páginas");
            // Neither code ends the backup; the same step is tried again after a pause.
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        pages = sqlite3_backup_pagecount(backup);
        // Finished before rc is examined, so the backup is released on failure as well; rc still
        // holds the last step's result.
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw Error(std::string("a cópia falhou: ") + sqlite3_errstr(rc));
        bar.finish();
        exec(from.get(), "COMMIT", "o banco não pôde ser liberado");
        // The copy is a plain file of its own, without a write-ahead log beside it.
        exec(to.get(), "PRAGMA journal_mode = DELETE", "a cópia não pôde ser fechada");
        // Closed so that the check reads the finished file through a fresh connection and nothing
        // has it open at the rename.
        to.reset();
        checkCopy(part);
        fs::rename(part, target);
    } catch (...) {
        // Both connections were declared inside the try block and are closed by now.
        removePart(part);
        throw;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("evolcusto-db: cópia de %s gravada em %s (%d páginas) em %.1f s\n", source.c_str(),
                target.c_str(), pages, seconds);
}

} // namespace evolcusto::dbtool

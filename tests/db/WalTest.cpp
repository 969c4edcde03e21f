// SQLite's write-ahead log stays bounded while readers never leave a gap: with read transactions always
// open on other connections, SQLite's own checkpoint can never reach the log's end, and the log would grow
// with every write for as long as the load lasts.

#include "db/Database.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace evolcusto::db;

namespace {

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

TEST(SqliteWal, StaysBoundedUnderReadersThatNeverLeaveAGap) {
    testsupport::TempDir dir;
    const std::string path = dir.file("carga.db");
    auto writer = Database::create(path);
    writer->executeScript("CREATE TABLE CARGA (ID INTEGER PRIMARY KEY, TEXTO TEXT NOT NULL)");

    // Four readers whose read transactions overlap: each holds its view for a while, and they start apart.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::string> failures(4);
    std::vector<std::thread> readers;
    for (std::size_t r = 0; r < failures.size(); ++r)
        readers.emplace_back([&, r] {
            try {
                auto db = Database::open(path);
                std::this_thread::sleep_for(std::chrono::milliseconds(r));
                while (!stop) {
                    ReadTransaction reading(*db);
                    db->query("SELECT max(ID) FROM CARGA");
                    ++reads;
                    std::this_thread::sleep_for(std::chrono::milliseconds(4));
                }
            } catch (const std::exception& e) {
                failures[r] = e.what();
            }
        });

    // About 96 MB written in transactions of about 64 KB; the log's size is taken after each.
    constexpr int kTransactions = 1500, kRowsPerTransaction = 16;
    const std::string text(4000, 'x');
    auto insert = writer->prepare("INSERT INTO CARGA (TEXTO) VALUES (?)");
    std::uintmax_t largest = 0;
    for (int t = 0; t < kTransactions; ++t) {
        Transaction tx(*writer);
        for (int i = 0; i < kRowsPerTransaction; ++i)
            insert->run({text});
        tx.commit();
        largest = std::max(largest, sizeOf(path + "-wal"));
    }
    stop = true;
    for (auto& th : readers)
        th.join();
    for (const auto& f : failures)
        EXPECT_EQ(f, "");
    EXPECT_GT(reads.load(), 100) << "the readers must have run alongside the writes";
    EXPECT_GT(sizeOf(path), std::uintmax_t{90} << 20) << "the rows reached the database file";
    EXPECT_LT(largest, std::uintmax_t{24} << 20) << "largest write-ahead log, in bytes";
}

} // namespace

#pragma once
// A small kitchen in a real database, the real server process over it, and logged-in clients.
//
// Branch 0001 serves airline 0001 under manual 0100 (type "M", valid 1-2 Jan 2025). Items M (half usable,
// KG) and N; recipe R1 = 1 M standard, 2 M for airline 0001; recipes R3 and R4 contain each other.
// Services SV1 = R1 + 2 M and SV2 = M under the manual; flight 100 legs 0001 (GRU-GIG: 10 SV1 + 20 SV2)
// and 0002 (GIG-GRU: 5 SV1). M at 0001: in 10 @ 0.80/1.00 on 1 Jan, out 4 on 2 Jan, in 6 @ 1.60/2.00 on
// 3 Jan; N: in 10 @ 2.00/2.50 on 3 Jan; branch 0002 has one movement of M on 31 Dec 2024.
// Branch 0003 (airline 0001 too): manual 0300 valid 1-2 Jan and 0301 for the year, 10 and 30 SV2 (= 1 M)
// on flight 100 leg 0001; M there: in 10 @ 1.00/1.20 on 1 Jan, in 10 @ 2.00/2.40 on 3 Jan.
// Operators: DEMO (0001, free to see any branch) and PRESO (bound to 0002).

#include "tests/support/RpcClient.h"

#include "db/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace methodtest {

inline constexpr const char* M = "1010010001";
inline constexpr const char* N = "1010010002";
inline constexpr const char* R1 = "2010010001";
inline constexpr const char* R3 = "2010010003";
inline constexpr const char* SV1 = "3010010001";
inline constexpr const char* SV2 = "3010010002";

struct ServerRun;

/// The database specs to run against: the SQLite file always, PostgreSQL when EVOLCUSTO_TEST_PG is set.
std::vector<std::string> backends();

class MethodTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override;

    /// A new client logged in as `op` (a new session each time).
    std::unique_ptr<testsupport::RpcClient> login(const std::string& op = "DEMO");
    /// A direct connection to the same database, to check what the server stored.
    evolcusto::db::Database& database();

    std::unique_ptr<testsupport::RpcClient> demo;

private:
    ServerRun* m_run = nullptr;
};

/// The JSON number or null at rows[r][c], for comparisons.
std::optional<double> num(const boost::json::value& packet, std::size_t r, std::size_t c);
std::string str(const boost::json::value& packet, std::size_t r, std::size_t c);
std::size_t rows(const boost::json::value& packet);

} // namespace methodtest

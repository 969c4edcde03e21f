// An outside JSON-RPC client (Node's jayson) against the real server: what another language's client
// library sends and expects must work, not only our own client.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/Process.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace evolcusto::transporttest {
namespace {

TEST(Jayson, LoginMethodsAndBadCallsConform) {
    const std::filesystem::path dir = EVOLCUSTO_JAYSON_DIR;
    if (!std::filesystem::exists(dir / "node_modules" / "jayson"))
        GTEST_SKIP() << "jayson is not installed in " << dir.string() << ": run scripts/install-jayson";
    const std::string node = "/usr/bin/node";
    if (!std::filesystem::exists(node))
        GTEST_SKIP() << "node is not installed";

    testsupport::SampleDatabase database("sqlite");
    const std::string passwordFile = database.addOperator(kFreeOperator, "0001", false);
    testsupport::ServerProcess server(database.location());

    testsupport::ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    const testsupport::ProcessResult r =
        testsupport::runProcess(node,
                                {(dir / "conformance.js").string(), server.host(),
                                 std::to_string(server.port()), kFreeOperator, passwordFile},
                                options);
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out << "\nserver log:\n" << server.callLog();
}

} // namespace
} // namespace evolcusto::transporttest

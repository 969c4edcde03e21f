#include "tests/support/Paths.h"

#include <cstdlib>

namespace testsupport {

namespace {

// A program path fixed at build time, unless `variable` names another build's program: the benchmarks
// measure an older server (or database tool) through the same harness that way.
std::string programPath(const char* variable, const char* built) {
    if (const char* other = std::getenv(variable); other && *other)
        return other;
    return built;
}

} // namespace

std::string dbToolPath() {
    return programPath("EVOLCUSTO_BENCH_DB_TOOL", EVOLCUSTO_TEST_DB_TOOL);
}
std::string serverPath() {
    return programPath("EVOLCUSTO_BENCH_SERVER", EVOLCUSTO_TEST_SERVER);
}
std::string smallSamplePath() {
    return EVOLCUSTO_TEST_SMALL_SAMPLE;
}
std::string binDir() {
    return EVOLCUSTO_TEST_BIN_DIR;
}

} // namespace testsupport

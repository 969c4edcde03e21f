#include "tests/support/Paths.h"

namespace testsupport {

std::string dbToolPath() {
    return EVOLCUSTO_TEST_DB_TOOL;
}
std::string serverPath() {
    return EVOLCUSTO_TEST_SERVER;
}
std::string smallSamplePath() {
    return EVOLCUSTO_TEST_SMALL_SAMPLE;
}
std::string binDir() {
    return EVOLCUSTO_TEST_BIN_DIR;
}

} // namespace testsupport

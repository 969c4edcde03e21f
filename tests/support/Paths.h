#pragma once
// Where the build put the programs and the prepared sample, as absolute paths fixed at build time.
// EVOLCUSTO_BENCH_SERVER and EVOLCUSTO_BENCH_DB_TOOL, when set, name other builds' server and database
// tool instead (the benchmarks measure an older server through the same harness that way).

#include <string>

namespace testsupport {

/// The evolcusto-db tool.
std::string dbToolPath();
/// The evolcusto-server binary (it may not be built yet in a partial tree; starting it then fails clearly).
std::string serverPath();
/// The small sample prepared once by the CTest fixture `small_sample`. Shared by every test: read it,
/// never write to it (SampleDatabase gives a private copy).
std::string smallSamplePath();
/// The build's bin folder.
std::string binDir();

} // namespace testsupport

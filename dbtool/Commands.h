#pragma once
// The tool's commands, apart from main() so that they read as a list of steps.

#include <stdexcept>
#include <string>
#include <vector>

namespace evolcusto::dbtool {

/// A command line that does not say what to do; main() prints the usage after it.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const char* usage();
/// The first line of the file ("-": of standard input), without its line ending; never empty.
std::string readPassword(const std::string& path);
/// Runs the command; returns the exit code. Throws UsageError or another exception on failure.
int run(const std::vector<std::string>& args);

} // namespace evolcusto::dbtool

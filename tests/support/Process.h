#pragma once
// Running real programs from tests: a child with its stdout and stderr captured, a time limit, and the
// exit code (128 + signal number when it was killed).

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool timedOut = false;
};

struct ProcessOptions {
    std::string input;                         // written to the child's stdin, which is then closed
    std::chrono::milliseconds timeout{120000}; // the child is killed past this
    std::vector<std::string> environment;      // extra NAME=VALUE entries on top of ours
};

/// Runs `program` (an absolute path) with `args` and waits for it; throws std::runtime_error only when
/// the program cannot be started at all.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

/// Throws std::runtime_error, naming `what` and quoting the program's stderr, unless it exited with 0.
void requireSuccess(const ProcessResult& result, const std::string& what);

} // namespace testsupport

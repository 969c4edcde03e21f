#pragma once
// Starting the programs the benchmarks drive: the database tool (run to completion) and the cost server
// (kept running while the benchmarks call it).
//
// A caller may rely on: arguments are passed as a vector, never through a shell; runTool throws with the
// tool's own output when it exits non-zero; a ServerChild is stopped with SIGTERM (SIGKILL after five
// seconds) and reaped on destruction.

#include <string>
#include <sys/types.h>
#include <vector>

namespace evolcusto::bench {

/// Runs `program` with `args`, waits, and returns its stdout and stderr together. Throws
/// std::runtime_error naming the program and quoting its output when it fails.
std::string runTool(const std::string& program, const std::vector<std::string>& args);

/// A long-running child whose stdout is read line by line and whose stderr goes to `stderrPath`.
class ServerChild {
public:
    ServerChild(const std::string& program, const std::vector<std::string>& args,
                const std::string& stderrPath);
    ~ServerChild();
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    /// The next line the child writes to stdout; throws when it exits first.
    std::string readLine();
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_pending;
};

} // namespace evolcusto::bench

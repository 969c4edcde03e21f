#pragma once
// The real cost application server for one test:
//   evolcusto-server --database DB --listen 127.0.0.1:0 --config CFG [extra args]
// with a config file holding `token_key_file = PATH` (a fresh random key) plus any extra lines. The
// constructor returns once the server has printed "evolcusto-server: listening on 127.0.0.1:PORT" on
// stdout, and throws (with the server's stderr) when it exits or stays silent instead. stderr, the call
// log, is captured for the test to read, or written to `callLogFile` when one is given (a benchmark's
// long run). The destructor sends SIGTERM and waits; SIGKILL after 5 s.

#include "tests/support/TempDir.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ServerProcess {
public:
    explicit ServerProcess(const std::string& database, std::vector<std::string> extraArgs = {},
                           const std::vector<std::string>& extraConfigLines = {},
                           std::chrono::milliseconds startTimeout = std::chrono::seconds(30),
                           std::string callLogFile = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& host() const { return m_host; }
    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    /// "127.0.0.1:PORT"
    std::string address() const { return m_host + ":" + std::to_string(m_port); }
    const std::string& configPath() const { return m_configPath; }
    const std::string& tokenKeyPath() const { return m_keyPath; }

    /// Everything the server wrote on stderr so far.
    std::string callLog() const;
    /// Everything the server wrote on stdout so far.
    std::string output() const;
    /// Waits until the call log contains `text`; false on timeout.
    bool waitForLog(const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// True while the process has not exited.
    bool running() const;
    /// Sends SIGTERM and waits (SIGKILL after `grace`); returns the exit code (128 + signal if killed).
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    void drain(int out, int err);
    // Appends what `fd` holds now to `into` (under the lock); closes `fd` and sets it to -1 at its end.
    void readAvailable(int& fd, std::string& into);

    TempDir m_dir;
    std::string m_configPath, m_keyPath, m_host, m_callLogFile;
    int m_port = 0;
    pid_t m_pid = -1;
    int m_exitCode = -1;
    bool m_exited = false;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_out, m_err;
    bool m_eof = false;
};

} // namespace testsupport

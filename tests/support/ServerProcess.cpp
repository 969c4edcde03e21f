/*
 * Runs the server as a child process and lets a test read its output, wait for log text and end
 * it. The constructor writes the key and config, spawns the child, starts a reader thread and
 * blocks until the first stdout line gives host and port. From then on the reader appends pipe
 * data to m_out and m_err under m_mutex and signals m_changed, on which the waiting calls sleep.
 * Shutdown goes in a fixed order: the process is stopped first, then the reader is joined.
 */
#include "tests/support/ServerProcess.h"

#include "tests/support/Paths.h"
#include "tests/support/Spawn.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr const char* kListening = "evolcusto-server: listening on ";

} // namespace

ServerProcess::ServerProcess(const std::string& database, std::vector<std::string> extraArgs,
                             const std::vector<std::string>& extraConfigLines,
                             std::chrono::milliseconds startTimeout, std::string callLogFile)
    : m_dir("evolcusto-server"), m_callLogFile(std::move(callLogFile)) {
    m_keyPath = m_dir.write("token.key", randomBytes(32));
    // Four network threads, whatever the machine: the tests' servers then hold as many database
    // connections on a large machine as on a small one. A caller that needs others says so in its own
    // lines (the server refuses a setting given twice).
    std::string config = "token_key_file = " + m_keyPath + "\n";
    bool ownIoThreads = false;
    for (const auto& line : extraConfigLines) {
        config += line + "\n";
        ownIoThreads = ownIoThreads || line.starts_with("io_threads");
    }
    if (!ownIoThreads)
        config += "io_threads = 4\n";
    m_configPath = m_dir.write("server.conf", config);

    std::vector<std::string> args{"--database",  database,   "--listen",
                                  "127.0.0.1:0", "--config", m_configPath};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    Child child = spawn(serverPath(), args, {}, false, m_callLogFile);
    ::close(child.in);
    m_pid = child.pid;
    // Reading starts before the wait below, since that wait needs m_out filled, and a server whose
    // pipe is full would block on its own writes. With a call log file, err is -1 and only stdout
    // is drained.
    m_reader = std::thread([this, out = child.out, err = child.err] { drain(out, err); });

    std::string firstLine;
    {
        std::unique_lock lock(m_mutex);
        // End of output also ends the wait, so a server that dies at once fails the test without
        // using up startTimeout.
        const bool answered = m_changed.wait_for(
            lock, startTimeout, [&] { return m_out.find('\n') != std::string::npos || m_eof; });
        if (answered && m_out.find('\n') != std::string::npos)
            firstLine = m_out.substr(0, m_out.find('\n'));
    }
    const auto colon = firstLine.rfind(':');
    if (!firstLine.starts_with(kListening) || colon == std::string::npos) {
        // A throwing constructor runs no destructor, so the child is reaped and the thread joined
        // here; destroying a joinable std::thread would terminate the test program. After the
        // join, m_err holds all that was read.
        stop(std::chrono::seconds(2));
        m_reader.join();
        throw std::runtime_error("o servidor de custos não subiu (primeira linha: \"" + firstLine +
                                 "\"); stderr:\n" + callLog());
    }
    m_host = firstLine.substr(std::string(kListening).size(), colon - std::string(kListening).size());
    m_port = std::stoi(firstLine.substr(colon + 1));
}

ServerProcess::~ServerProcess() {
    stop();
    if (m_reader.joinable())
        m_reader.join();
}

void ServerProcess::drain(int out, int err) {
    int fds[2] = {out, err};
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd p[2];
        nfds_t n = 0;
        for (int fd : fds)
            if (fd >= 0)
                p[n++] = {fd, POLLIN, 0};
        // An interrupted poll leaves every revents at its initial 0, so the loop below reads
        // nothing and the next round polls again.
        if (::poll(p, n, -1) < 0 && errno != EINTR)
            break;
        for (nfds_t i = 0; i < n; ++i) {
            // Any event counts, not just POLLIN: a hang-up is reported unasked, and the read that
            // follows then finds the end and closes the descriptor.
            if (!p[i].revents)
                continue;
            const bool isOut = p[i].fd == fds[0];
            readAvailable(fds[isOut ? 0 : 1], isOut ? m_out : m_err);
        }
    }
    // Setting m_eof under the lock keeps a waiter from missing the change between testing its
    // condition and going to sleep.
    std::lock_guard lock(m_mutex);
    m_eof = true;
    m_changed.notify_all();
}

void ServerProcess::readAvailable(int& fd, std::string& into) {
    char buf[65536];
    // The read happens outside the lock, which is held just for the append.
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r > 0) {
        std::lock_guard lock(m_mutex);
        into.append(buf, static_cast<std::size_t>(r));
    } else if (r == 0 || errno != EINTR) {
        ::close(fd);
        // fd refers to an element of drain's array, so -1 takes it out of the next poll and, once
        // both are -1, ends the loop.
        fd = -1;
    }
    m_changed.notify_all();
}

std::string ServerProcess::callLog() const {
    if (!m_callLogFile.empty())
        return readFile(m_callLogFile);
    std::lock_guard lock(m_mutex);
    return m_err;
}

std::string ServerProcess::output() const {
    std::lock_guard lock(m_mutex);
    return m_out;
}

bool ServerProcess::waitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
    if (!m_callLogFile.empty()) {
        // The reader never sees stderr that goes to a file, so no signal comes and the file is
        // reread every 20 ms. The text is looked for before the deadline is checked, so even a
        // zero timeout gets one look.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (callLog().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_err.find(text) != std::string::npos; });
}

bool ServerProcess::running() const {
    if (m_exited || m_pid <= 0)
        return false;
    // With WNOHANG, waitid also returns 0 when the child is still running, and si_pid staying 0
    // tells that case apart.
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by stop().
    return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

int ServerProcess::stop(std::chrono::milliseconds grace) {
    // Once reaped, the pid may belong to another process, so later calls, the destructor's
    // included, send no signal and return the saved code.
    if (m_exited || m_pid <= 0)
        return m_exitCode;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    pid_t done = 0;
    while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Zero here means the grace period ran out with the child still alive; after SIGKILL the wait
    // can block, retrying if a signal interrupts it.
    if (done == 0) {
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_exited = true;
    // An exit with 3 gives 3; death by SIGKILL (9) gives 137.
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_exitCode;
}

} // namespace testsupport

/*
 * Starts child programs with posix_spawn and brings their output back through a pipe. runTool and
 * ServerChild both go through spawn, which builds the argument list and redirects stdout and
 * stderr. runTool drains the pipe to its end and then reaps the child. ServerChild keeps the read
 * end open, hands out lines on demand, and ends and reaps the child in its destructor.
 */
#include "bench/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace evolcusto::bench {
namespace {

// The pointers borrow the strings' own storage, so program and args must outlive the returned
// vector unchanged. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> v;
    v.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Spawns with stdout to `outFd` and stderr to `errFd`; the child keeps none of our other pipe ends.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, int outFd, int errFd,
            int closeFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor made by dup2 does not inherit close-on-exec, so these two copies survive into
    // the program while the pipe2 originals close.
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    if (closeFd >= 0)
        posix_spawn_file_actions_addclose(&actions, closeFd);
    auto v = argv(program, args);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, v.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error code, but fail() reads errno.
        errno = rc;
        fail("cannot start " + program);
    }
    return pid;
}

std::string readAll(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return out;
}

} // namespace

std::string runTool(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe");
    const pid_t pid = spawn(program, args, fds[1], fds[1], fds[0]);
    ::close(fds[1]);
    // The parent's write end has to be closed by now, or read would never report end of file.
    // Reading comes before waitpid because a child that fills the pipe blocks until it is drained.
    const std::string output = readAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // This is the raw wait status: an exit code of 1 is printed as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " failed (status " + std::to_string(status) + "): " + output);
    return output;
}

ServerChild::ServerChild(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stderrPath) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe");
    const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0)
        fail("cannot open " + stderrPath);
    m_pid = spawn(program, args, fds[1], err, fds[0]);
    ::close(fds[1]);
    ::close(err);
    m_stdout = fds[0];
}

ServerChild::~ServerChild() {
    if (m_stdout >= 0)
        ::close(m_stdout);
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // WNOHANG gives 0 while the child still runs; a positive result means it has been reaped.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ServerChild::readLine() {
    for (;;) {
        // A read may bring one full line and half of the next: the first is returned and the half
        // waits in m_pending for a later call.
        if (const auto nl = m_pending.find('\n'); nl != std::string::npos) {
            std::string line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return line;
        }
        char buf[512];
        const ssize_t n = ::read(m_stdout, buf, sizeof buf);
        if (n > 0)
            m_pending.append(buf, static_cast<std::size_t>(n));
        else if (n == 0)
            throw std::runtime_error("the server exited before it said it was listening; see its log");
        else if (errno != EINTR)
            fail("reading the server's output");
    }
}

} // namespace evolcusto::bench

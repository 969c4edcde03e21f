#include "tests/support/Process.h"

#include "tests/support/Spawn.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

// Writes what is left of `input`; closes the child's stdin once all of it is written or the child stopped
// reading.
void feedInput(int& fd, const std::string& input, std::size_t& written) {
    const ssize_t w = ::write(fd, input.data() + written, input.size() - written);
    if (w > 0)
        written += static_cast<std::size_t>(w);
    if (w < 0 || written == input.size()) {
        ::close(fd);
        fd = -1;
    }
}

// Appends what `fd` holds now to `sink`; closes `fd` and sets it to -1 at its end or on an error.
void readInto(int& fd, std::string& sink) {
    char buf[65536];
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r > 0) {
        sink.append(buf, static_cast<std::size_t>(r));
    } else if (r == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
    }
}

// Waits up to `waitMs` for the child's pipes and moves what they are ready for; false when polling failed.
bool pump(Child& child, const std::string& input, std::size_t& written, ProcessResult& result, int waitMs) {
    pollfd fds[3];
    nfds_t n = 0;
    for (int fd : {child.out, child.err})
        if (fd >= 0)
            fds[n++] = {fd, POLLIN, 0};
    if (child.in >= 0)
        fds[n++] = {child.in, POLLOUT, 0};
    if (::poll(fds, n, waitMs) < 0)
        return errno == EINTR;
    for (nfds_t i = 0; i < n; ++i) {
        if (!fds[i].revents)
            continue;
        if (fds[i].fd == child.in)
            feedInput(child.in, input, written);
        else if (fds[i].fd == child.out)
            readInto(child.out, result.out);
        else
            readInto(child.err, result.err);
    }
    return true;
}

} // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
    // A child that exits before reading its input must not kill the test with SIGPIPE.
    static const bool ignored = (::signal(SIGPIPE, SIG_IGN), true);
    (void)ignored;
    Child child = spawn(program, args, options.environment, true);
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;

    std::size_t written = 0;
    if (options.input.empty()) {
        ::close(child.in);
        child.in = -1;
    }
    while (child.out >= 0 || child.err >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(child.pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        if (!pump(child, options.input, written, result,
                  static_cast<int>(std::min<long long>(left.count(), 1000))))
            break;
    }
    for (int* fd : {&child.in, &child.out, &child.err})
        if (*fd >= 0)
            ::close(*fd);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void requireSuccess(const ProcessResult& result, const std::string& what) {
    if (result.exitCode != 0)
        throw std::runtime_error(what + " falhou (código " + std::to_string(result.exitCode) +
                                 "): " + result.err);
}

} // namespace testsupport

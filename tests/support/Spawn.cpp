/*
 * Starts a child with fork and execve, its streams tied to pipes, a file or /dev/null. A further
 * status pipe tells the parent whether execve worked, so a program that cannot be started becomes
 * an exception in the caller. On success the caller owns the returned descriptors and has to reap
 * the process.
 */
#include "tests/support/Spawn.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace testsupport {

namespace {

void makePipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

} // namespace

Child spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& extraEnvironment, bool withInput, const std::string& errorFile) {
    if (::access(program.c_str(), X_OK) != 0)
        throw std::runtime_error("programa não encontrado ou não executável: " + program);
    int in[2], out[2], err[2] = {-1, -1}, status[2];
    if (errorFile.empty()) {
        makePipe(err);
    } else {
        err[1] = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (err[1] < 0)
            throw std::runtime_error("não foi possível abrir " + errorFile + ": " + std::strerror(errno));
    }
    makePipe(in);
    makePipe(out);
    makePipe(status); // carries errno from a failed exec

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const auto& extra : extraEnvironment) {
        // The '=' stays in the prefix, so A=1 replaces A but not AB.
        const auto name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
        env.push_back(extra);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    argv.reserve(args.size() + 2);
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The pointers are taken only now that env is complete, since a growing vector would move its
    // strings. Both arrays are built before fork(): in a process with threads the child may call
    // only async-signal-safe functions until execve.
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        ::dup2(withInput ? in[0] : ::open("/dev/null", O_RDONLY), 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        int e = errno;
        (void)!::write(status[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::close(status[1]);
    int execErrno = 0;
    // A successful execve closes the child's write end (O_CLOEXEC) and the read gives 0 bytes; a
    // failed one sends its errno. The parent's own write end has to be closed before this, or the
    // read would never see the end.
    const bool failed = ::read(status[0], &execErrno, sizeof execErrno) == sizeof execErrno;
    ::close(status[0]);
    if (failed) {
        ::close(in[1]);
        ::close(out[0]);
        if (err[0] >= 0)
            ::close(err[0]);
        throw std::runtime_error("não foi possível executar " + program + ": " + std::strerror(execErrno));
    }
    return {pid, in[1], out[0], err[0]};
}

} // namespace testsupport

#pragma once
// fork + exec with pipes for stdin, stdout and stderr; the parent's ends are close-on-exec so that one
// child never holds another's pipes open.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
};

/// Throws std::runtime_error when the program does not exist or cannot be started. With `errorFile`, the
/// child's stderr goes to that file (made or emptied, mode 0600) and Child::err is -1.
Child spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& extraEnvironment, bool withInput,
            const std::string& errorFile = {});

} // namespace testsupport

/*
 * Opens the file, takes a non-blocking flock on that descriptor and keeps it open until the
 * destructor closes it. A lock held elsewhere leaves the object built with acquired() false, while
 * other failures throw. stillAtPath() compares the kept descriptor with whatever the path names
 * now.
 */
#include "db/SqliteFileLock.h"

#include "db/Database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace evolcusto::db {

SqliteFileLock::SqliteFileLock(const std::string& path, Mode mode) : m_path(path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw Error("não foi possível abrir o banco de dados " + path + ": " + std::strerror(errno));
    const int how = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int rc = 0;
    do
        rc = ::flock(m_fd, how);
    while (rc != 0 && errno == EINTR);
    m_acquired = rc == 0;
    if (!m_acquired && errno != EWOULDBLOCK) {
        // close() may change errno, so it is saved first; the destructor does not run after a
        // constructor throws.
        const int error = errno;
        ::close(m_fd);
        throw Error("não foi possível travar o banco de dados " + path + ": " + std::strerror(error));
    }
}

SqliteFileLock::~SqliteFileLock() {
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool SqliteFileLock::stillAtPath() const {
    struct stat here {}, locked {};
    return ::stat(m_path.c_str(), &here) == 0 && ::fstat(m_fd, &locked) == 0 && here.st_dev == locked.st_dev &&
           here.st_ino == locked.st_ino;
}

} // namespace evolcusto::db

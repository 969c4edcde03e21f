/*
 * Gives tests a scratch directory plus small helpers for files and random data. The directory
 * exists on disk from construction to destruction, so paths returned by write() are good only
 * while the object lives. Writing goes through writePrivateFile(), while readFirstLine() and
 * randomHex() reshape what readFile() and randomBytes() return.
 */
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("não foi possível criar a pasta temporária " + pattern + ": " +
                                 std::strerror(errno));
    // Made absolute so that a later change of working directory cannot redirect file() or the
    // removal.
    m_path = std::filesystem::absolute(buf.data());
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    std::string p = file(name);
    writePrivateFile(p, content);
    return p;
}

void writePrivateFile(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("não foi possível escrever " + path + ": " + std::strerror(errno));
    // An existing file keeps its mode through O_CREAT: narrow it before the content goes in.
    bool ok = ::fchmod(fd, 0600) == 0;
    // A write may be partial: if 4 of 10 bytes are taken, the next call sends the remaining 6 from
    // offset 4. EINTR just retries.
    for (std::size_t done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            ok = false;
    }
    const int error = errno;
    if (::close(fd) != 0 && ok)
        ok = false;
    if (!ok)
        throw std::runtime_error("não foi possível escrever " + path + ": " + std::strerror(error));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("não foi possível ler " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string readFirstLine(const std::string& path) {
    std::string text = readFile(path);
    // With no newline, find gives npos and the whole text stays; "ab\r\ncd" becomes "ab\r", then
    // "ab".
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

std::string randomBytes(std::size_t bytes) {
    std::ifstream in("/dev/urandom", std::ios::binary);
    std::string raw(bytes, '\0');
    // A short read also fails the stream, so a partly filled buffer is never returned.
    if (!in.read(raw.data(), static_cast<std::streamsize>(bytes)))
        throw std::runtime_error("não foi possível ler /dev/urandom");
    return raw;
}

std::string randomHex(std::size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Unsigned, so bytes from 0x80 up cannot give a negative index; 0x3f yields "3f".
    for (unsigned char c : randomBytes(bytes)) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

} // namespace testsupport

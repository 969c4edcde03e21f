#pragma once
// A fresh directory under $TMPDIR (or /tmp), removed with everything in it when the object goes.

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "evolcusto-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The absolute path of the directory.
    const std::filesystem::path& path() const { return m_path; }
    /// path() / name, as a string.
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    /// Writes `content` to path() / name (mode 0600) and returns its path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

/// Writes `content` to `path`, made or emptied with mode 0600 before anything is written: for secrets.
/// Throws std::runtime_error when it cannot.
void writePrivateFile(const std::string& path, const std::string& content);
/// The first line of a text file, without its line ending; throws std::runtime_error if unreadable.
std::string readFirstLine(const std::string& path);
/// The whole content of a file; throws std::runtime_error if unreadable.
std::string readFile(const std::string& path);
/// `bytes` random bytes from the system's source.
std::string randomBytes(std::size_t bytes);
/// `bytes` random bytes from the system's source, as lower-case hex text.
std::string randomHex(std::size_t bytes);

} // namespace testsupport

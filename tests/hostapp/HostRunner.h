#pragma once
// Runs the real evolcusto-host binary for the host application's tests: a private copy of the sample, the
// real cost server on it, operators with password files, and the program's exit code, stderr and the
// JSON lines of its dumps.

#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include <QJsonObject>
#include <QStringList>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace hostapptest {

struct HostRun {
    int exitCode = -1;
    std::string err;
    std::vector<QJsonObject> dumps;
    std::string output; // stdout as written
};

// The path of the evolcusto-host binary the build made.
std::string hostPath();
// Runs evolcusto-host with these arguments (no --script added).
HostRun runHost(const std::vector<std::string>& args);

class HostSession {
public:
    explicit HostSession(const std::string& backend = "sqlite");

    testsupport::SampleDatabase& database() { return *m_database; }
    testsupport::ServerProcess& server() { return *m_server; }
    // Password files of two operators of branch 0001, one free to pick a branch, one bound to it.
    const std::string& freePasswordFile() const { return m_freePassword; }
    const std::string& boundPasswordFile() const { return m_boundPassword; }

    // The arguments of a logged-in run on this session's server and database.
    std::vector<std::string> loginArgs(bool bound = false) const;
    // Writes the script to a file and runs it in batch mode.
    HostRun runScript(const std::string& script, bool bound = false);

private:
    std::unique_ptr<testsupport::SampleDatabase> m_database;
    std::unique_ptr<testsupport::ServerProcess> m_server;
    std::string m_freePassword;
    std::string m_boundPassword;
    int m_scripts = 0;
};

// What the dump says of one control of a screen (an empty value when absent).
QJsonValue control(const QJsonObject& dump, const char* screen, const char* name, const char* property);

} // namespace hostapptest

/*
 * Runs the host program as a child process and turns its output into values that tests can check.
 * A HostSession prepares a database with two operators and starts a server on it; runScript then
 * writes the script to a file, appends it to the login arguments and hands them to runHost, which
 * reads stdout line by line as JSON dumps. The control helper picks one property out of such a
 * dump.
 */
#include "HostRunner.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <sstream>

namespace hostapptest {

std::string hostPath() {
    return testsupport::binDir() + "/evolcusto-host";
}

HostRun runHost(const std::vector<std::string>& args) {
    testsupport::ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    // What the host remembers between runs lives in the user's settings: each run gets empty ones, so that
    // a login remembered on this machine cannot fill in what a test leaves out.
    const testsupport::TempDir settings("evolcusto-host-settings");
    // The offscreen platform lets the Qt widgets start on a machine without a display.
    options.environment = {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + settings.file("user"),
                           "XDG_CONFIG_DIRS=" + settings.file("system")};
    const testsupport::ProcessResult result = testsupport::runProcess(hostPath(), args, options);
    HostRun run;
    run.exitCode = result.exitCode;
    run.err = result.err;
    run.output = result.out;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        // This check does not stop the loop: a bad line fails the test but still adds an empty
        // object, so the dump count stays equal to the number of non-empty lines.
        EXPECT_TRUE(doc.isObject()) << "not a JSON dump line: " << line;
        run.dumps.push_back(doc.object());
    }
    return run;
}

HostSession::HostSession(const std::string& backend) {
    // The server needs the location of an existing database, so the database comes first. Members
    // are destroyed in reverse order of declaration, which ends the server before its database
    // goes.
    m_database = std::make_unique<testsupport::SampleDatabase>(backend);
    m_freePassword = m_database->addOperator("LIVRE", "0001", false);
    m_boundPassword = m_database->addOperator("PRESO", "0001", true);
    m_server = std::make_unique<testsupport::ServerProcess>(m_database->location());
}

std::vector<std::string> HostSession::loginArgs(bool bound) const {
    return {"--server",        m_server->address(),
            "--operator",      bound ? "PRESO" : "LIVRE",
            "--password-file", bound ? m_boundPassword : m_freePassword,
            "--database",      m_database->location()};
}

HostRun HostSession::runScript(const std::string& script, bool bound) {
    // The counter gives each run its own file, script1.json and then script2.json, so earlier
    // scripts stay in the folder.
    const std::string path =
        m_database->dir().write("script" + std::to_string(++m_scripts) + ".json", script);
    std::vector<std::string> args = loginArgs(bound);
    args.insert(args.end(), {"--script", path});
    return runHost(args);
}

QJsonValue control(const QJsonObject& dump, const char* screen, const char* name, const char* property) {
    // Indexing a missing key yields an undefined value, and indexing that yields undefined again,
    // so no level needs its own check.
    return dump[QStringLiteral("screens")][QLatin1String(screen)][QStringLiteral("controls")]
               [QLatin1String(name)][QLatin1String(property)];
}

} // namespace hostapptest

// What the host remembers between runs (QSettings, redirected here to a temp folder): the last server,
// database and operator come back for an interactive run, an administrator's machine-wide file stands in
// when the user has none, the command line wins, a batch run ignores them, and no password is kept.

#include "hostapp/HostSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace evolcusto::hostapp {
namespace {

// Redirects both QSettings scopes to temporary folders owned by one test, so the tests neither
// read nor change the settings of the machine and start with nothing remembered.
class HostSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test goes on to write settings
        // without its temporary folders.
        ASSERT_TRUE(m_user.isValid() && m_system.isValid());
        // setPath affects only QSettings objects created afterwards, so it has to run before the
        // code under test creates one. Both scopes are redirected because QSettings falls back
        // from the user file to the system one.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_user.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_system.path());
    }
    // On Unix the native format keeps settings in <path>/<organization>/<application>.conf, which
    // gives this name.
    QString userFile() const { return m_user.filePath(QStringLiteral("evolcusto/evolcusto-host.conf")); }
    void writeSystemFile(const QByteArray& text) {
        // QFile::open does not create missing folders, so the folder has to exist first.
        QDir(m_system.path()).mkpath(QStringLiteral("evolcusto"));
        QFile f(m_system.filePath(QStringLiteral("evolcusto/evolcusto-host.conf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Puts the program name in front, as in a real argument list, and parses the rest. A parse
    // error is reported with EXPECT, because ASSERT cannot be used in a function that returns a
    // value, and default options are returned so that the caller never reads an empty optional.
    static HostOptions parsed(const QStringList& args, const RememberedLogin& remembered) {
        const ParsedOptions p =
            parseHostOptions(QStringList{QStringLiteral("evolcusto-host")} + args, remembered);
        EXPECT_TRUE(p.options) << p.error.toStdString();
        return p.options.value_or(HostOptions{});
    }

    QTemporaryDir m_user, m_system;
};

TEST_F(HostSettings, ALoginComesBackForTheNextInteractiveRun) {
    HostOptions o = parsed({"--server", "https://[::1]:8443", "--server-ca", "/etc/ca.pem", "--database",
                            "host=db dbname=evolcusto user=ana"},
                           {});
    // The operator is passed separately because the command line above names none.
    rememberLogin(o, QStringLiteral("ANA"));

    const RememberedLogin r = rememberedLogin();
    EXPECT_EQ(r.server, QStringLiteral("https://[::1]:8443"));
    EXPECT_EQ(r.serverCa, QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(r.database, QStringLiteral("host=db dbname=evolcusto user=ana"));
    EXPECT_EQ(r.operatorName, QStringLiteral("ANA"));

    const HostOptions next = parsed({}, r);
    EXPECT_EQ(next.serverHost, QStringLiteral("::1"));
    EXPECT_EQ(next.serverPort, 8443);
    EXPECT_TRUE(next.serverTls);
    EXPECT_EQ(next.serverCa, QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(next.database, r.database);
    EXPECT_EQ(next.operatorName, QStringLiteral("ANA"));
    EXPECT_FALSE(next.credentialsGiven()) << "the password is asked again";
}

TEST_F(HostSettings, TheCommandLineWinsAndABatchRunIgnoresWhatIsRemembered) {
    // Filled by position: server, CA file, database, operator. Reordering the fields of
    // RememberedLogin would silently swap these strings.
    const RememberedLogin r{QStringLiteral("https://old:1"), QStringLiteral("/old-ca.pem"),
                            QStringLiteral("old.db"), QStringLiteral("OLD")};
    const HostOptions o = parsed({"--server", "new:2", "--database", "new.db", "--operator", "NEW"}, r);
    EXPECT_EQ(o.serverHost, QStringLiteral("new"));
    EXPECT_FALSE(o.serverTls);
    EXPECT_TRUE(o.serverCa.isEmpty()) << "the remembered CA belongs to the remembered server";
    EXPECT_EQ(o.database, QStringLiteral("new.db"));
    EXPECT_EQ(o.operatorName, QStringLiteral("NEW"));

    // Called directly, since parsed() would report the expected refusal as a failure. The
    // remembered login does hold a server, so an error about --server proves that it was not used.
    const ParsedOptions batch = parseHostOptions(
        {QStringLiteral("evolcusto-host"), QStringLiteral("--script"), QStringLiteral("s.json")}, r);
    EXPECT_FALSE(batch.options);
    EXPECT_TRUE(batch.error.contains(QStringLiteral("--server"))) << batch.error.toStdString();
}

TEST_F(HostSettings, TheMachineWideFileStandsInUntilTheUserHasTheirOwn) {
    // The file names no operator, which is why operatorName is expected to be empty below.
    writeSystemFile("[server]\naddress=costs.example.net:51400\ndatabase=/srv/evolcusto.db\n");
    RememberedLogin r = rememberedLogin();
    EXPECT_EQ(r.server, QStringLiteral("costs.example.net:51400"));
    EXPECT_EQ(r.database, QStringLiteral("/srv/evolcusto.db"));
    EXPECT_TRUE(r.operatorName.isEmpty());

    // Writes the user's own file, whose values must then hide the machine-wide address.
    rememberLogin(parsed({"--server", "other:9", "--database", "/srv/evolcusto.db"}, {}),
                  QStringLiteral("BIA"));
    r = rememberedLogin();
    EXPECT_EQ(r.server, QStringLiteral("other:9"));
    EXPECT_EQ(r.operatorName, QStringLiteral("BIA"));
}

TEST_F(HostSettings, ADatabaseLocationWithAPasswordIsNotKept) {
    // Covers a password in a key=value list, with and without spaces around '=', in the user part
    // of a URI and in its query. "passfile" only names a file, so that location is kept although
    // the word starts like "password".
    struct Case {
        const char* location;
        bool holdsPassword;
    } cases[] = {
        {"host=db dbname=evolcusto user=ana password=segredo1", true},
        {"host=db password = segredo2 dbname=evolcusto", true},
        {"postgresql://ana:segredo3@db/evolcusto", true},
        {"postgresql://db/evolcusto?user=ana&password=segredo4", true},
        {"postgresql://ana@db/evolcusto", false},
        {"host=db dbname=evolcusto passfile=/home/ana/.pgpass", false},
        {"/var/lib/evolcusto/evolcusto.db", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        const QString location = QString::fromUtf8(c.location);
        EXPECT_EQ(locationHoldsPassword(location), c.holdsPassword);
        rememberLogin(parsed({"--server", "costs:51400", "--database", location}, {}), QStringLiteral("ANA"));
        // A location that holds a password is dropped whole, not stored with the password cut out.
        EXPECT_EQ(rememberedLogin().database, c.holdsPassword ? QString() : location);
        // Reads the raw file, so a password stored under any key would show; each sample password
        // contains "segredo".
        QFile f(userFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("segredo"));
    }
}

} // namespace
} // namespace evolcusto::hostapp

int main(int argc, char** argv) {
    // Stands in for GoogleTest's own main so that a Qt application object exists while the tests
    // run.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

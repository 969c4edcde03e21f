// HTTPS to the real cost server with a certificate made for the test: trusted through the company CA
// file it works; an untrusted certificate is refused (never accepted silently), with the address named.
#include "server/JsonRpcClient.h"
#include "server/RdmEvolCusto.h"
#include "server/ServerError.h"

#include "tests/support/Process.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

using namespace evolcusto::server;

namespace {

// Makes a new self-signed certificate and key for each test and starts the server with them. The
// clients it hands out do not trust that certificate until a test says so.
class TlsServer : public ::testing::Test {
protected:
    void SetUp() override {
        cert = dir.file("cert.pem");
        key = dir.file("key.pem");
        // -nodes leaves the key without a passphrase, so the server can load it unattended. The
        // subjectAltName entry is needed because the client connects by IP address, and that
        // address is matched against the certificate's IP entries.
        const auto made = testsupport::runProcess("/usr/bin/openssl",
                                                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                                   key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                                                   "-addext", "subjectAltName=IP:127.0.0.1"});
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs without
        // a certificate.
        ASSERT_EQ(made.exitCode, 0) << made.err;
        database = std::make_unique<testsupport::SampleDatabase>("sqlite");
        password = QString::fromStdString(
            testsupport::readFirstLine(database->addOperator("TESTETLS", "0001", false)));
        server = std::make_unique<testsupport::ServerProcess>(
            database->location(), std::vector<std::string>{},
            std::vector<std::string>{"tls_cert_file = " + cert, "tls_key_file = " + key});
    }

    std::unique_ptr<JsonRpcClient> client(bool tls) const {
        auto c = std::make_unique<JsonRpcClient>();
        c->setEndpoint("127.0.0.1", server->port(), endpointPath(kRdmEvolCustoName));
        c->setTimeoutMs(20000);
        c->setTls(tls);
        return c;
    }

    // Declared first and so destroyed last: the certificate and key files in it outlast the server
    // that was given them.
    testsupport::TempDir dir{"evolcusto-tls"};
    std::string cert, key;
    std::unique_ptr<testsupport::SampleDatabase> database;
    QString password;
    std::unique_ptr<testsupport::ServerProcess> server;
};

} // namespace

TEST_F(TlsServer, TrustedThroughTheCaFileTheCallsGoThrough) {
    auto c = client(true);
    // A self-signed certificate is its own issuer, so the file the server presents also serves as
    // the CA file.
    c->setCaCertificatesFile(QString::fromStdString(cert));
    EXPECT_NO_THROW(c->probe());
    RdmEvolCusto rdm(*c);
    const LoginResult login = rdm.Login("TESTETLS", password);
    EXPECT_FALSE(login.token.isEmpty());
    c->setToken(login.token);
    EXPECT_FALSE(rdm.GetVoo("T", "0001", "0001").value<DataPacket>().rows.isEmpty());
}

TEST_F(TlsServer, AnUntrustedCertificateIsRefused) {
    auto c = client(true);
    const QString address = QString::fromStdString(server->address());
    try {
        c->probe();
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.kind(), ServerError::Kind::Tls) << e.what();
        EXPECT_TRUE(e.message().contains(address)) << e.what();
    }
    try {
        // The password is right, so only the certificate can stop this login. Kind Tls, not Rpc,
        // shows that it failed before the server could answer the call.
        RdmEvolCusto(*c).Login("TESTETLS", password);
        ADD_FAILURE() << "a call went over an untrusted certificate";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.kind(), ServerError::Kind::Tls) << e.what();
    }
    // The key file exists and is PEM as well, so the refusal depends on what it contains.
    EXPECT_THROW(c->setCaCertificatesFile(QString::fromStdString(key)),
                 ServerError); // a key is no certificate
}

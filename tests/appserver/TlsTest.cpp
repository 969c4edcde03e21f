// The server with its TLS settings: HTTPS with a certificate made for the test and checked by the client,
// plain HTTP and stalled clients on the TLS port turned away without disturbing the others, TLS below 1.2
// refused, and certificate settings that cannot work refused at start with a message naming the file.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

namespace evolcusto::transporttest {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace json = boost::json;
using namespace std::chrono_literals;

std::string findProgram(const std::string& name) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(path, dir, ':');) {
        const auto candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && std::filesystem::exists(candidate))
            return candidate.string();
    }
    return "/usr/bin/" + name;
}

// Runs the openssl command; the test stops when it fails, with what it said.
void openssl(const std::vector<std::string>& args) {
    const testsupport::ProcessResult r = testsupport::runProcess(findProgram("openssl"), args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

// A self-signed certificate for 127.0.0.1 and its key, as PEM files in a folder of the test's own.
// An EC key unless `rsa`.
struct Certificate {
    explicit Certificate(const testsupport::TempDir& dir, const std::string& name, bool rsa = false)
        : cert(dir.file(name + ".crt")), key(dir.file(name + ".key")) {
        std::vector<std::string> args{"req", "-x509", "-newkey"};
        for (const char* a : rsa ? std::vector<const char*>{"rsa:2048"}
                                 : std::vector<const char*>{"ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"})
            args.emplace_back(a);
        for (const std::string& a :
             {std::string("-nodes"), std::string("-keyout"), key, std::string("-out"), cert,
              std::string("-days"), std::string("2"), std::string("-subj"), std::string("/CN=127.0.0.1"),
              std::string("-addext"), std::string("subjectAltName=IP:127.0.0.1")})
            args.push_back(a);
        openssl(args);
    }
    std::string cert, key;
};

// A JSON-RPC client over one kept-alive HTTPS connection that trusts only `caFile` and checks that the
// certificate names the host it connected to. `maxVersion` caps the TLS version it offers.
class TlsClient {
public:
    /// `ciphers`: the TLS 1.2 suites it offers (OpenSSL's cipher list syntax), when given.
    TlsClient(const std::string& host, unsigned short port, const std::string& caFile,
              std::optional<int> maxVersion = std::nullopt, const char* ciphers = nullptr)
        : m_ctx(ssl::context::tls_client), m_host(host) {
        m_ctx.load_verify_file(caFile);
        m_ctx.set_verify_mode(ssl::verify_peer);
        if (ciphers) {
            SSL_CTX_set_security_level(m_ctx.native_handle(), 0); // would not offer the SHA-1 ones
            SSL_CTX_set_cipher_list(m_ctx.native_handle(), ciphers);
        }
        if (maxVersion) {
            // OpenSSL's default security level would not even offer the old versions.
            SSL_CTX_set_security_level(m_ctx.native_handle(), 0);
            SSL_CTX_set_min_proto_version(m_ctx.native_handle(), TLS1_VERSION);
            SSL_CTX_set_max_proto_version(m_ctx.native_handle(), *maxVersion);
        }
        m_stream.emplace(m_ioc, m_ctx);
        m_stream->set_verify_callback(ssl::host_name_verification(host));
        beast::get_lowest_layer(*m_stream).expires_after(20s);
        beast::get_lowest_layer(*m_stream).connect({asio::ip::make_address(host), port});
        m_stream->handshake(ssl::stream_base::client); // throws when the server or its certificate is refused
    }

    /// One POST of `body` on the kept-alive connection.
    http::response<http::string_body> post(std::string body) {
        http::request<http::string_body> req{http::verb::post, testsupport::kEndpoint, 11};
        req.set(http::field::host, m_host);
        req.set(http::field::content_type, "application/json");
        if (!m_token.empty())
            req.set(http::field::authorization, "Bearer " + m_token);
        req.keep_alive(true);
        req.body() = std::move(body);
        req.prepare_payload();
        beast::get_lowest_layer(*m_stream).expires_after(20s);
        http::write(*m_stream, req);
        http::response<http::string_body> res;
        http::read(*m_stream, m_buffer, res);
        return res;
    }

    /// The response object of one call; the HTTP status must be 200.
    json::value call(const std::string& method, json::array params) {
        json::object body{
            {"jsonrpc", "2.0"}, {"id", m_nextId++}, {"method", method}, {"params", std::move(params)}};
        const auto res = post(json::serialize(body));
        if (res.result() != http::status::ok)
            throw std::runtime_error("HTTP " + std::to_string(res.result_int()) + ": " + res.body());
        return json::parse(res.body());
    }

    /// Sends `request` as it is (a whole HTTP request, well formed or not) and reads the answer.
    http::response<http::string_body> exchangeRaw(const std::string& request) {
        beast::get_lowest_layer(*m_stream).expires_after(20s);
        asio::write(*m_stream, asio::buffer(request));
        http::response<http::string_body> res;
        http::read(*m_stream, m_buffer, res);
        return res;
    }

    /// What the next read gives: the server's close_notify shows as end of stream.
    beast::error_code nextReadError() {
        http::response<http::string_body> res;
        beast::error_code ec;
        beast::get_lowest_layer(*m_stream).expires_after(20s);
        http::read(*m_stream, m_buffer, res, ec);
        return ec;
    }

    void login(const std::string& op, const std::string& password) {
        const json::value r = call("Login", {op, password});
        m_token = std::string(r.at("result").at("token").as_string());
    }

private:
    asio::io_context m_ioc;
    ssl::context m_ctx;
    std::optional<beast::ssl_stream<beast::tcp_stream>> m_stream;
    beast::flat_buffer m_buffer;
    std::string m_host, m_token;
    std::int64_t m_nextId = 1;
};

// The small sample, one free operator, and the server on it with the certificate in its config file.
struct TlsServed {
    explicit TlsServed(std::vector<std::string> extraConfig = {}, bool rsa = false)
        : database("sqlite"), certificate(files, "server", rsa) {
        password = testsupport::readFirstLine(database.addOperator(kFreeOperator, "0001", false));
        extraConfig.push_back("tls_cert_file = " + certificate.cert);
        extraConfig.push_back("tls_key_file = " + certificate.key);
        server.emplace(database.location(), std::vector<std::string>{}, extraConfig);
    }
    unsigned short port() const { return static_cast<unsigned short>(server->port()); }
    std::unique_ptr<TlsClient> client() const {
        return std::make_unique<TlsClient>(server->host(), port(), certificate.cert);
    }

    testsupport::TempDir files{"evolcusto-tls"};
    testsupport::SampleDatabase database;
    Certificate certificate;
    std::string password;
    std::optional<testsupport::ServerProcess> server;
};

TEST(ServerTls, LogsInAndCallsOverHttpsWithTheConfiguredCertificate) {
    TlsServed served;
    // The first line is the same as over plain HTTP: the tools that wait for it need no change.
    const std::string out = served.server->output();
    EXPECT_TRUE(
        std::regex_search(out, std::regex("^evolcusto-server: listening on 127\\.0\\.0\\.1:[0-9]+\n")))
        << out;

    auto c = served.client();
    c->login(kFreeOperator, served.password);
    const json::value r = c->call("GetVoo", {"T", "0001", "0001"});
    ASSERT_TRUE(r.as_object().contains("result")) << json::serialize(r);
    EXPECT_TRUE(r.at("result").at("fields").is_array());
    EXPECT_TRUE(r.at("result").at("rows").is_array());
    // A second call on the same connection: keep-alive holds over TLS too.
    EXPECT_EQ(c->call("GetVoo", {"T", "0001", "0001"}).at("result"), r.at("result"));

    // Without a token the call is refused as over HTTP.
    TlsClient anonymous(served.server->host(), served.port(), served.certificate.cert);
    EXPECT_EQ(anonymous.call("GetVoo", {"T", "0001", "0001"}).at("error").at("code"), 1002);
}

TEST(ServerTls, OnlyAClientThatTrustsTheCertificateAndSpeaksTls12OrLaterConnects) {
    TlsServed served;
    const Certificate stranger(served.files, "stranger");
    // The client's check is real: a certificate it does not trust ends the handshake on its side.
    EXPECT_THROW(TlsClient(served.server->host(), served.port(), stranger.cert), boost::system::system_error);

    // The server's floor: a client that offers at most TLS 1.1 is refused by the server.
    EXPECT_THROW(TlsClient(served.server->host(), served.port(), served.certificate.cert, TLS1_1_VERSION),
                 boost::system::system_error);
    EXPECT_TRUE(served.server->waitForLog("unsupported protocol", 10s)) << served.server->callLog();

    TlsClient tls12(served.server->host(), served.port(), served.certificate.cert, TLS1_2_VERSION);
    EXPECT_EQ(tls12.call("Login", {kFreeOperator, served.password}).at("result").at("Operador"),
              kFreeOperator);
}

// TLS 1.2 with forward secrecy and authenticated encryption only (ECDHE with AES-GCM or ChaCha20-Poly1305):
// a client that offers only suites without forward secrecy, or CBC ones, is refused, with either kind of key.
TEST(ServerTls, Tls12AllowsOnlyEcdheWithAeadSuites) {
    for (const bool rsa : {false, true}) {
        SCOPED_TRACE(rsa ? "RSA key" : "EC key");
        TlsServed served({}, rsa);
        const std::string kx = rsa ? "ECDHE-RSA-" : "ECDHE-ECDSA-";
        const std::vector<std::pair<std::string, bool>> cases = {
            {kx + "AES128-GCM-SHA256", true},
            {kx + "AES256-GCM-SHA384", true},
            {kx + "CHACHA20-POLY1305", true},
            {kx + "AES128-SHA", false},    // CBC with SHA-1
            {kx + "AES256-SHA384", false}, // CBC
            {rsa ? "AES128-GCM-SHA256" : "ECDHE-ECDSA-AES128-SHA256",
             false}, // RSA key exchange: no forward secrecy
            {rsa ? "DHE-RSA-AES128-GCM-SHA256" : "ECDHE-ECDSA-AES256-SHA", false},
        };
        for (const auto& [ciphers, accepted] : cases) {
            SCOPED_TRACE(ciphers);
            if (accepted) {
                TlsClient c(served.server->host(), served.port(), served.certificate.cert, TLS1_2_VERSION,
                            ciphers.c_str());
                EXPECT_EQ(c.call("Login", {kFreeOperator, served.password}).at("result").at("Operador"),
                          kFreeOperator);
            } else {
                EXPECT_THROW(TlsClient(served.server->host(), served.port(), served.certificate.cert,
                                       TLS1_2_VERSION, ciphers.c_str()),
                             boost::system::system_error);
            }
        }
    }
}

TEST(ServerTls, APlainHttpClientIsDisconnectedWhileTlsClientsAreServed) {
    TlsServed served;
    auto before = served.client();
    before->login(kFreeOperator, served.password);

    RawConnection plain("127.0.0.1", served.port());
    ASSERT_TRUE(plain.write(httpPost(R"({"jsonrpc":"2.0","id":1,"method":"Login","params":["a","b"]})")));
    EXPECT_TRUE(plain.waitClosed(20s));
    EXPECT_EQ(plain.received().find("HTTP/1."), std::string::npos) << plain.received();
    EXPECT_TRUE(served.server->waitForLog("handshake TLS", 10s)) << served.server->callLog();

    // The connection opened before and a new one are both served.
    EXPECT_TRUE(before->call("GetVoo", {"T", "0001", "0001"}).as_object().contains("result"));
    auto after = served.client();
    after->login(kFreeOperator, served.password);
    EXPECT_TRUE(after->call("GetVoo", {"T", "0001", "0001"}).as_object().contains("result"));
}

// An answer after which the server closes (too large, malformed) must reach the client whole, with a
// clean TLS close after it, not a reset in the middle of the rest of the body it still sends.
TEST(ServerTls, AnswersThatCloseTheConnectionReachTheTlsClient) {
    TlsServed served({"max_body_bytes = 1024"});
    struct Case {
        const char* what;
        std::string request;
        unsigned status;
    } cases[] = {
        {"body over the limit", httpPost(std::string(std::size_t{2} * 1024 * 1024, ' ')), 413},
        {"malformed request", "P@ST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = served.client();
        const auto res = client->exchangeRaw(c.request);
        EXPECT_EQ(res.result_int(), c.status) << res.body();
        EXPECT_EQ(json::parse(res.body()).at("error").at("code"), -32600);
        EXPECT_EQ(client->nextReadError(), http::error::end_of_stream);
    }
    // The server still serves after it.
    EXPECT_EQ(served.client()->call("Login", {kFreeOperator, served.password}).at("result").at("Operador"),
              kFreeOperator);
}

TEST(ServerTls, AHandshakeThatStallsIsDroppedAtTheReadDeadline) {
    TlsServed served({"read_timeout_seconds = 2"});
    // One that never starts the handshake, one that stops in the middle of its first record.
    RawConnection silent("127.0.0.1", served.port());
    RawConnection half("127.0.0.1", served.port());
    ASSERT_TRUE(half.write(std::string("\x16\x03\x01\x02\x00", 5)));

    // Meanwhile a TLS client is served.
    auto c = served.client();
    c->login(kFreeOperator, served.password);
    EXPECT_TRUE(c->call("GetVoo", {"T", "0001", "0001"}).as_object().contains("result"));

    EXPECT_TRUE(silent.waitClosed(20s));
    EXPECT_TRUE(half.waitClosed(20s));
    EXPECT_TRUE(served.server->waitForLog("tempo esgotado (handshake TLS)", 10s)) << served.server->callLog();
    EXPECT_TRUE(served.server->running());
}

TEST(ServerTls, UnusableCertificateSettingsAreRefusedAtStartNamingTheFile) {
    testsupport::TempDir files("evolcusto-tls");
    const Certificate good(files, "good");
    const Certificate other(files, "other");
    const std::string tokenKey = files.write("token.key", std::string(32, 'k'));
    const std::string garbage = files.write("garbage.crt", "not a certificate\n");
    const std::string locked = files.file("locked.key");
    openssl({"pkey", "-in", good.key, "-aes256", "-passout", "pass:secret", "-out", locked});
    const std::string missing = files.file("missing.pem");
    testsupport::SampleDatabase database("sqlite");
    const std::vector<std::string> base{"--database", database.location(), "--token-key-file", tokenKey};

    struct Case {
        const char* what;
        std::vector<std::string> tls;
        std::string says;
        std::string alsoSays;
    } cases[] = {
        {"certificate without key", {"--tls-cert-file", good.cert}, "tls_key_file", "tls_cert_file"},
        {"key without certificate", {"--tls-key-file", good.key}, "tls_cert_file", "tls_key_file"},
        {"missing certificate",
         {"--tls-cert-file", missing, "--tls-key-file", good.key},
         missing,
         "tls_cert_file"},
        {"missing key", {"--tls-cert-file", good.cert, "--tls-key-file", missing}, missing, "tls_key_file"},
        {"not a certificate",
         {"--tls-cert-file", garbage, "--tls-key-file", good.key},
         garbage,
         "tls_cert_file"},
        {"a key as certificate",
         {"--tls-cert-file", good.key, "--tls-key-file", good.key},
         good.key,
         "tls_cert_file"},
        {"a certificate as key",
         {"--tls-cert-file", good.cert, "--tls-key-file", good.cert},
         good.cert,
         "tls_key_file"},
        {"key of another certificate",
         {"--tls-cert-file", good.cert, "--tls-key-file", other.key},
         other.key,
         "não corresponde"},
        // No terminal to ask on: refused at once, never a prompt that holds the start.
        {"key with a password", {"--tls-cert-file", good.cert, "--tls-key-file", locked}, locked, "senha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = base;
        args.insert(args.end(), c.tls.begin(), c.tls.end());
        testsupport::ProcessOptions options;
        options.timeout = 30s;
        const testsupport::ProcessResult r =
            testsupport::runProcess(testsupport::serverPath(), args, options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.alsoSays), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // The same refusal from the config file, which is where the settings usually live.
    const std::string config =
        files.write("half.conf", "token_key_file = " + tokenKey + "\ntls_cert_file = " + good.cert + "\n");
    const auto r = testsupport::runProcess(testsupport::serverPath(),
                                           {"--database", database.location(), "--config", config});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("tls_key_file"), std::string::npos) << r.err;
}

} // namespace
} // namespace evolcusto::transporttest

#include "appserver/net/TlsContext.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <fstream>

namespace evolcusto::appserver::net {

namespace ssl = boost::asio::ssl;

namespace {

constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

void requireReadable(const std::string& path, const char* setting) {
    std::ifstream in(path, std::ios::binary);
    if (!in || in.peek() == std::ifstream::traits_type::eof())
        throw TlsSetupError(std::string("não foi possível ler ") + setting + " " + path +
                            " (arquivo PEM inexistente, vazio ou sem permissão de leitura)");
}

// OpenSSL's own reason for the last failure, for the operator who has to fix the file.
std::string opensslReason() {
    const unsigned long e = ERR_peek_last_error();
    ERR_clear_error();
    if (e == 0)
        return {};
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return std::string(" (") + text + ")";
}

// Refuses a password: the caller reports a protected key as unusable instead of waiting on a prompt.
int noPassword(char*, int, int, void*) {
    return 0;
}

// Whether the file holds a private key we can use, read on its own so that a bad key and a key that
// belongs to another certificate get different messages.
bool holdsPrivateKey(const std::string& path) {
    BIO* bio = BIO_new_file(path.c_str(), "r");
    if (!bio)
        return false;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, noPassword, nullptr);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return key != nullptr;
}

} // namespace

std::shared_ptr<ssl::context> makeServerTlsContext(const std::string& certFile, const std::string& keyFile) {
    requireReadable(certFile, "tls_cert_file");
    requireReadable(keyFile, "tls_key_file");

    auto ctx = std::make_shared<ssl::context>(ssl::context::tls_server);
    ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                     ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    // TLS 1.2 as the usual intermediate profile has it, without its DHE suites: ECDHE key exchange (forward
    // secrecy) with AES-GCM or ChaCha20-Poly1305 (authenticated encryption), nothing with CBC or SHA-1.
    // TLS 1.3's suites all are so already.
    if (SSL_CTX_set_cipher_list(ctx->native_handle(), kTls12Ciphers) != 1)
        throw TlsSetupError("as cifras TLS 1.2 não puderam ser definidas" + opensslReason());
    // Without a callback OpenSSL would ask for a key's password on the terminal and block the start.
    ctx->set_password_callback([](std::size_t, ssl::context::password_purpose) { return std::string(); });

    ERR_clear_error();
    boost::system::error_code ec;
    ctx->use_certificate_chain_file(certFile, ec);
    if (ec)
        throw TlsSetupError("tls_cert_file " + certFile + " não contém um certificado PEM válido" +
                            opensslReason());
    if (!holdsPrivateKey(keyFile))
        throw TlsSetupError("tls_key_file " + keyFile + " não contém uma chave privada PEM válida sem senha" +
                            opensslReason());
    ERR_clear_error();
    // OpenSSL refuses here a key of the certificate's kind that is not its key; check_private_key
    // catches a key of another kind.
    ctx->use_private_key_file(keyFile, ssl::context::pem, ec);
    if (ec || SSL_CTX_check_private_key(ctx->native_handle()) != 1) {
        ERR_clear_error();
        throw TlsSetupError("a chave em tls_key_file " + keyFile +
                            " não corresponde ao certificado em "
                            "tls_cert_file " +
                            certFile);
    }
    return ctx;
}

} // namespace evolcusto::appserver::net

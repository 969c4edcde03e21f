#pragma once
// The server side of TLS: a context loaded from a PEM certificate (chain) file and a PEM private key file,
// accepting TLS 1.2 and later only. Every failure is a TlsSetupError whose message names the file and the
// setting, so that the process can refuse to start with it; a key protected by a password is refused
// rather than prompted for, since the server has no terminal to ask on.

#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace evolcusto::appserver::net {

struct TlsSetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Throws TlsSetupError when a file is unreadable, is not PEM of the right kind, or the key does not
/// belong to the certificate.
std::shared_ptr<boost::asio::ssl::context> makeServerTlsContext(const std::string& certFile,
                                                                const std::string& keyFile);

} // namespace evolcusto::appserver::net

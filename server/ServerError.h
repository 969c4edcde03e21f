#pragma once
// The one exception the wire client throws. what() and message() hold a short Portuguese text for the
// user, with the server's or the transport's words and the address; never a password or a token.

#include <QString>
#include <stdexcept>

namespace evolcusto::server {

// The server's error codes the client words itself (docs/wire-protocol.md lists them all).
namespace rpcCode {
inline constexpr int limit = 1005;   // a limit of the server passed
inline constexpr int badData = 1006; // data in the database the cost rules cannot work with
inline constexpr int databaseUnavailable = 1007; // the server cannot reach its database
inline constexpr int databaseBusy = 1008;        // the database held by another operation past the deadline
} // namespace rpcCode

class ServerError : public std::runtime_error {
public:
    enum class Kind {
        Refused,   // no connection could be made (refused, unknown host, unreachable)
        Timeout,   // no answer within the client's timeout
        Http,      // an HTTP status other than 200 without a JSON-RPC error
        Protocol,  // the answer is not HTTP, not JSON or not JSON-RPC
        Rpc,       // a JSON-RPC error answer; code() is the server's code
        Busy,      // a call was made while another one was waiting
        Packet,    // a result that is not a valid data packet
        Cancelled, // the connection was closed while the call waited
        Tls,       // the secure connection failed: handshake, an untrusted or mismatching certificate
        Memory,    // the answer did not fit in this machine's memory
    };

    ServerError(Kind kind, int code, const QString& message);

    Kind kind() const { return m_kind; }
    // The JSON-RPC error code for Kind::Rpc, the HTTP status for Kind::Http, 0 otherwise.
    int code() const { return m_code; }
    QString message() const { return m_message; }

    // A JSON-RPC error answer (Kind::Rpc) as a person reads it: the server's text and its address, led for
    // the codes that are not fixed by trying again by a sentence saying what kind of trouble it is.
    static ServerError rpc(int code, const QString& serverText, const QString& address);

private:
    Kind m_kind;
    int m_code;
    QString m_message;
};

} // namespace evolcusto::server

#pragma once
// The errors a call can end with. The dispatcher turns an RpcError into a JSON-RPC error with its code and
// message; the message is shown to the user, so it is short Portuguese and never holds a password or token.
// Any other exception leaving a method becomes 1004 with a generic message (its text goes to the log only).
// The codes and what each means are listed for callers in docs/wire-protocol.md.

#include <stdexcept>
#include <string>
#include <string_view>

namespace evolcusto::appserver::seam {

namespace errc {
inline constexpr int parseError = -32700;
inline constexpr int invalidRequest = -32600;
inline constexpr int methodNotFound = -32601;
inline constexpr int argument = 1001;
inline constexpr int auth = 1002;
inline constexpr int rights = 1003;
inline constexpr int internal = 1004;
inline constexpr int limit = 1005;
inline constexpr int badData = 1006;
inline constexpr int databaseUnavailable = 1007;
inline constexpr int databaseBusy = 1008;
} // namespace errc

struct RpcError : std::runtime_error {
    RpcError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

/// 1001. `ArgumentError(2, "data inicial", "data inválida \"2025-13-01\"")` reads
/// `Argumento 2 (data inicial): data inválida "2025-13-01".` (index 1-based, final period added).
struct ArgumentError : RpcError {
    ArgumentError(int index, std::string_view name, std::string_view problem);
    /// A message that names no single argument (e.g. the argument count).
    explicit ArgumentError(const std::string& message) : RpcError(errc::argument, message) {}
};

/// 1002. The default message is the one given for a wrong operator or password.
struct AuthError : RpcError {
    AuthError();
    explicit AuthError(const std::string& message) : RpcError(errc::auth, message) {}
};

/// 1003. Names the branch the operator may not see.
struct RightsError : RpcError {
    explicit RightsError(std::string_view branch);
};

/// 1005. A limit of the server passed by a well-formed call (e.g. an answer larger than the server sends);
/// the message names the limit and what the caller can do.
struct LimitError : RpcError {
    explicit LimitError(const std::string& message) : RpcError(errc::limit, message) {}
};

/// 1006. The database holds what the cost rules cannot work with (e.g. a recipe whose composition contains
/// itself); the message names the row to correct.
struct BadDataError : RpcError {
    explicit BadDataError(const std::string& message) : RpcError(errc::badData, message) {}
};

/// 1007. The database server cannot be reached: the connection was lost and could not be made again.
struct DatabaseUnavailableError : RpcError {
    DatabaseUnavailableError();
};

/// 1008. A lock held elsewhere (or a statement) outlasted the call's deadline.
struct DatabaseBusyError : RpcError {
    DatabaseBusyError();
};

} // namespace evolcusto::appserver::seam

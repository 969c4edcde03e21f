#pragma once
// JSON-RPC 2.0 over one request body: a single call or a batch; notifications (no "id") run but get no
// answer. Login is answered here; every other method needs a valid bearer token, checked before the method
// runs. This is the one place where exceptions become JSON-RPC errors: RpcError keeps its code and message,
// anything else becomes 1004 with a generic message and its text goes to the log only; a database that
// cannot be reached is 1007 and one whose locks outlast a call's deadline 1008.
// Runs on a worker thread; the caller passes that thread's database connection.
// Bounds (DispatchLimits): calls per batch, Logins per request (each is a deliberate slow hash check), the
// size of the answer, and what one call may compute (seam::CallLimits). A token is checked once per
// request, signature first, then against the operator's current row.
// A method's answer given as JSON text (a data packet) goes into its reply as it is, never parsed again.

#include "appserver/logging/CallLog.h"
#include "appserver/seam/CallContext.h"
#include "appserver/seam/MethodTable.h"
#include "appserver/session/Login.h"
#include "appserver/session/TokenSigner.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace evolcusto::db {
class Database;
}

namespace evolcusto::appserver::jsonrpc {

struct DispatchLimits {
    std::size_t maxBatchCalls = 100;
    std::size_t maxLoginsPerRequest = 1;
    std::size_t maxAnswerBytes = std::size_t{32} * 1024 * 1024;
    /// How long one call may take at the database, waits for locks included (db::Database::setDeadline).
    std::chrono::milliseconds callTimeout{10000};
    seam::CallLimits call;
};

class Dispatcher {
public:
    Dispatcher(const seam::MethodTable& methods, const session::LoginService& login,
               const session::TokenSigner& signer, logging::CallLog& log, DispatchLimits limits = {});

    /// The answer body, or nullopt when the body held only notifications. `clientAddress`: the peer's IP
    /// address, for the login throttle and its log lines.
    std::optional<std::string> handle(std::string_view body, std::string_view authorization,
                                      db::Database& db, const std::string& clientAddress = "-") const;

    /// A request body being answered (Dispatcher.cpp).
    struct Request;
    /// handle() in steps, so that a batch takes turns with other work: begin() parses the body, each
    /// step() runs one call (true once nothing is left), answer() gives what handle() would have. A
    /// request may move between threads between steps, each step running with that thread's connection.
    std::shared_ptr<Request> begin(std::string_view body, std::string_view authorization,
                                   const std::string& clientAddress = "-") const;
    bool step(Request& request, db::Database& db) const;
    static std::optional<std::string> answer(Request& request);
    /// Whether what is left of the request is one call to a quick read (seam::MethodTable::quickRead), or
    /// nothing that needs the database (an answer already made, such as a parse error's). A batch is never
    /// one: its calls take turns with other requests' on the workers.
    bool onlyQuickRead(const Request& request) const;

    static constexpr std::string_view kGenericInternal =
        "Falha interna no servidor de custos. Tente de novo; se persistir, avise o suporte.";

private:
    struct Caller;
    struct Reply;
    Reply call(const boost::json::value& request, Caller& caller, db::Database& db, bool& answer) const;
    void append(Request& request, Reply reply) const;
    seam::Answer runWithRetries(std::string_view method, const boost::json::array& params, Caller& caller,
                                db::Database& db) const;
    /// `wrote` is set once the call may have written.
    seam::Answer run(std::string_view method, const boost::json::array& params, Caller& caller,
                     db::Database& db, bool& wrote) const;

    static constexpr int kConflictAttempts = 4;

    const seam::MethodTable& m_methods;
    const session::LoginService& m_login;
    const session::TokenSigner& m_signer;
    logging::CallLog& m_log;
    DispatchLimits m_limits;
};

} // namespace evolcusto::appserver::jsonrpc

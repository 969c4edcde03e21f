#include "appserver/jsonrpc/Dispatcher.h"

#include "appserver/jsonrpc/Wire.h"
#include "appserver/seam/Errors.h"

#include "db/Database.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace evolcusto::appserver::jsonrpc {

using logging::CallLog;
using seam::ArgumentError;
using seam::AuthError;
using seam::CallContext;
using seam::Method;
using seam::MethodTable;
using seam::RpcError;
using session::LoginService;
using session::TokenSigner;
namespace errc = seam::errc;

namespace json = boost::json;
using SteadyClock = std::chrono::steady_clock;

namespace {

// A number id must be one JSON can carry back: 1e400 parses as infinity, which has no JSON form.
bool validId(const json::value& id) {
    if (id.is_double())
        return std::isfinite(id.get_double());
    return id.is_string() || id.is_number() || id.is_null();
}

std::string_view bearerToken(std::string_view authorization) {
    constexpr std::string_view scheme = "bearer ";
    if (authorization.size() <= scheme.size())
        return {};
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = authorization[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i])
            return {};
    }
    auto token = authorization.substr(scheme.size());
    while (!token.empty() && token.front() == ' ')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ')
        token.remove_suffix(1);
    return token;
}

} // namespace

// The token of one HTTP request, checked at most once however many calls its batch holds; and how many
// Logins the request has asked for so far.
struct Dispatcher::Caller {
    std::string authorization;
    std::string address;
    std::optional<TokenSigner::Verified> verified;
    std::optional<bool> current; // the token's stamp matches the operator's row
    std::size_t logins = 0;
};

// One call's reply: the id it answers and either the method's answer or the error object.
struct Dispatcher::Reply {
    json::value id;
    seam::Answer result;
    std::optional<json::object> error;
};

// A request being answered: its parsed body, its caller, the calls still to run and the answer so far.
struct Dispatcher::Request {
    // The request lives only while it is answered: its values go into one arena (a small request fits in
    // the buffer given first), freed at once at the end instead of node by node. Nothing made from it may
    // outlive the request.
    std::array<unsigned char, 4096> arena; // NOLINT(cppcoreguidelines-pro-type-member-init): the arena's raw memory
    json::monotonic_resource resource{arena.data(), arena.size()};
    json::value body;
    Caller caller;
    const json::array* batch = nullptr; // null for a single call
    std::size_t next = 0;               // the next call of the batch to run
    bool finished = false;
    std::optional<std::string> answer; // set when finished; empty when nothing is to be answered
    // Each reply is written out as soon as it is made, so a batch holds one reply in memory at a time.
    std::string out;
    std::size_t answered = 0;

    Request(std::string authorization, std::string address)
        : caller{std::move(authorization), std::move(address), std::nullopt, std::nullopt, 0} {}
    void finish(std::optional<std::string> text) {
        finished = true;
        answer = std::move(text);
    }
};

Dispatcher::Dispatcher(const MethodTable& methods, const LoginService& login, const TokenSigner& signer,
                       CallLog& log, DispatchLimits limits)
    : m_methods(methods), m_login(login), m_signer(signer), m_log(log), m_limits(limits) {}

// Body and authorization come from one net::RpcRequest, named at the one call.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::optional<std::string> Dispatcher::handle(std::string_view body, std::string_view authorization,
                                              db::Database& db, const std::string& clientAddress) const {
    const auto request = begin(body, authorization, clientAddress);
    while (!step(*request, db)) {
    }
    return answer(*request);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as handle()
std::shared_ptr<Dispatcher::Request> Dispatcher::begin(std::string_view body, std::string_view authorization,
                                                       const std::string& clientAddress) const {
    const auto started = SteadyClock::now();
    auto r = std::make_shared<Request>(std::string(authorization), clientAddress);
    boost::system::error_code ec;
    r->body = json::parse(body, ec, &r->resource);
    if (ec) {
        m_log.call("-", SteadyClock::now() - started, errc::parseError);
        r->finish(errorBody(errc::parseError, "Requisição inválida: o corpo não é JSON."));
        return r;
    }
    if (!r->body.is_array())
        return r;
    const auto& batch = r->body.get_array();
    if (batch.empty()) {
        m_log.call("-", SteadyClock::now() - started, errc::invalidRequest);
        r->finish(errorBody(errc::invalidRequest, "Requisição inválida: lote vazio."));
    } else if (batch.size() > m_limits.maxBatchCalls) {
        m_log.call("-", SteadyClock::now() - started, errc::invalidRequest, "lote grande demais");
        r->finish(errorBody(errc::invalidRequest, "Requisição inválida: lote de " + std::to_string(batch.size()) +
                                                      " chamadas; o limite é de " +
                                                      std::to_string(m_limits.maxBatchCalls) + "."));
    } else {
        r->batch = &batch;
        r->out = "[";
    }
    return r;
}

bool Dispatcher::step(Request& r, db::Database& db) const {
    if (r.finished)
        return true;
    if (!r.batch) {
        bool answer = true;
        Reply reply = call(r.body, r.caller, db, answer);
        if (answer)
            append(r, std::move(reply));
        r.finish(answer ? std::optional<std::string>(std::move(r.out)) : std::nullopt);
        return true;
    }
    bool answer = true;
    Reply reply = call((*r.batch)[r.next++], r.caller, db, answer);
    if (answer)
        append(r, std::move(reply));
    if (r.next < r.batch->size())
        return false;
    if (r.answered == 0) {
        r.finish(std::nullopt);
    } else {
        r.out += "]";
        r.finish(std::move(r.out));
    }
    return true;
}

bool Dispatcher::onlyQuickRead(const Request& r) const {
    if (r.finished)
        return true;
    if (r.batch)
        return false;
    const auto* o = r.body.if_object();
    const auto* method = o ? o->if_contains("method") : nullptr;
    return method && method->is_string() && m_methods.quickRead(method->get_string());
}

std::optional<std::string> Dispatcher::answer(Request& request) {
    return std::move(request.answer);
}

// Adds a reply to the answer; one that would take the answer past its limit is replaced by an error
// saying so.
void Dispatcher::append(Request& r, Reply reply) const {
    const auto tooLarge = [&](const json::value& id) {
        m_log.call("-", {}, errc::limit, "resposta grande demais");
        return json::serialize(errorObject(id, errc::limit,
                                           "Resposta grande demais: passaria do limite de " +
                                               std::to_string(m_limits.maxAnswerBytes) +
                                               " bytes. Reduza o período ou divida o pedido."));
    };
    std::string& out = r.out;
    const std::size_t room = m_limits.maxAnswerBytes - std::min(m_limits.maxAnswerBytes, out.size() + 2);
    out += r.answered++ ? "," : "";
    if (reply.error) {
        const std::string text = json::serialize(*reply.error);
        out += text.size() <= room ? text : tooLarge(reply.id);
        return;
    }
    // {"jsonrpc":"2.0","id":ID,"result":ANSWER}, the answer's text spliced in unchanged.
    constexpr std::string_view head = R"({"jsonrpc":"2.0","id":)";
    constexpr std::string_view result = R"(,"result":)";
    const std::string id = json::serialize(reply.id);
    const std::string& text = reply.result.text();
    const std::size_t size = head.size() + id.size() + result.size() + text.size() + 1;
    if (size > room) {
        out += tooLarge(reply.id);
        return;
    }
    if (out.capacity() < out.size() + size) // one allocation for a single reply, doubling in a batch
        out.reserve(std::max(out.size() + size, 2 * out.capacity()));
    out += head;
    out += id;
    out += result;
    out += text;
    out += '}';
}

Dispatcher::Reply Dispatcher::call(const json::value& request, Caller& caller, db::Database& db,
                                   bool& answer) const {
    const auto started = SteadyClock::now();
    const auto* o = request.if_object();
    const json::value* id = o ? o->if_contains("id") : nullptr;
    const json::value nullId;
    const json::value& replyId = (id && validId(*id)) ? *id : nullId;

    const auto* version = o ? o->if_contains("jsonrpc") : nullptr;
    const auto* method = o ? o->if_contains("method") : nullptr;
    const auto* params = o ? o->if_contains("params") : nullptr;
    if (!o || !version || !version->is_string() || version->get_string() != "2.0" || !method ||
        !method->is_string() || (id && !validId(*id))) {
        m_log.call("-", SteadyClock::now() - started, errc::invalidRequest);
        return {replyId,
                {},
                errorObject(replyId, errc::invalidRequest,
                            "Requisição inválida: não é uma chamada JSON-RPC 2.0.")};
    }
    answer = id != nullptr;
    const std::string_view name = method->get_string();

    int code = 0;
    std::string message;
    std::string detail;
    seam::Answer result;
    try {
        if (params && !params->is_array() && !params->is_null())
            throw ArgumentError("Os argumentos devem ser uma lista posicional.");
        static const json::array noParams;
        const json::array& list = (params && params->is_array()) ? params->get_array() : noParams;
        result = runWithRetries(name, list, caller, db);
    } catch (const RpcError& e) {
        code = e.code;
        message = e.what();
    } catch (const db::ConnectionLostError& e) {
        const seam::DatabaseUnavailableError unavailable;
        code = unavailable.code;
        message = unavailable.what();
        detail = e.what();
    } catch (const db::BusyError& e) {
        const seam::DatabaseBusyError busy;
        code = busy.code;
        message = busy.what();
        detail = e.what();
    } catch (const db::ConflictError& e) { // conflicts that outlasted the retries: a database that busy
        const seam::DatabaseBusyError busy;
        code = busy.code;
        message = busy.what();
        detail = e.what();
    } catch (const db::UnavailableError& e) {
        code = errc::internal;
        message = e.what();
        detail = e.what();
    } catch (const db::PermissionError& e) {
        code = errc::internal;
        message = e.what();
        detail = e.what();
    } catch (const std::exception& e) {
        code = errc::internal;
        message = kGenericInternal;
        detail = e.what();
    } catch (...) {
        code = errc::internal;
        message = kGenericInternal;
        detail = "exceção desconhecida";
    }
    m_log.call(name, SteadyClock::now() - started, code, detail);

    if (code != 0)
        return {replyId, {}, errorObject(replyId, code, message)};
    return {replyId, std::move(result), std::nullopt};
}

// The call under its deadline, run again when the database failed it in a way that left nothing done:
// once after a lost connection (replaced by then) when it had only read, since a write whose connection
// went may have been done; a few times after a deadlock or serialization conflict, which the database
// resolved by undoing the whole transaction (every write here is one transaction, or one statement, that
// replaces or deletes the session's own rows, so running it again writes the same).
seam::Answer Dispatcher::runWithRetries(std::string_view name, const json::array& params, Caller& caller,
                                        db::Database& db) const {
    const db::CallDeadline deadline(db, SteadyClock::now() + m_limits.callTimeout);
    bool reconnected = false;
    for (int conflicts = 0;; ) {
        const std::size_t logins = caller.logins;
        bool wrote = false;
        try {
            return run(name, params, caller, db, wrote);
        } catch (const db::ConnectionLostError& e) {
            if (reconnected || wrote)
                throw;
            reconnected = true;
            m_log.note(CallLog::printable(name) + " repetida após perda da conexão com o banco: " + e.what());
        } catch (const db::ConflictError& e) {
            if (++conflicts >= kConflictAttempts)
                throw;
            m_log.note(CallLog::printable(name) + " repetida após conflito com outra transação: " + e.what());
            // The other transaction of the conflict goes first: a short wait, longer each time, and
            // different per call, so the two do not meet again at once.
            const auto spread = SteadyClock::now().time_since_epoch().count() % 10;
            std::this_thread::sleep_for(std::chrono::milliseconds(5LL * conflicts + spread));
        }
        caller.logins = logins; // the Login run again is the same one
    }
}

seam::Answer Dispatcher::run(std::string_view name, const json::array& params, Caller& caller,
                             db::Database& db, bool& wrote) const {
    if (name == "Login") {
        // Each password check is slow on purpose: a request may ask for only so many of them.
        json::value answer = m_login.login(db, params, caller.address, [&] {
            if (++caller.logins > m_limits.maxLoginsPerRequest)
                throw RpcError(errc::invalidRequest, "Requisição inválida: no máximo " +
                                                         std::to_string(m_limits.maxLoginsPerRequest) +
                                                         " Login por requisição.");
        });
        // The client tells its user about a too long period before asking for it.
        if (json::object* o = answer.if_object())
            (*o)["maxRangeDays"] = m_limits.call.maxRangeDays;
        return answer;
    }

    const Method* method = m_methods.find(name);
    if (!method)
        throw RpcError(errc::methodNotFound, "Método desconhecido: " + CallLog::printable(name) + ".");

    const std::string_view token = bearerToken(caller.authorization);
    if (token.empty())
        throw AuthError("Sessão não iniciada: entre no sistema antes de continuar.");
    if (!caller.verified)
        caller.verified = m_signer.verify(token, TokenSigner::Clock::now());
    switch (caller.verified->status) {
    case TokenSigner::Status::Valid:
        break;
    case TokenSigner::Status::Expired:
        throw AuthError("Sessão expirada: entre no sistema de novo.");
    default:
        throw AuthError("Sessão inválida: entre no sistema de novo.");
    }

    // A method that only reads runs its statements and the session check in one read transaction.
    const bool readOnly = m_methods.readOnly(name);
    std::optional<db::ReadTransaction> reads;
    if (readOnly)
        reads.emplace(db);

    // Deleting the operator, binding it to another branch or changing its password ends its sessions.
    // A method that writes checks first. One that only reads sends the check ahead of its first statement
    // (on PostgreSQL both then cost one round trip) and has its answer, or its error, dropped when the
    // session has ended: whatever it read reaches no one.
    const seam::Session& session = caller.verified->session;
    std::function<std::optional<std::string>()> stampAhead;
    if (!caller.current) {
        if (readOnly)
            stampAhead = m_login.operatorStampAhead(db, session.operatorCode);
        else
            caller.current = m_login.operatorStamp(db, session.operatorCode) == session.operatorStamp;
    }
    const auto requireCurrent = [&] {
        if (stampAhead) {
            caller.current = stampAhead() == session.operatorStamp;
            stampAhead = nullptr;
        }
        if (!*caller.current)
            throw AuthError("Sessão encerrada: o cadastro do operador mudou. Entre no sistema de novo.");
    };
    if (!stampAhead)
        requireCurrent();

    CallContext ctx{session, db, m_limits.call};
    seam::Answer answer;
    wrote = !readOnly;
    try {
        answer = (*method)(ctx, params);
    } catch (...) {
        requireCurrent();
        throw;
    }
    requireCurrent();
    return answer;
}

} // namespace evolcusto::appserver::jsonrpc

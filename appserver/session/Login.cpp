/*
 * Turns an operator code and password into a signed session token, and recomputes the stamp that
 * ties a session to its operator's row. A login passes the argument checks, the caller's hook, the
 * throttle, one query and one hash check, in that order, and its outcome is reported to the
 * throttle before a token is signed. Login and both stamp readers build their digest through the
 * same stampText, so a later stamp equals the one in the token as long as the row is unchanged.
 */
#include "appserver/session/Login.h"

#include "appserver/logging/CallLog.h"
#include "appserver/seam/Args.h"
#include "appserver/seam/Errors.h"

#include "db/Database.h"
#include "db/Passwords.h"

#include <sodium.h>

namespace evolcusto::appserver::session {

using seam::Args;
using seam::AuthError;
using seam::Session;

namespace {
// Widths a caller may send; the columns are narrower, so this only bounds the work done on nonsense.
constexpr std::size_t kOperatorWidth = 30;
constexpr std::size_t kPasswordWidth = 1024;

// The constructor calls this once and keeps the result, so a login that needs the dummy pays for a
// verification but not for a new hash. The password behind it is 24 random bytes as 48 hex digits,
// wiped once hashed.
std::string dummyHash() {
    unsigned char raw[24];
    randombytes_buf(raw, sizeof raw);
    char hex[2 * sizeof raw + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    std::string h = db::hashPassword(hex);
    sodium_memzero(hex, sizeof hex);
    return h;
}

constexpr const char* kOperatorRow =
    "SELECT CDOPERADOR, CDFILIAL, IDMODUFILI, DSSENHAHASH FROM OPERADOR WHERE CDOPERADOR = ?";

// What the stamp covers: the columns whose change must end a session.
std::string stampText(const db::Result& r, const db::Row& row) {
    std::string s = db::asText(row[r.column("CDOPERADOR")]);
    for (const char* c : {"CDFILIAL", "IDMODUFILI", "DSSENHAHASH"}) {
        // The separator keeps neighbouring columns apart: without it "AB" followed by "C" would
        // give the same text as "A" followed by "BC". Changing the column order or the separator
        // changes the stamps of existing sessions too.
        s += '\x1f';
        s += db::textOr(row[r.column(c)], "");
    }
    return s;
}
} // namespace

LoginService::LoginService(const TokenSigner& signer, std::chrono::seconds sessionLifetime,
                           logging::CallLog& log, ThrottleSettings throttle)
    : m_signer(signer), m_lifetime(sessionLifetime), m_log(log), m_throttle(throttle),
      m_dummyHash(dummyHash()) {}

std::optional<std::string> LoginService::stampOf(const db::Result& operatorRow) const {
    if (operatorRow.rows.empty())
        return std::nullopt;
    return m_signer.stamp(stampText(operatorRow, operatorRow.rows.front()));
}

std::optional<std::string> LoginService::operatorStamp(db::Database& db, const std::string& operatorCode) const {
    return stampOf(db.query(kOperatorRow, {operatorCode}));
}

std::function<std::optional<std::string>()> LoginService::operatorStampAhead(db::Database& db,
                                                                             const std::string& operatorCode) const {
    // The closure captures this, so it must not outlive the service. It is mutable because the
    // pending result is a member of the closure and get() is called on it there.
    return [this, pending = db.queryAhead(kOperatorRow, {operatorCode})]() mutable { return stampOf(pending.get()); };
}

boost::json::value LoginService::login(db::Database& db, const boost::json::array& params,
                                       const std::string& clientAddress,
                                       const std::function<void()>& beforeCheck) const {
    Args args(params);
    args.expectCount(2);
    const std::string op = args.text(1, "operador", kOperatorWidth);
    const std::string password = args.text(2, "senha", kPasswordWidth);
    if (beforeCheck)
        beforeCheck();
    const std::string who =
        "operador \"" + logging::CallLog::printable(op, kOperatorWidth) + "\", endereço " + clientAddress;

    // Asked before the query and the hash check, so a held-up attempt costs neither. It is not
    // passed to failed() either, so retrying during the wait does not lengthen it.
    if (const auto wait = m_throttle.wait(op, clientAddress, LoginThrottle::Clock::now())) {
        m_log.note("entrada recusada sem conferir a senha (tentativas demais): " + who);
        throw AuthError("Muitas tentativas de entrada sem sucesso: aguarde " + std::to_string(wait->count()) +
                        " s e tente de novo.");
    }

    // The LEFT JOIN keeps an operator whose branch has no FILIAL row; an inner join would make
    // that operator look unknown. The three stamped columns must stay in this list, since
    // stampText looks them up by name.
    const auto r = db.query("SELECT o.CDOPERADOR, o.CDFILIAL, o.IDMODUFILI, o.DSSENHAHASH, f.NMFILIAL "
                            "FROM OPERADOR o LEFT JOIN FILIAL f ON f.CDFILIAL = o.CDFILIAL "
                            "WHERE o.CDOPERADOR = ?",
                            {op});
    // An unknown operator and one without a password cost the same hash check as a real one.
    const std::string hash = (r.rows.empty() || op.empty())
                                 ? std::string()
                                 : db::textOr(r.rows.front()[r.column("DSSENHAHASH")], "");
    // The verification stands first on purpose: with !hash.empty() in front, && would skip it for
    // a missing hash and the refusal would come back sooner.
    const bool ok = db::verifyPassword(hash.empty() ? m_dummyHash : hash, password) && !hash.empty();
    if (!ok) {
        m_throttle.failed(op, clientAddress, LoginThrottle::Clock::now());
        m_log.note("entrada recusada: " + who);
        throw AuthError();
    }
    m_throttle.succeeded(op, clientAddress);
    // There is a row here: ok requires a non-empty hash, which can only have come from one.
    const auto& row = r.rows.front();

    // One expiry goes into both the session id and the token, so the two agree on when the session
    // ends.
    const auto expiresAt = TokenSigner::Clock::now() + m_lifetime;
    Session s;
    s.sessionId = TokenSigner::newSessionId(expiresAt);
    s.operatorStamp = m_signer.stamp(stampText(r, row));
    s.operatorCode = db::asText(row[r.column("CDOPERADOR")]);
    s.homeBranch = db::textOr(row[r.column("CDFILIAL")], "");
    s.boundToBranch = db::textOr(row[r.column("IDMODUFILI")], "N") == "S";
    const std::string branchName = db::textOr(row[r.column("NMFILIAL")], "");

    return boost::json::object{{"token", m_signer.issue(s, expiresAt)},
                               {"FiliProc", s.homeBranch},
                               {"NomeFiliProc", branchName},
                               {"ModuFili", s.boundToBranch},
                               {"Operador", s.operatorCode}};
}

} // namespace evolcusto::appserver::session

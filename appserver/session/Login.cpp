#include "appserver/session/Login.h"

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

std::string dummyHash() {
    unsigned char raw[24];
    randombytes_buf(raw, sizeof raw);
    char hex[2 * sizeof raw + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    std::string h = db::hashPassword(hex);
    sodium_memzero(hex, sizeof hex);
    return h;
}
} // namespace

LoginService::LoginService(const TokenSigner& signer, std::chrono::seconds sessionLifetime)
    : m_signer(signer), m_lifetime(sessionLifetime), m_dummyHash(dummyHash()) {}

boost::json::value LoginService::login(db::Database& db, const boost::json::array& params) const {
    Args args(params);
    args.expectCount(2);
    const std::string op = args.text(1, "operador", kOperatorWidth);
    const std::string password = args.text(2, "senha", kPasswordWidth);

    const auto r = db.query("SELECT o.CDOPERADOR, o.CDFILIAL, o.IDMODUFILI, o.DSSENHAHASH, f.NMFILIAL "
                            "FROM OPERADOR o LEFT JOIN FILIAL f ON f.CDFILIAL = o.CDFILIAL "
                            "WHERE o.CDOPERADOR = ?",
                            {op});
    if (r.rows.empty() || op.empty()) {
        db::verifyPassword(m_dummyHash, password);
        throw AuthError();
    }
    const auto& row = r.rows.front();
    const std::string hash = db::textOr(row[r.column("DSSENHAHASH")], "");
    if (hash.empty() || !db::verifyPassword(hash, password))
        throw AuthError();

    Session s;
    s.sessionId = TokenSigner::newSessionId();
    s.operatorCode = db::asText(row[r.column("CDOPERADOR")]);
    s.homeBranch = db::textOr(row[r.column("CDFILIAL")], "");
    s.boundToBranch = db::textOr(row[r.column("IDMODUFILI")], "N") == "S";
    const std::string branchName = db::textOr(row[r.column("NMFILIAL")], "");

    const auto expiresAt = TokenSigner::Clock::now() + m_lifetime;
    return boost::json::object{{"token", m_signer.issue(s, expiresAt)},
                               {"FiliProc", s.homeBranch},
                               {"NomeFiliProc", branchName},
                               {"ModuFili", s.boundToBranch},
                               {"Operador", s.operatorCode}};
}

} // namespace evolcusto::appserver::session

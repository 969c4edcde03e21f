/*
 * Signs sessions into tokens, checks tokens that come back, and derives the row stamps and session
 * ids that go with them. issue() serialises the session to JSON and appends a MAC of it; verify()
 * first tries the calling thread's last valid token, then falls back to verifyFully(), which
 * checks the MAC before it parses the payload. Stamps use the same key as the MAC, so changing the
 * key invalidates both. Expiry is handled in whole Unix seconds throughout.
 */
#include "appserver/session/TokenSigner.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <sodium.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace evolcusto::appserver::session {

using seam::Session;

namespace json = boost::json;

namespace {

// sodium_init() returns 1 when the library is already initialised, so only a negative result is a
// failure and calling this repeatedly is fine.
void ensureSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium não pôde ser iniciada");
}

std::string toBase64(const unsigned char* data, std::size_t n) {
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length includes the terminating NUL that sodium_bin2base64 writes, so the buffer
    // needs that extra byte until it is cut off below.
    std::string out(sodium_base64_encoded_len(n, variant), '\0');
    sodium_bin2base64(out.data(), out.size(), data, n, variant);
    out.resize(out.size() - 1); // drop the terminating NUL
    return out;
}

bool fromBase64(std::string_view in, std::vector<unsigned char>& out) {
    // Neither half of a token is ever empty; and libsodium must not get the null data() of an empty one.
    if (in.empty())
        return false;
    // Base64 decodes four characters into three bytes, so a buffer as long as the text is large
    // enough.
    out.assign(in.size(), 0);
    std::size_t len = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first character outside the alphabet and still
    // reports success. Comparing end with the end of the input is what rejects trailing junk.
    if (sodium_base642bin(out.data(), out.size(), in.data(), in.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != in.data() + in.size())
        return false;
    out.resize(len);
    return true;
}

// Ids start at 1, so the 0 in a fresh LastValid matches no signer and an empty cache cannot hit.
std::atomic<std::uint64_t> g_nextKeyId{1};

// The last token this thread found valid, with the id of the key that signed it.
struct LastValid {
    std::uint64_t keyId = 0;
    std::string token;
    std::int64_t expires = 0;
    Session session;
};
// One entry per thread needs no lock, though signers used in turn on the same thread replace each
// other's entry.
thread_local LastValid t_lastValid;

std::int64_t unixSeconds(TokenSigner::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

const json::string* stringField(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v ? v->if_string() : nullptr;
}

} // namespace

TokenSigner TokenSigner::fromKeyFile(const std::string& path) {
    ensureSodium();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("não foi possível ler a chave dos tokens em " + path);
    // Whoever reads the key can sign a token for any operator: a key others may read is refused.
    struct stat st {};
    // Any group or other permission bit is enough to refuse the file, not just read: mode 640 and
    // mode 620 both fail.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw std::runtime_error("a chave dos tokens em " + path +
                                 " pode ser lida por outros usuários além do dono (use chmod 600 " + path + ")");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kKeyBytes) {
        sodium_memzero(bytes.data(), bytes.size());
        throw std::runtime_error("a chave dos tokens em " + path +
                                 " tem menos de 32 bytes; gere uma com "
                                 "'head -c 32 /dev/urandom > " +
                                 path + "'");
    }
    std::array<unsigned char, kKeyBytes> key{};
    // Exactly 32 bytes are used as they stand; a longer file is hashed to 32 so that all its bytes
    // count. A trailing newline therefore matters: 32 bytes plus a newline make 33 and yield a
    // different key.
    if (bytes.size() == kKeyBytes)
        std::copy(bytes.begin(), bytes.end(), key.begin());
    else
        crypto_generichash(key.data(), key.size(), bytes.data(), bytes.size(), nullptr, 0);
    sodium_memzero(bytes.data(), bytes.size());
    TokenSigner signer(key);
    // The signer has its own copy by now, and its destructor wipes that one.
    sodium_memzero(key.data(), key.size());
    return signer;
}

TokenSigner::TokenSigner(const std::array<unsigned char, kKeyBytes>& key)
    : m_key(key), m_keyId(g_nextKeyId.fetch_add(1)) {
    ensureSodium();
    static_assert(kKeyBytes == crypto_auth_KEYBYTES);
}

TokenSigner::~TokenSigner() {
    sodium_memzero(m_key.data(), m_key.size());
}

std::string TokenSigner::issue(const Session& s, Clock::time_point expiresAt) const {
    // Fractions of a second are dropped: an expiry at 1000.7 is stored as 1000, and verify()
    // treats the token as expired from 1000.0 on.
    const auto exp = std::chrono::duration_cast<std::chrono::seconds>(expiresAt.time_since_epoch()).count();
    const std::string payload = json::serialize(json::object{{"v", 1},
                                                             {"op", s.operatorCode},
                                                             {"sid", s.sessionId},
                                                             {"br", s.homeBranch},
                                                             {"bd", s.boundToBranch},
                                                             {"st", s.operatorStamp},
                                                             {"exp", exp}});
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
    unsigned char mac[crypto_auth_BYTES];
    // The MAC covers the raw JSON bytes, not their base64 text, so verification has to decode the
    // payload first.
    crypto_auth(mac, bytes, payload.size(), m_key.data());
    return toBase64(bytes, payload.size()) + "." + toBase64(mac, sizeof mac);
}

TokenSigner::Verified TokenSigner::verify(std::string_view token, Clock::time_point now) const {
    LastValid& last = t_lastValid;
    // Compared in constant time: how far a forged token matches the cached one must not show in the time.
    if (last.keyId == m_keyId && !token.empty() && last.token.size() == token.size() &&
        sodium_memcmp(last.token.data(), token.data(), token.size()) == 0) {
        Verified out;
        // A cached token that has run out is reported as Expired with an empty session, the same
        // answer verifyFully() gives.
        out.status = unixSeconds(now) >= last.expires ? Status::Expired : Status::Valid;
        if (out.status == Status::Valid)
            out.session = last.session;
        return out;
    }
    std::int64_t expires = 0;
    Verified out = verifyFully(token, now, expires);
    // Only a valid token replaces the cached one, so a bad token in between does not cost the next
    // good one its shortcut.
    if (out.status == Status::Valid) {
        last.keyId = m_keyId;
        last.token.assign(token);
        last.expires = expires;
        last.session = out.session;
    }
    return out;
}

TokenSigner::Verified TokenSigner::verifyFully(std::string_view token, Clock::time_point now,
                                               std::int64_t& expires) const {
    // The status starts as Malformed, so the early returns that set nothing report that.
    Verified out;
    constexpr std::size_t kMaxToken = 4096;
    const auto dot = token.find('.');
    if (token.size() > kMaxToken || dot == std::string_view::npos)
        return out;
    std::vector<unsigned char> payload, mac;
    // The split is at the first dot. A second dot would land in the MAC half, where it is outside
    // the base64 alphabet and fails the decoding.
    if (!fromBase64(token.substr(0, dot), payload) || !fromBase64(token.substr(dot + 1), mac))
        return out;
    // The length is tested first because crypto_auth_verify reads a fixed crypto_auth_BYTES from
    // mac, whatever the vector holds.
    if (mac.size() != crypto_auth_BYTES ||
        crypto_auth_verify(mac.data(), payload.data(), payload.size(), m_key.data()) != 0) {
        out.status = Status::BadSignature;
        return out;
    }

    // Signed by us, so the shape is ours; still read it defensively.
    boost::system::error_code ec;
    auto v = json::parse(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()), ec);
    // A parse error or a payload that is not an object leaves o null; the lookups below then give
    // null too, and the combined test returns Malformed.
    const auto* o = ec ? nullptr : v.if_object();
    const auto* op = o ? stringField(*o, "op") : nullptr;
    const auto* sid = o ? stringField(*o, "sid") : nullptr;
    const auto* br = o ? stringField(*o, "br") : nullptr;
    const auto* bd = o ? o->if_contains("bd") : nullptr;
    const auto* st = o ? stringField(*o, "st") : nullptr;
    const auto* exp = o ? o->if_contains("exp") : nullptr;
    if (!op || !sid || !br || !bd || !bd->is_bool() || !st || !exp || !exp->is_int64())
        return out;

    // The caller's expires is written only after the signature and the field types have passed.
    expires = exp->get_int64();
    if (unixSeconds(now) >= expires) {
        out.status = Status::Expired;
        return out;
    }
    out.status = Status::Valid;
    out.session = Session{std::string(*sid), std::string(*op), std::string(*br), bd->get_bool(), std::string(*st)};
    return out;
}

namespace {
// Zero-padding to 16 digits makes text order equal numeric order: 255 gives ...00ff, which sorts
// before 256 as ...0100. Times before 1970 are clamped to 0, since the unsigned cast would turn
// them into the largest values.
std::string hexSeconds(TokenSigner::Clock::time_point t) {
    const auto sec = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(sec < 0 ? 0 : sec));
    return buf;
}
} // namespace

std::string TokenSigner::newSessionId(Clock::time_point expiresAt) {
    ensureSodium();
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    char hex[2 * sizeof raw + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hexSeconds(expiresAt) + hex;
}

// The same data under the same key gives the same text, so two stamps can be compared as plain
// strings.
std::string TokenSigner::stamp(std::string_view data) const {
    unsigned char out[12];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       m_key.data(), m_key.size());
    return toBase64(out, sizeof out);
}

std::string TokenSigner::expiredBefore(Clock::time_point now) {
    // This is only the 16-digit prefix. An id expiring in this same second starts with it but is
    // longer, so it sorts after it.
    return hexSeconds(now);
}

} // namespace evolcusto::appserver::session

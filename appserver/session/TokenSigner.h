#pragma once
// Session tokens: the session's fields and an expiry, signed with HMAC-SHA-512-256 (libsodium crypto_auth)
// under the server's key. Any process holding the same key accepts the token, so a session does not depend
// on which server answers. A token is `base64url(payload).base64url(mac)`; the payload is small JSON.

#include "appserver/seam/Session.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace evolcusto::appserver::session {

class TokenSigner {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::size_t kKeyBytes = 32;

    /// Reads the key file: at least 32 bytes (longer keys are hashed down). Throws std::runtime_error with a
    /// readable message when the file is missing, unreadable, too short, or readable by others than its
    /// owner. There is no built-in key.
    static TokenSigner fromKeyFile(const std::string& path);
    explicit TokenSigner(const std::array<unsigned char, kKeyBytes>& key);
    ~TokenSigner();
    TokenSigner(const TokenSigner&) = default;
    TokenSigner& operator=(const TokenSigner&) = default;

    std::string issue(const seam::Session& session, Clock::time_point expiresAt) const;

    enum class Status { Valid, Malformed, BadSignature, Expired };
    struct Verified {
        Status status = Status::Malformed;
        seam::Session session; // filled when Valid
    };
    /// Each thread keeps the last token it found valid under this signer's key, so that a client sending the
    /// same token on every request pays the MAC and the payload parse once; the expiry is still checked
    /// against `now` on every call, and a token cached under one key is never taken under another.
    Verified verify(std::string_view token, Clock::time_point now) const;

    /// A short digest of `data` keyed with the token key (servers sharing the key agree on it); the
    /// operator's row is stamped with it so that a session ends when that row changes.
    std::string stamp(std::string_view data) const;

    /// A fresh session id: the session's expiry (Unix seconds, 16 hex digits) then 128 random bits (32 hex
    /// digits). Because the expiry leads, ids of sessions that ended sort before expiredBefore(now), which
    /// is how rows kept under a session are found once it is over, by any server on the database.
    static std::string newSessionId(Clock::time_point expiresAt);
    static constexpr std::size_t kSessionIdLength = 48;
    /// The smallest id of a session still running at `now`.
    static std::string expiredBefore(Clock::time_point now);

private:
    Verified verifyFully(std::string_view token, Clock::time_point now, std::int64_t& expires) const;

    std::array<unsigned char, kKeyBytes> m_key{};
    std::uint64_t m_keyId = 0; // unique per key loaded; copies share it with the key they copy
};

} // namespace evolcusto::appserver::session

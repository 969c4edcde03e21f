#pragma once
// Operator password hashes: libsodium's Argon2id (crypto_pwhash_str) at its interactive limits. The hash
// string carries its own salt and parameters and is what OPERADOR.DSSENHAHASH stores. Neither function
// logs or keeps the password.

#include <string>
#include <string_view>

namespace evolcusto::db {

/// A new salted hash of `password`; throws Error if libsodium cannot start or runs out of memory.
std::string hashPassword(std::string_view password);
/// True when `password` matches `hash`; false on a mismatch or a malformed hash (never throws for those).
bool verifyPassword(std::string_view hash, std::string_view password);

} // namespace evolcusto::db

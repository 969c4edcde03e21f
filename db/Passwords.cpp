/*
 * Hashes and checks passwords through libsodium, with both entry points starting the library
 * first.
 */
#include "db/Passwords.h"

#include "db/Database.h"

#include <sodium.h>

namespace evolcusto::db {

namespace {

void startSodium() {
    // A static local runs the initialisation once, even with concurrent first callers, and later
    // calls test the stored result.
    static const int ready = sodium_init();
    if (ready < 0)
        throw Error("libsodium não pôde ser iniciada");
}

} // namespace

std::string hashPassword(std::string_view password) {
    startSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error("memória insuficiente para gerar o hash da senha");
    std::string hash(out);
    sodium_memzero(out, sizeof out);
    return hash;
}

bool verifyPassword(std::string_view hash, std::string_view password) {
    startSodium();
    // crypto_pwhash_STRBYTES counts the terminating zero, so a hash string of that length or more
    // cannot be valid.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    std::string terminated(hash); // libsodium reads the hash as a C string
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

} // namespace evolcusto::db

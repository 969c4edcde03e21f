/*
 * Checks that hashing is salted Argon2id, that only the exact password verifies, and that a
 * malformed hash yields false instead of an exception.
 */
#include "db/Passwords.h"

#include <gtest/gtest.h>

using namespace evolcusto::db;

TEST(Passwords, HashVerifiesOnlyItsOwnPassword) {
    const std::string hash = hashPassword("correta-123");
    EXPECT_TRUE(hash.starts_with("$argon2id$")) << "Argon2id";
    EXPECT_EQ(hash.find("correta-123"), std::string::npos);
    EXPECT_TRUE(verifyPassword(hash, "correta-123"));
    // Near misses: a changed digit, a changed case and a trailing space all fail, so nothing is
    // trimmed or folded.
    for (const char* wrong : {"correta-124", "", "Correta-123", "correta-123 "})
        EXPECT_FALSE(verifyPassword(hash, wrong)) << wrong;
    // Salted: the same password never gives the same hash twice.
    EXPECT_NE(hashPassword("correta-123"), hash);
}

TEST(Passwords, MalformedHashesNeverVerify) {
    for (const char* bad :
         {"", "correta-123", "$argon2id$v=19$m=65536,t=2,p=1$", "$2b$10$abcdefghijklmnopqrstuv"})
        EXPECT_FALSE(verifyPassword(bad, "correta-123")) << bad;
    EXPECT_FALSE(verifyPassword(std::string(300, 'x'), "correta-123"));
}

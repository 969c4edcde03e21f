// evolcusto-db: makes the shared database and manages its operators.
//
//   evolcusto-db create --sample none|small|bench [--years N] [--replace] DATABASE
//   evolcusto-db operator add NAME --branch B [--bound] --password-file F [--name TEXT] [--replace] DATABASE
//   evolcusto-db backup DATABASE FILE
//   evolcusto-db snapshot DATABASE   (builds the missing monthly cost snapshots; a bar on a terminal)
//
// DATABASE is an SQLite file path or a PostgreSQL connection string. Every failure prints one line on
// stderr and exits non-zero; no password is ever printed.

#include "dbtool/Commands.h"

#include "db/Database.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    try {
        return evolcusto::dbtool::run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const evolcusto::dbtool::UsageError& e) {
        std::fprintf(stderr, "evolcusto-db: %s\n%s", e.what(), evolcusto::dbtool::usage());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "evolcusto-db: %s\n", e.what());
        return 1;
    }
}

#include "db/Schema.h"
#include "db/sample/Sample.h"

#include <sodium.h>

#include <algorithm>

namespace evolcusto::db::sample {

// Each row becomes one canonical line (kind-tagged values, doubles at full precision); a table's lines
// are sorted, so neither the backend's row order nor its collation changes the hash.
std::string contentHash(Database& db) {
    if (sodium_init() < 0)
        throw Error("libsodium não pôde ser iniciada");
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 32);
    for (const auto& table : schemaTables()) {
        Result r = db.query("SELECT * FROM " + table);
        std::vector<std::string> lines;
        lines.reserve(r.rows.size());
        for (const auto& row : r.rows) {
            std::string line = table;
            for (const auto& v : row) {
                line += '\x1f';
                line += "nsri"[v.index()];
                line += toString(v);
            }
            lines.push_back(std::move(line));
        }
        std::sort(lines.begin(), lines.end());
        for (const auto& line : lines) {
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(line.data()),
                                      line.size());
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>("\n"), 1);
        }
    }
    unsigned char out[32];
    crypto_generichash_final(&state, out, sizeof out);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

} // namespace evolcusto::db::sample

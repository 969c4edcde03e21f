#pragma once
// The names a cost split's rows are shown with: products (recipes, items, services), airlines, manuals
// and legs. One statement text per table, the same on both backends, run once per code with bound
// parameters (db::Database::forEachRowOfEach: one pipeline on PostgreSQL).

#include "db/Database.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace evolcusto::appserver::data {

struct SplitNames {
    std::map<std::string, std::string> products;                        ///< CDPRODUTO -> NMPRODUTO
    std::map<std::string, std::string> airlines;                        ///< CDCIA -> NMCIA
    std::map<std::pair<std::string, std::string>, std::string> manuals; ///< (CDCIA, CDMANCIA) -> DSMANUAL
    /// (CDCIA, NRVOO, CDTRECHO) -> the origin's and destination's airport names, joined by " - "
    std::map<std::tuple<std::string, std::string, std::string>, std::string> legs;
};

struct SplitNameRequest {
    std::set<std::string> products;
    std::set<std::string> airlines;
    std::set<std::pair<std::string, std::string>> manuals;
    std::set<std::tuple<std::string, std::string, std::string>> legs;
};

/// Reads the names asked for at `branch`; codes not registered are left out (the row then shows none).
SplitNames readSplitNames(db::Database& db, const std::string& branch, const SplitNameRequest& wanted);

/// The charted product's name and type (IDTPPRODUTO), its query sent ahead (db::Database::queryAhead) so that
/// it travels with the call's next statement instead of costing a round trip of its own.
class ProductAhead {
public:
    ProductAhead(db::Database& db, const std::string& code);
    struct Row {
        std::string name;
        std::string type; ///< empty for tree groups
    };
    /// The row, read when it has not come yet; nullopt for a code not registered.
    std::optional<Row> get();

private:
    db::PendingResult m_pending;
};

} // namespace evolcusto::appserver::data

#pragma once
// The lists and single rows the lookup methods and the argument checks read.

#include "appserver/engine/Calendar.h"
#include "db/Database.h"

#include <optional>
#include <string>
#include <vector>

namespace evolcusto::appserver::data {

struct ProductRow {
    std::string code;
    std::string treeCode; ///< CDARVPROD
    std::string level;    ///< CDNVPRODUTO
    std::string name;
    std::string unit; ///< SGUNIDADE, empty when null
    std::string type; ///< IDTPPRODUTO, empty for tree groups
};

std::optional<ProductRow> readProductRow(db::Database& db, const std::string& code);

/// Recipes (IDTPPRODUTO "R") at `level`, all or the one whose CDARVPROD is `treeCode`, by CDARVPROD.
std::vector<ProductRow> readRecipes(db::Database& db, const std::string& level,
                                    const std::optional<std::string>& treeCode);

/// Services held by any of the airline's manuals (ITSERVICO), all or only `service`, by code; with a
/// `branch`, only its manuals. Each row is (CDPRODUTO, NMPRODUTO).
std::vector<std::pair<std::string, std::string>> readServices(db::Database& db, const std::string& airline,
                                                              const std::optional<std::string>& service,
                                                              const std::optional<std::string>& branch);

struct LegRow {
    std::string flight, leg, origin, destination, originName, destinationName;
};

/// The airline's legs at the branch, of one flight or all, by flight and leg. Airport names fall back to the
/// airport code when the airport is not registered.
std::vector<LegRow> readLegs(db::Database& db, const std::string& branch, const std::string& airline,
                             const std::optional<std::string>& flight);

/// The day of the branch's first stock movement, if it has any.
std::optional<engine::Day> firstMovementDay(db::Database& db, const std::string& branch);

/// True when FILIAL holds the branch.
bool branchExists(db::Database& db, const std::string& branch);

/// True when the branch has the manual for the airline.
bool manualExists(db::Database& db, const std::string& branch, const std::string& airline,
                  const std::string& manual);

/// A write's checks sent ahead (Database::queryAhead): asked one after another they travel together, one
/// round trip on PostgreSQL instead of one each, and each answers when read. Each gives what the plain
/// function of its name gives.
class BranchExistsAhead {
public:
    BranchExistsAhead(db::Database& db, const std::string& branch);
    bool get();

private:
    db::PendingResult m_pending;
};

class ProductRowAhead {
public:
    ProductRowAhead(db::Database& db, const std::string& code);
    std::optional<ProductRow> get();

private:
    db::PendingResult m_pending;
};

class ManualExistsAhead {
public:
    ManualExistsAhead(db::Database& db, const std::string& branch, const std::string& airline,
                      const std::string& manual);
    bool get();

private:
    db::PendingResult m_pending;
};

} // namespace evolcusto::appserver::data

#pragma once
// The cost series the Set methods answered, kept in CUSTOREC under the caller's session until DelCustRec.
// Every statement is bound to one session id: nothing here reads or changes another session's rows.

#include "appserver/engine/Calendar.h"
#include "db/Database.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace evolcusto::appserver::data {

/// The recipe figures, in the order of the recipe packet (VRCUSULCRLIQ ... VRCUSMEDRCBRU).
struct RecipeCostRecord {
    engine::Day day;
    std::array<std::optional<double>, 8> values;
};

/// The item figures, in the order of the product packet (VRCUSTOCOMLIQ ... VRCUSTOMEDBRU).
struct ProductCostRecord {
    engine::Day day;
    std::array<std::optional<double>, 4> values;
};

/// Replaces the session's rows of the branch and product with `rows` (one per day; later duplicates of a
/// day are dropped), in one transaction.
void replaceRecipeCosts(db::Database& db, const std::string& session, const std::string& branch,
                        const std::string& product, const std::vector<RecipeCostRecord>& rows);
void replaceProductCosts(db::Database& db, const std::string& session, const std::string& branch,
                         const std::string& product, const std::vector<ProductCostRecord>& rows);

/// Removes the session's rows of the branch: one product's, or all of them when `product` is empty.
/// Returns how many rows went.
std::int64_t deleteCostRecords(db::Database& db, const std::string& session, const std::string& branch,
                               const std::optional<std::string>& product);

/// Removes the rows of every session of this server's own that has ended: its session ids are
/// `sessionIdLength` lowercase hex digits beginning with their expiry, so an ended one's beginning sorts
/// before `firstLiveSessionId` (session::TokenSigner::expiredBefore). Rows under an id of any other form
/// (another program's, an older server's) are left alone: they are not this server's to remove. Returns how
/// many rows went.
std::int64_t deleteEndedSessionRecords(db::Database& db, const std::string& firstLiveSessionId,
                                       std::size_t sessionIdLength);

} // namespace evolcusto::appserver::data

#pragma once
// Reads exactly what one request's cost figures need into engine::CostInputs.
//
// Starting from the products (or services) the request names, it follows recipe compositions down to the
// purchased items: each product row, each recipe's compositions (the standard one and those of the airlines
// the request involves) and each item's movements at the branch up to the range's last day are read once;
// where a cost snapshot before the range exists (Snapshots.h), an item's movements are read from it on.
// The reads use bound parameters only, through Database::query, which prepares each statement once per
// connection and keeps it (on both backends), so a call prepares nothing after a connection's first.

#include "appserver/engine/CostInputs.h"
#include "db/Database.h"

#include <set>
#include <string>
#include <unordered_set>

namespace evolcusto::appserver::data {

class CostInputsReader {
public:
    CostInputsReader(db::Database& db, std::string branch, engine::DayRange range);
    ~CostInputsReader();

    /// The product and everything it is made of, in the standard composition and in `airline`'s
    /// (empty: standard only). Unknown codes are left out (the engine then has no cost for them).
    void addProduct(const std::string& code, const std::string& airline = {});

    /// A manual of the branch and, for each of `services`, its ITSERVICO lines and what they are made of
    /// in the manual's airline's compositions. False when the manual does not exist at the branch.
    bool addManual(const std::string& airline, const std::string& manual,
                   const std::set<std::string>& services);

    const engine::CostInputs& inputs() const { return m_inputs; }
    engine::CostInputs& inputs() { return m_inputs; }

private:
    void readProduct(const std::string& code);
    void readCompositions(const std::string& recipe, const std::string& airline);

    db::Database& m_db;
    std::string m_branch;
    engine::CostInputs m_inputs;
    std::unordered_set<std::string> m_seenProducts;
    std::set<std::pair<std::string, std::string>> m_seenCompositions; // (recipe, airline)
};

} // namespace evolcusto::appserver::data

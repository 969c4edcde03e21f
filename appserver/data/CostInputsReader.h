#pragma once
// Reads exactly what one request's cost figures need into engine::CostInputs.
//
// Starting from the products (or services) the request names, it follows recipe compositions down to the
// purchased items: each product row, each recipe's compositions (the standard one and those of the airlines
// the request involves) and each item's movements at the branch up to the range's last day are read once;
// where a cost snapshot before the range exists (Snapshots.h), an item's movements are read from it on.
//
// add*() only note what is wanted; the reads happen together when the inputs are next asked for, one
// statement per table and level of the recipe tree whatever the number of products (the codes travel as one
// list parameter, db/Lists.h): the manuals, then all the services' lines, then level by level the product
// rows and the recipes' compositions, and last every item's snapshot and movements. The reads use bound
// parameters only, through Database::query/forEachRow, which prepare each statement once per connection and
// keep it (on both backends), so a call prepares nothing after a connection's first.

#include "appserver/engine/CostInputs.h"
#include "db/Database.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace evolcusto::appserver::data {

class CostInputsReader {
public:
    CostInputsReader(db::Database& db, std::string branch, engine::DayRange range);
    ~CostInputsReader();

    /// The product and everything it is made of, in the standard composition and in `airline`'s
    /// (empty: standard only). Unknown codes are left out (the engine then has no cost for them).
    void addProduct(const std::string& code, const std::string& airline = {});

    /// A manual of the branch and, for each of `services`, its ITSERVICO lines and what they are made of
    /// in the manual's airline's compositions. A manual that does not exist at the branch is left out
    /// with its services (the engine then has no cost for them).
    void addManual(const std::string& airline, const std::string& manual,
                   const std::set<std::string>& services);

    /// What was added, read on first use after an add (db::Error when a read fails).
    const engine::CostInputs& inputs() const;
    engine::CostInputs& inputs();

private:
    using Pair = std::pair<std::string, std::string>; // (product, airline)

    void readPending() const;
    void readManuals() const;
    void walk(std::vector<Pair> level) const;
    std::vector<Pair> nextLevel(const std::vector<Pair>& recipes) const;
    void readProducts(const std::vector<std::string>& codes) const;
    void readCompositions(const std::vector<Pair>& recipes) const;
    void readHistories() const;

    db::Database& m_db;
    std::string m_branch;
    // What inputs() hands out is filled in on demand, hence mutable: asking for the inputs is what reads.
    mutable engine::CostInputs m_inputs;
    mutable std::vector<Pair> m_pendingProducts;
    mutable std::map<engine::ManualKey, std::set<std::string>> m_pendingManuals; // with their services
    mutable std::vector<std::string> m_pendingItems; // items whose history is still to read
    mutable std::unordered_set<std::string> m_seenProducts;
    mutable std::set<Pair> m_seenCompositions;
    mutable std::set<engine::ManualKey> m_missingManuals;
};

} // namespace evolcusto::appserver::data

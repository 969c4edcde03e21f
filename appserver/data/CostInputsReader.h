#pragma once
// Reads exactly what one request's cost figures need into engine::CostInputs.
//
// Starting from the products (or services) the request names, it follows recipe compositions down to the
// purchased items: each product row, each recipe's compositions (the standard one and those of the airlines
// the request involves) and each item's movements at the branch up to the range's last day are read once;
// where a cost snapshot before the range exists (Snapshots.h), an item's movements are read from it on.
//
// add*() only note what is wanted; read() then reads it all together and hands out the inputs in at most
// three statements whatever the number of products (the codes travel as one list parameter, db/Lists.h):
// the manuals with all the services' lines, then the whole recipe tree under the products (a recursive
// query: every product row and every recipe's compositions, all levels at once), and last every item's
// snapshot and movements. The reads use bound parameters only, through Database::forEachRow, which
// prepares each statement once per connection and keeps it (on both backends), so a call prepares
// nothing after a connection's first.

#include "appserver/engine/CostInputs.h"
#include "db/Database.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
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

    /// Reads what was added since the last read (nothing when nothing was) and answers all the inputs
    /// read so far; db::Error when a read fails.
    const engine::CostInputs& read();
    /// The inputs as last read, without reading: what was added since is not in them.
    const engine::CostInputs& inputs() const { return m_inputs; }

private:
    using Pair = std::pair<std::string, std::string>; // (product, airline)

    void readManuals();
    void walk(const std::vector<Pair>& level);
    void readHistories();

    db::Database& m_db;
    std::string m_branch;
    engine::CostInputs m_inputs;
    std::vector<Pair> m_pendingProducts;
    std::map<engine::ManualKey, std::set<std::string>> m_pendingManuals; // with their services
    std::vector<std::string> m_pendingItems; // items whose history is still to read
    std::set<Pair> m_seenPairs; // pairs whose tree was read
    std::set<engine::ManualKey> m_missingManuals;
};

} // namespace evolcusto::appserver::data

// The sample's flights, their legs and what each departure loads.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

// Spreads the flights in turn over the kitchen and airline pairs that serve each other, then plans
// each flight's legs and the services that each manual of its pair loads on each leg. It needs
// m_manuals and m_services filled beforehand. All draws share one generator in a fixed order, so
// an extra draw in drawLegs or drawLoads changes the flights that follow. Rows go out parents
// first: VOO, then TRECHO, then SERVICOVOO.
void Generator::writeFlights() {
    Prng rng(kSeed + 5);
    std::vector<std::pair<int, int>> combos;
    for (int k = 0; k < m_p.kitchens; ++k)
        for (int a = 0; a < m_p.airlines; ++a)
            if (serves(k, a))
                combos.emplace_back(k, a);
    BulkInsert flightInserter(m_db, "VOO", {"CDFILIAL", "CDCIA", "NRVOO"});
    // Children are kept until their parents are written: the inserters flush in batches.
    std::vector<Row> legRows, loadRows;
    std::vector<int> perCombo(combos.size(), 0);
    for (int f = 0; f < m_p.flights; ++f) {
        const std::size_t ci = static_cast<std::size_t>(f) % combos.size();
        const auto [k, a] = combos[ci];
        const std::string kitchen = kitchens()[k].code, airline = airlines()[a].code;
        // The counter moves each pair on in steps of two: the third flight of a pair at kitchen 1
        // gets flightBase + 50 + 4. One airline's numbers stay apart between kitchens while a pair
        // has at most 25 flights (offsets 0 to 48); the bench scale's 240 flights over 36 pairs
        // reach 7.
        const std::string flight = std::to_string(airlines()[a].flightBase + k * 50 + 2 * perCombo[ci]++);
        flightInserter.add({kitchen, airline, flight});
        const bool named = kitchen == kBranch1 && airline == kAirline1 && flight == kFlight;
        const auto legs =
            named ? std::vector<std::pair<std::string, std::string>>{{"GRU", "BSB"}, {"BSB", "MAO"}}
                  : drawLegs(rng, k);
        for (std::size_t l = 0; l < legs.size(); ++l) {
            const std::string leg = seq4(static_cast<int>(l) + 1);
            legRows.push_back({kitchen, airline, flight, leg, legs[l].first, legs[l].second});
            // Each manual of the pair loads the leg whatever its validity dates, since flights
            // carry no date here.
            for (const auto& m : m_manuals)
                if (m.kitchen == k && m.airline == a)
                    drawLoads(rng, m, named, {kitchen, airline, m.code, flight, leg}, loadRows);
        }
    }
    flightInserter.flush();
    BulkInsert legInserter(m_db, "TRECHO", {"CDFILIAL", "CDCIA", "NRVOO", "CDTRECHO", "SGORG", "SGDES"});
    for (auto& row : legRows)
        legInserter.add(std::move(row));
    legInserter.flush();
    BulkInsert loadInserter(m_db, "SERVICOVOO",
                            {"CDFILIAL", "CDCIA", "CDMANCIA", "NRVOO", "CDTRECHO", "CDSERVICO", "QTSERVICO"});
    for (auto& row : loadRows)
        loadInserter.add(std::move(row));
    loadInserter.flush();
}

// One to three legs from the kitchen's airport, each to another airport than the one it leaves.
std::vector<std::pair<std::string, std::string>> Generator::drawLegs(Prng& rng, int k) const {
    std::vector<std::pair<std::string, std::string>> legs;
    std::string from = kitchens()[k].airport;
    const int count = rng.between(1, 3);
    for (int l = 0; l < count; ++l) {
        std::string to;
        do {
            to = airports()[static_cast<std::size_t>(rng.between(0, static_cast<int>(airports().size()) - 1))]
                     .code;
        } while (to == from);
        legs.emplace_back(from, to);
        from = to;
    }
    return legs;
}

// Two to four of the manual's services loaded on one leg (the named flight always loads kService under a
// manual); `key` is the row's kitchen, airline, manual, flight and leg.
void Generator::drawLoads(Prng& rng, const Manual& m, bool named, const Row& key,
                          std::vector<Row>& loadRows) const {
    std::vector<std::string> chosen;
    if (named && m.type == "M")
        chosen.push_back(kService);
    const int want = rng.between(2, 4);
    // A repeated draw uses up an attempt, so the loop ends even when the manual holds fewer
    // distinct services than wanted: with want = 4 and two services in the manual it gives up
    // after 12 tries. A service placed beforehand counts towards want.
    for (int n = 0; n < want * 3 && static_cast<int>(chosen.size()) < want; ++n) {
        const auto& s =
            m.services[static_cast<std::size_t>(rng.between(0, static_cast<int>(m.services.size()) - 1))];
        if (std::find(chosen.begin(), chosen.end(), s) == chosen.end())
            chosen.push_back(s);
    }
    for (const auto& s : chosen) {
        // Each chosen code must exist in m_services: the manuals copied theirs from it, and
        // kService has to be there too.
        const Service& service = *std::find_if(m_services.begin(), m_services.end(),
                                               [&](const Service& x) { return x.code == s; });
        // The key's five values, then the service and the quantity, must keep the column order
        // writeFlights gives for SERVICOVOO.
        Row row = key;
        row.emplace_back(s);
        row.emplace_back(static_cast<double>(rng.between(service.loadLo, service.loadHi)));
        loadRows.push_back(std::move(row));
    }
}

} // namespace evolcusto::db::sample::detail

// MOVESTOQUE: the stock movements of every day, with price drift, taxes and the named cases.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

// Simulates each item's stock at each kitchen day by day and writes the entry and issue rows.
// writeMovements goes through the kitchen and item pairs; writeItemMovements keeps the price,
// stock and next entry day in a StockRun, which entryLot updates as it builds a lot's row. Within
// a day the entry comes first, so the issue can draw on it. With an issue chance of 1/3, planned
// issues average about the item's rate per day and lots slightly more, so stock tends to last.
double Generator::quantity(const Item& it, double q) const {
    // The result is never zero: for whole units 0.3 becomes 1, for the others 0.0004 becomes
    // 0.001.
    return it.wholeUnits ? std::max(1.0, std::round(q)) : std::max(0.001, rounded(q, 3));
}

void Generator::writeMovements() {
    BulkInsert mv(m_db, "MOVESTOQUE",
                  {"CDFILIAL", "CDPRODUTO", "DTMOVIMENTO", "NRSEQUENCIA", "IDTPMOV", "QTMOVIMENTO",
                   "VRUNITLIQ", "VRUNITBRU"},
                  1000);
    std::vector<std::string> days;
    days.reserve(static_cast<std::size_t>(m_p.days));
    for (int d = 0; d < m_p.days; ++d)
        days.push_back(dayText(d));
    const auto items = static_cast<std::int64_t>(m_items.size());
    const auto steps = static_cast<std::int64_t>(m_p.kitchens) * items;
    for (int k = 0; k < m_p.kitchens; ++k)
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // Reported before the pair is handled and for absent items too, so the count keeps in
            // step with the total: with 50 items, k = 1 and i = 3 report 53.
            if (m_progress)
                m_progress(k * items + static_cast<std::int64_t>(i), steps);
            if (!m_items[i].absentAt.count(k))
                writeItemMovements(mv, days, k, i);
        }
    mv.flush();
    if (m_progress)
        m_progress(steps, steps);
}

// Every day from the item's first: an entry lot when one is due, then an issue by chance.
void Generator::writeItemMovements(BulkInsert& mv, const std::vector<std::string>& days, int k,
                                   std::size_t i) const {
    static const int stockoutFrom = dayOf("2025-03-01"), stockoutTo = dayOf("2025-03-20");
    static const int forcedIssue = dayOf(kNegativeStockIssueDay), forcedEntry = dayOf(kNegativeStockEntryDay);
    const Item& it = m_items[i];
    const std::string kitchen = kitchens()[k].code;
    // Each pair has its own stream, so skipping an absent item leaves the others' draws alone. The
    // item's index is part of the seed, so reordering m_items changes the movements.
    Prng rng(kSeed * 31 + static_cast<std::uint64_t>(k) * 1000003 + i);
    const bool negativeCase = k == 0 && it.code == kItemNegativeStock;
    const bool zeroPriceCase = k == 0 && it.code == kItemZeroPrice;
    const int entryEvery = rng.between(5, 12);
    StockRun run;
    run.logPrice = std::log(it.price * (1 + 0.03 * k));
    run.nextEntry = it.startDay;
    for (int d = it.startDay; d < m_p.days; ++d) {
        run.logPrice += 0.055 / 365 + 0.006 * rng.gauss();
        int seq = 0;
        // A lot that falls due inside the window is moved to the forced entry day.
        if (negativeCase && run.nextEntry >= stockoutFrom && run.nextEntry <= stockoutTo)
            run.nextEntry = forcedEntry;
        if (d == run.nextEntry) {
            // entries counts the lots already made, so the 4th, 8th and 12th lots are the ones
            // priced at zero.
            const bool zeroPrice = zeroPriceCase && run.entries % 4 == 3;
            mv.add(entryLot(rng, it, kitchen, days[d], ++seq, entryEvery, zeroPrice, run));
            run.nextEntry = d + std::max(1, entryEvery + rng.between(-2, 2));
        }
        double issue = 0;
        // The forced issue goes past the stock: with 10 in stock and a rate of 4 it takes 18 and
        // leaves -8. Ordinary issues are capped at run.stock and can't go below zero.
        if (negativeCase && d == forcedIssue)
            issue = quantity(it, run.stock + 2 * it.rate);
        else if (d > it.startDay && rng.chance(m_p.issueChance) && run.stock > 0)
            issue = std::min(quantity(it, it.rate * 3 * rng.range(0.6, 1.4)), run.stock);
        if (issue > 0) {
            mv.add({kitchen, it.code, days[d], static_cast<std::int64_t>(++seq), std::string("S"), issue,
                    Value{}, Value{}});
            run.stock = rounded(run.stock - issue, 3);
        }
    }
}

// One entry lot: enough for the next days (and to bring a stock below zero back), at the drifting price.
Row Generator::entryLot(Prng& rng, const Item& it, const std::string& kitchen, const std::string& day,
                        int seq, int entryEvery, bool zeroPrice, StockRun& run) const {
    double q = quantity(it, it.rate * entryEvery * rng.range(0.8, 1.3));
    // A stock of -8 adds 8 to the lot, so the entry ends above zero.
    if (run.stock < 0)
        q = quantity(it, q - run.stock);
    double gross = std::max(0.01, rounded(std::exp(run.logPrice) * rng.range(0.98, 1.02), 2));
    double net = rounded(gross * (1 - it.tax), 4);
    if (zeroPrice)
        gross = net = 0;
    run.stock = rounded(run.stock + q, 3);
    ++run.entries;
    return {kitchen, it.code, day, static_cast<std::int64_t>(seq), std::string("E"), q, net, gross};
}

} // namespace evolcusto::db::sample::detail

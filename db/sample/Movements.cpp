// MOVESTOQUE: the stock movements of every day, with price drift, taxes and the named cases.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

double Generator::quantity(const Item& it, double q) const {
    return it.wholeUnits ? std::max(1.0, std::round(q)) : std::max(0.001, rounded(q, 3));
}

void Generator::writeMovements() {
    BulkInsert mv(m_db, "MOVESTOQUE",
                  {"CDFILIAL", "CDPRODUTO", "DTMOVIMENTO", "NRSEQUENCIA", "IDTPMOV", "QTMOVIMENTO",
                   "VRUNITLIQ", "VRUNITBRU"},
                  1000);
    std::vector<std::string> days;
    for (int d = 0; d < kDays; ++d)
        days.push_back(dayText(d));
    const int stockoutFrom = dayOf("2025-03-01"), stockoutTo = dayOf("2025-03-20");
    const int forcedIssue = dayOf(kNegativeStockIssueDay), forcedEntry = dayOf(kNegativeStockEntryDay);

    const auto items = static_cast<std::int64_t>(m_items.size());
    const auto steps = static_cast<std::int64_t>(m_p.kitchens) * items;
    for (int k = 0; k < m_p.kitchens; ++k) {
        const std::string kitchen = kitchens()[k].code;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_progress)
                m_progress(k * items + static_cast<std::int64_t>(i), steps);
            const Item& it = m_items[i];
            if (it.absentAt.count(k))
                continue;
            Prng rng(kSeed * 31 + static_cast<std::uint64_t>(k) * 1000003 + i);
            const bool negativeCase = k == 0 && it.code == kItemNegativeStock;
            const bool zeroPriceCase = k == 0 && it.code == kItemZeroPrice;
            const int entryEvery = rng.between(5, 12);
            double logPrice = std::log(it.price * (1 + 0.03 * k));
            double stock = 0;
            int nextEntry = it.startDay, entries = 0;
            for (int d = it.startDay; d < kDays; ++d) {
                logPrice += 0.055 / 365 + 0.006 * rng.gauss();
                int seq = 0;
                if (negativeCase && nextEntry >= stockoutFrom && nextEntry <= stockoutTo)
                    nextEntry = forcedEntry;
                if (d == nextEntry) {
                    double q = quantity(it, it.rate * entryEvery * rng.range(0.8, 1.3));
                    if (stock < 0)
                        q = quantity(it, q - stock);
                    double gross = std::max(0.01, rounded(std::exp(logPrice) * rng.range(0.98, 1.02), 2));
                    double net = rounded(gross * (1 - it.tax), 4);
                    if (zeroPriceCase && entries % 4 == 3)
                        gross = net = 0;
                    mv.add({kitchen, it.code, days[d], static_cast<std::int64_t>(++seq), std::string("E"), q,
                            net, gross});
                    stock = rounded(stock + q, 3);
                    ++entries;
                    nextEntry = d + std::max(1, entryEvery + rng.between(-2, 2));
                }
                double issue = 0;
                if (negativeCase && d == forcedIssue)
                    issue = quantity(it, stock + 2 * it.rate);
                else if (d > it.startDay && rng.chance(m_p.issueChance) && stock > 0)
                    issue = std::min(quantity(it, it.rate * 3 * rng.range(0.6, 1.4)), stock);
                if (issue > 0) {
                    mv.add({kitchen, it.code, days[d], static_cast<std::int64_t>(++seq), std::string("S"),
                            issue, Value{}, Value{}});
                    stock = rounded(stock - issue, 3);
                }
            }
        }
    }
    mv.flush();
    if (m_progress)
        m_progress(steps, steps);
}

} // namespace evolcusto::db::sample::detail

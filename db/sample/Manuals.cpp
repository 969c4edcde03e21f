// The sample's manuals and what their services hold.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

// Gives each served kitchen and airline pair its manuals, picks the services each one holds and
// works out their components. manualsOf sets the codes and validity periods, buildAndWriteManuals
// draws the services, and serviceUnderManual adapts each service's template to the manual. The
// finished manuals stay in m_manuals, where writeFlights finds what a leg may load. The services
// and recipes must be built first.
std::vector<Manual> Generator::manualsOf(int k, int a) const {
    // The 2026 manuals run to the last day of the movements, and at least through 2026.
    const std::string last = std::max(dayText(m_p.days - 1), std::string("2026-12-31"));
    std::vector<Manual> out = {{k, a, kManual2025, "Manual 2025", "M", kFirstDay, "2025-12-31", {}},
                               {k, a, kManual2026, "Manual 2026", "M", "2026-01-01", last, {}}};
    if (k == 0 && a == 1) {
        out[0] = {k, a, kManual2025, "Manual 1º Semestre 2025", "M", kFirstDay, "2025-06-30", {}};
        out[1] = {k, a, kManual2026, "Manual Jul/2025 a 2026", "M", "2025-07-01", last, {}};
    }
    // This pair is left without a manual for January 2025.
    if (k == 1 && a == 2)
        out[0].from = "2025-02-01";
    // This manual spans the whole period, so it overlaps the pair's other two.
    if (k == 0 && a == 0)
        out.push_back({k, a, kManualOtherType, "Especificação de Eventos", "E", kFirstDay, last, {}});
    return out;
}

void Generator::buildAndWriteManuals() {
    Prng rng(kSeed + 4);
    BulkInsert mc(m_db, "MANUALCIA",
                  {"CDFILIAL", "CDCIA", "CDMANCIA", "DSMANUAL", "IDTPMANUAL", "DTINIVGMA", "DTFIMVGMA"});
    std::vector<Row> serviceRows; // written after every manual they refer to
    for (int k = 0; k < m_p.kitchens; ++k)
        for (int a = 0; a < m_p.airlines; ++a) {
            if (!serves(k, a))
                continue;
            for (auto& m : manualsOf(k, a)) {
                const std::string kitchen = kitchens()[k].code, airline = airlines()[a].code;
                mc.add({kitchen, airline, m.code, m.description, m.type, m.from, m.to});
                for (const auto& s : m_services) {
                    // The first service goes into each manual without a draw, so drawLoads has at
                    // least one service to pick from.
                    if (&s != &m_services.front() && !rng.chance(0.4))
                        continue;
                    m.services.push_back(s.code);
                    for (const auto& [code, qty] : serviceUnderManual(rng, s, m))
                        serviceRows.push_back({kitchen, airline, m.code, s.code, code, qty});
                }
                m_manuals.push_back(std::move(m));
            }
        }
    mc.flush();
    BulkInsert is(m_db, "ITSERVICO",
                  {"CDFILIAL", "CDCIA", "CDMANCIA", "CDSERVICO", "CDPRODCOMP", "QTCOMPONENTE"});
    for (auto& row : serviceRows)
        is.add(std::move(row));
    is.flush();
}

// What service `s` holds under manual `m`: the 2026 manuals change some dishes; the event menu doubles
// portions.
Composition Generator::serviceUnderManual(Prng& rng, const Service& s, const Manual& m) const {
    Composition c;
    for (const auto& [code, qty] : s.components) {
        std::string component = code;
        // A replacement comes from the dish's own group, the first six characters of its code. The
        // chance is tested last, so components ruled out by the other tests use no draw.
        if (m.code == kManual2026 && code != kRecipeWithAirline && code.starts_with("4") && rng.chance(0.3))
            component = randomRecipe(rng, code.substr(0, 6)).code;
        addComponent(c, component, m.type == "E" ? qty * 2 : qty);
    }
    return c;
}

} // namespace evolcusto::db::sample::detail

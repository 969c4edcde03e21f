// The sample's kitchens, airlines and airports: FILIAL, CIA, AEROPORTO, CIAFILI and the like.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

// Decides by a fixed rule which kitchen serves which airline, and writes both tables, their links
// and the airports. serves depends on its arguments alone, so the links agree with the pairs that
// manuals and flights are later made for. Kitchens and airlines are flushed before the links that
// refer to them.
bool Generator::serves(int kitchen, int airline) const {
    if (kitchen == 0)
        return true;
    if (kitchen == 1)
        return airline != 3; // kAirlineNotAtBranch2
    // Kitchen 2 leaves out airlines 1, 4 and 7; kitchen 3 leaves out 0, 3 and 6.
    return (airline + kitchen) % 3 != 0;
}

void Generator::writeKitchensAndAirlines() {
    BulkInsert branchInserter(m_db, "FILIAL", {"CDFILIAL", "NMFILIAL"});
    for (int k = 0; k < m_p.kitchens; ++k)
        branchInserter.add({kitchens()[k].code, kitchens()[k].name});
    branchInserter.flush();
    BulkInsert airlineInserter(m_db, "COMPANHIA", {"CDCIA", "SGCIA", "NMCIA"});
    for (int a = 0; a < m_p.airlines; ++a)
        airlineInserter.add({airlines()[a].code, airlines()[a].abbreviation, airlines()[a].name});
    airlineInserter.flush();
    BulkInsert link(m_db, "CIAFILI", {"CDCIA", "CDFILIAL"});
    for (int k = 0; k < m_p.kitchens; ++k)
        for (int a = 0; a < m_p.airlines; ++a)
            if (serves(k, a))
                link.add({airlines()[a].code, kitchens()[k].code});
    link.flush();
    BulkInsert airport(m_db, "AEROPORTO", {"SGAEROPORTO", "NMAEROPORTO"});
    // The whole list is written at either scale, because drawLegs picks from all of it.
    for (const auto& ap : airports())
        airport.add({ap.code, ap.name});
    airport.flush();
}

} // namespace evolcusto::db::sample::detail

#include "appserver/data/CostInputsReader.h"

#include "appserver/data/Snapshots.h"
#include "appserver/data/Values.h"
#include "db/IsoDate.h"

#include <algorithm>
#include <vector>

namespace evolcusto::appserver::data {

namespace {

constexpr const char* kProduct =
    "SELECT CDPRODUTO, IDTPPRODUTO, VRAPROVEIT, QTRENDIMENTO FROM PRODUTO WHERE CDPRODUTO = ?";
// The standard composition (CDCIA = '') and one airline's; with an empty airline both conditions agree.
constexpr const char* kCompositions = "SELECT CDCIA, CDPRODCOMP, QTCOMPONENTE FROM ITRECEITA "
                                      "WHERE CDPRODUTO = ? AND (CDCIA = '' OR CDCIA = ?)";
constexpr const char* kServiceLines = "SELECT CDPRODCOMP, QTCOMPONENTE FROM ITSERVICO "
                                      "WHERE CDFILIAL = ? AND CDCIA = ? AND CDMANCIA = ? AND CDSERVICO = ?";
constexpr const char* kManual =
    "SELECT DTINIVGMA, DTFIMVGMA FROM MANUALCIA WHERE CDFILIAL = ? AND CDCIA = ? AND CDMANCIA = ?";

engine::ProductType typeOf(const db::Value& v) {
    const std::string t = db::textOr(v, "");
    if (t == "I")
        return engine::ProductType::Item;
    if (t == "R")
        return engine::ProductType::Recipe;
    if (t == "S")
        return engine::ProductType::Service;
    return engine::ProductType::Other;
}

void sortByProduct(std::vector<engine::Component>& lines) {
    std::sort(lines.begin(), lines.end(),
              [](const engine::Component& a, const engine::Component& b) { return a.product < b.product; });
}

} // namespace

CostInputsReader::CostInputsReader(db::Database& db, std::string branch, engine::DayRange range)
    : m_db(db), m_branch(std::move(branch)), m_inputs{range, {}, {}, {}, {}, {}, {}} {}

CostInputsReader::~CostInputsReader() = default;

// A product code and an airline code differ in width and form.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void CostInputsReader::addProduct(const std::string& code, const std::string& airline) {
    // Depth-first over (product, airline) pairs; each pair is expanded once, so a composition that contains
    // itself ends the walk here and is reported by the engine, which names the recipe.
    std::vector<std::string> work{code};
    while (!work.empty()) {
        const std::string current = std::move(work.back());
        work.pop_back();
        readProduct(current);
        auto product = m_inputs.products.find(current);
        if (product == m_inputs.products.end() || product->second.type != engine::ProductType::Recipe)
            continue;
        if (!m_seenCompositions.insert({current, airline}).second)
            continue;
        readCompositions(current, airline);

        const engine::Compositions& all = m_inputs.recipes[current];
        auto chosen = airline.empty() ? all.end() : all.find(airline);
        if (chosen == all.end())
            chosen = all.find("");
        if (chosen == all.end())
            continue;
        for (const engine::Component& c : chosen->second)
            work.push_back(c.product);
    }
}

void CostInputsReader::readProduct(const std::string& code) {
    if (!m_seenProducts.insert(code).second)
        return;
    const db::Result r = m_db.query(kProduct, {code});
    if (r.empty())
        return;
    const db::Row& row = r.rows.front();
    engine::Product p{code, typeOf(row[1]), db::numberOr(row[2], 1), db::numberOr(row[3], 1)};
    if (p.type == engine::ProductType::Item) {
        // Only the movements after the latest snapshot before the period: the snapshot carries the rest.
        ItemHistory history =
            readItemHistory(m_db, m_branch, code, m_inputs.range.first, m_inputs.range.last);
        if (history.start)
            m_inputs.starts.emplace(code, *history.start);
        m_inputs.movements[code] = std::move(history.movements);
    }
    m_inputs.products.emplace(code, std::move(p));
}

void CostInputsReader::readCompositions(const std::string& recipe, const std::string& airline) {
    const db::Result r = m_db.query(kCompositions, {recipe, airline});
    engine::Compositions fresh;
    for (const db::Row& row : r.rows)
        fresh[db::textOr(row[0], "")].push_back({db::asText(row[1]), db::numberOr(row[2], 0)});
    // Components in code order: a recipe's cost is a floating-point sum over them, so the order the
    // database happens to return (a plan's choice) must not move its last bits.
    for (auto& [cia, lines] : fresh)
        sortByProduct(lines);
    // Another airline's walk may have read the standard composition already; it is the same rows.
    engine::Compositions& known = m_inputs.recipes[recipe];
    for (auto& [cia, lines] : fresh)
        known.try_emplace(cia, std::move(lines));
}

bool CostInputsReader::addManual(const std::string& airline, const std::string& manual,
                                 const std::set<std::string>& services) {
    const engine::ManualKey key{airline, manual};
    if (!m_inputs.manuals.count(key)) {
        const db::Result r = m_db.query(kManual, {m_branch, airline, manual});
        if (r.empty())
            return false;
        m_inputs.manuals[key] = {airline, manual, dayOf(r.rows[0][0], "MANUALCIA.DTINIVGMA"),
                                 dayOf(r.rows[0][1], "MANUALCIA.DTFIMVGMA")};
    }
    for (const std::string& service : services) {
        const engine::ServiceKey skey{airline, manual, service};
        if (m_inputs.services.count(skey))
            continue;
        std::vector<engine::Component>& lines = m_inputs.services[skey];
        for (const db::Row& row : m_db.query(kServiceLines, {m_branch, airline, manual, service}).rows)
            lines.push_back({db::asText(row[0]), db::numberOr(row[1], 0)});
        sortByProduct(lines);
        for (const engine::Component& c : lines)
            addProduct(c.product, airline);
    }
    return true;
}

} // namespace evolcusto::appserver::data

#include "appserver/data/CostInputsReader.h"

#include "appserver/data/Snapshots.h"
#include "appserver/data/Values.h"
#include "db/IsoDate.h"
#include "db/Lists.h"

#include <algorithm>
#include <map>

namespace evolcusto::appserver::data {

namespace {

// Every statement takes its codes as one list parameter and looks each element up in the table's key.
std::string productsSql(db::Dialect d) {
    return "SELECT P.CDPRODUTO, P.IDTPPRODUTO, P.VRAPROVEIT, P.QTRENDIMENTO FROM (" + db::listRows(d, 1) +
           ") K" + db::lookupJoin(d, "PRODUTO", "P", "P.CDPRODUTO = K.c0");
}
// For each (recipe, airline) pair: the standard composition (CDCIA = '') and the airline's; with an empty
// airline both conditions agree. The pair comes back with each row, so a recipe asked for under two
// airlines is told apart.
std::string compositionsSql(db::Dialect d) {
    return "SELECT K.c0, K.c1, R.CDCIA, R.CDPRODCOMP, R.QTCOMPONENTE FROM (" + db::listRows(d, 2) + ") K" +
           db::lookupJoin(d, "ITRECEITA", "R", "R.CDPRODUTO = K.c0 AND (R.CDCIA = '' OR R.CDCIA = K.c1)");
}
std::string manualsSql(db::Dialect d) {
    return "SELECT M.CDCIA, M.CDMANCIA, M.DTINIVGMA, M.DTFIMVGMA FROM (" + db::listRows(d, 2) + ") K" +
           db::lookupJoin(d, "MANUALCIA", "M", "M.CDFILIAL = ? AND M.CDCIA = K.c0 AND M.CDMANCIA = K.c1");
}
std::string serviceLinesSql(db::Dialect d) {
    return "SELECT I.CDCIA, I.CDMANCIA, I.CDSERVICO, I.CDPRODCOMP, I.QTCOMPONENTE FROM (" + db::listRows(d, 3) +
           ") K" +
           db::lookupJoin(d, "ITSERVICO", "I",
                          "I.CDFILIAL = ? AND I.CDCIA = K.c0 AND I.CDMANCIA = K.c1 AND I.CDSERVICO = K.c2");
}

const db::DialectText kProducts(&productsSql);
const db::DialectText kCompositions(&compositionsSql);
const db::DialectText kManuals(&manualsSql);
const db::DialectText kServiceLines(&serviceLinesSql);

engine::ProductType typeOf(std::string_view t) {
    if (t == "I")
        return engine::ProductType::Item;
    if (t == "R")
        return engine::ProductType::Recipe;
    if (t == "S")
        return engine::ProductType::Service;
    return engine::ProductType::Other;
}

// Lines in code order: a recipe's or a service's cost is a floating-point sum over them, so the order the
// database happens to return (a plan's choice) must not move its last bits.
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
    m_pendingProducts.emplace_back(code, airline);
}

void CostInputsReader::addManual(const std::string& airline, const std::string& manual,
                                 const std::set<std::string>& services) {
    auto& wanted = m_pendingManuals[{airline, manual}];
    wanted.insert(services.begin(), services.end());
}

const engine::CostInputs& CostInputsReader::read() {
    if (!m_pendingManuals.empty())
        readManuals(); // adds the services' lines' products to the pending ones
    if (!m_pendingProducts.empty()) {
        std::vector<Pair> level;
        level.swap(m_pendingProducts);
        walk(std::move(level));
    }
    if (!m_pendingItems.empty())
        readHistories();
    return m_inputs;
}

void CostInputsReader::readManuals() {
    std::map<engine::ManualKey, std::set<std::string>> pending;
    pending.swap(m_pendingManuals);

    std::vector<std::vector<std::string>> unknown;
    for (const auto& [key, services] : pending)
        if (!m_inputs.manuals.count(key) && !m_missingManuals.count(key))
            unknown.push_back({std::get<0>(key), std::get<1>(key)});
    if (!unknown.empty()) {
        m_db.forEachRow(kManuals(m_db.dialect()), {db::tupleList(unknown), m_branch}, [&](const db::RowView& row) {
            std::string airline(row.text(0));
            std::string manual(row.text(1));
            engine::Manual m{airline, manual, dayOf(row.text(2), "MANUALCIA.DTINIVGMA"),
                             dayOf(row.text(3), "MANUALCIA.DTFIMVGMA")};
            m_inputs.manuals[{std::move(airline), std::move(manual)}] = std::move(m);
        });
        for (const auto& code : unknown)
            if (!m_inputs.manuals.count({code[0], code[1]}))
                m_missingManuals.insert({code[0], code[1]});
    }

    // The services not read yet, of the manuals that exist; each gets its (possibly empty) list of lines.
    std::vector<std::vector<std::string>> fresh;
    for (const auto& [key, services] : pending) {
        if (!m_inputs.manuals.count(key))
            continue;
        for (const std::string& service : services) {
            const engine::ServiceKey skey{std::get<0>(key), std::get<1>(key), service};
            if (m_inputs.services.try_emplace(skey).second)
                fresh.push_back({std::get<0>(key), std::get<1>(key), service});
        }
    }
    if (fresh.empty())
        return;
    m_db.forEachRow(kServiceLines(m_db.dialect()), {db::tupleList(fresh), m_branch}, [&](const db::RowView& row) {
        const engine::ServiceKey skey{std::string(row.text(0)), std::string(row.text(1)),
                                      std::string(row.text(2))};
        m_inputs.services[skey].push_back({std::string(row.text(3)), row.numberOr(4, 0)});
    });
    for (const auto& f : fresh) {
        std::vector<engine::Component>& lines = m_inputs.services[{f[0], f[1], f[2]}];
        sortByProduct(lines);
        for (const engine::Component& c : lines)
            m_pendingProducts.emplace_back(c.product, f[0]);
    }
}

// Breadth-first over (product, airline) pairs, one level of the recipe tree at a time; each product is read
// once and each pair expanded once, so a composition that contains itself ends the walk there and is
// reported by the engine, which names the recipe.
void CostInputsReader::walk(std::vector<Pair> level) {
    while (!level.empty()) {
        std::vector<std::string> unread;
        for (const auto& [code, airline] : level)
            if (m_seenProducts.insert(code).second)
                unread.push_back(code);
        if (!unread.empty())
            readProducts(unread);

        std::vector<Pair> recipes;
        for (const Pair& p : level) {
            const auto product = m_inputs.products.find(p.first);
            if (product == m_inputs.products.end() || product->second.type != engine::ProductType::Recipe)
                continue;
            if (m_seenCompositions.insert(p).second)
                recipes.push_back(p);
        }
        if (recipes.empty())
            return;
        readCompositions(recipes);
        level = nextLevel(recipes);
    }
}

// The components of each recipe just expanded, under its walk's airline: in the airline's composition when
// the recipe has one, else in the standard one.
std::vector<CostInputsReader::Pair> CostInputsReader::nextLevel(const std::vector<Pair>& recipes) const {
    std::vector<Pair> next;
    for (const auto& [recipe, airline] : recipes) {
        const auto known = m_inputs.recipes.find(recipe);
        if (known == m_inputs.recipes.end())
            continue;
        const engine::Compositions& all = known->second;
        auto chosen = airline.empty() ? all.end() : all.find(airline);
        if (chosen == all.end())
            chosen = all.find("");
        if (chosen == all.end())
            continue;
        for (const engine::Component& c : chosen->second)
            next.emplace_back(c.product, airline);
    }
    return next;
}

void CostInputsReader::readProducts(const std::vector<std::string>& codes) {
    m_db.forEachRow(kProducts(m_db.dialect()), {db::textList(codes)}, [&](const db::RowView& row) {
        engine::Product p{std::string(row.text(0)), typeOf(row.textOr(1, "")), row.numberOr(2, 1),
                          row.numberOr(3, 1)};
        if (p.type == engine::ProductType::Item)
            m_pendingItems.push_back(p.code);
        std::string code = p.code;
        m_inputs.products.emplace(std::move(code), std::move(p));
    });
}

void CostInputsReader::readCompositions(const std::vector<Pair>& recipes) {
    std::vector<std::vector<std::string>> pairs;
    pairs.reserve(recipes.size());
    for (const auto& [recipe, airline] : recipes)
        pairs.push_back({recipe, airline});
    std::map<Pair, engine::Compositions> fresh;
    m_db.forEachRow(kCompositions(m_db.dialect()), {db::tupleList(pairs)}, [&](const db::RowView& row) {
        fresh[{std::string(row.text(0)), std::string(row.text(1))}][std::string(row.textOr(2, ""))].push_back(
            {std::string(row.text(3)), row.numberOr(4, 0)});
    });
    for (const auto& [recipe, airline] : recipes) {
        // Another airline's walk may have read the standard composition already; it is the same rows.
        engine::Compositions& known = m_inputs.recipes[recipe];
        const auto found = fresh.find({recipe, airline});
        if (found == fresh.end())
            continue;
        for (auto& [cia, lines] : found->second) {
            sortByProduct(lines);
            known.try_emplace(cia, std::move(lines));
        }
    }
}

void CostInputsReader::readHistories() {
    std::vector<std::string> items;
    items.swap(m_pendingItems);
    // Only the movements after the latest snapshot before the period: the snapshot carries the rest.
    auto histories = readItemHistories(m_db, m_branch, items, m_inputs.range.first, m_inputs.range.last);
    for (auto& [item, history] : histories) {
        if (history.start)
            m_inputs.starts.emplace(item, *history.start);
        m_inputs.movements[item] = std::move(history.movements);
    }
}

} // namespace evolcusto::appserver::data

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
//
// The manuals and their services' lines in one statement: a row 'M' per manual of the list that exists at
// the branch, a row 'L' per ITSERVICO line of the (airline, manual, service) triples. Each half keeps its own
// columns (NULL in the other's), so no backend converts a date or a quantity into another type.
// Columns: kind, airline, manual, DTINIVGMA, DTFIMVGMA, service, component, quantity.
std::string manualsSql(db::Dialect d) {
    return "SELECT 'M', M.CDCIA, M.CDMANCIA, M.DTINIVGMA, M.DTFIMVGMA, NULL, NULL, NULL FROM (" +
           db::listRows(d, 2) + ") K" +
           db::lookupJoin(d, "MANUALCIA", "M", "M.CDFILIAL = ? AND M.CDCIA = K.c0 AND M.CDMANCIA = K.c1") +
           " UNION ALL SELECT 'L', I.CDCIA, I.CDMANCIA, NULL, NULL, I.CDSERVICO, I.CDPRODCOMP, I.QTCOMPONENTE "
           "FROM (" +
           db::listRows(d, 3) + ") K" +
           db::lookupJoin(d, "ITSERVICO", "I",
                          "I.CDFILIAL = ? AND I.CDCIA = K.c0 AND I.CDMANCIA = K.c1 AND I.CDSERVICO = K.c2");
}

// The whole recipe tree under the (product, airline) pairs of the list, in one statement: W is every pair
// the walk reaches, a recipe's pair leading to its components under the same airline, in the airline's
// composition when the recipe has one and else in the standard one (CDCIA = ''). UNION keeps each pair
// once, so a composition that contains itself ends the walk there (the engine reports it, naming the
// recipe). Then a row 'P' per product reached, and a row 'R' per composition line of each recipe pair
// reached (the standard composition and the airline's; one row with NULL lines for a recipe without any),
// the pair coming back with it so that a recipe reached under two airlines is told apart.
// Columns: kind, code, airline of the walk (R) or IDTPPRODUTO (P), VRAPROVEIT, QTRENDIMENTO, CDCIA,
// component, quantity.
// Each step looks its rows up by key (lookupJoin, and a LATERAL subquery for the outer join on
// PostgreSQL), so no plan scans PRODUTO or ITRECEITA whatever the list's length.
std::string treeSql(db::Dialect d) {
    const bool pg = d == db::Dialect::PostgreSQL;
    const std::string chosen =
        "R.CDPRODUTO = W.CODE AND R.CDCIA = CASE WHEN W.CIA <> '' AND EXISTS (SELECT 1 FROM ITRECEITA X "
        "WHERE X.CDPRODUTO = W.CODE AND X.CDCIA = W.CIA) THEN W.CIA ELSE '' END";
    const std::string lines = "R.CDPRODUTO = W.CODE AND (R.CDCIA = '' OR R.CDCIA = W.CIA)";
    return "WITH RECURSIVE K AS (" + db::listRows(d, 2) +
           "), W (CODE, CIA) AS (SELECT CAST(K.c0 AS TEXT), CAST(K.c1 AS TEXT) FROM K UNION "
           "SELECT CAST(R.CDPRODCOMP AS TEXT), W.CIA FROM W" +
           db::lookupJoin(d, "PRODUTO", "P", "P.CDPRODUTO = W.CODE AND P.IDTPPRODUTO = 'R'") +
           db::lookupJoin(d, "ITRECEITA", "R", chosen) +
           ") SELECT 'P', P.CDPRODUTO, P.IDTPPRODUTO, P.VRAPROVEIT, P.QTRENDIMENTO, NULL, NULL, NULL "
           "FROM (SELECT DISTINCT CODE FROM W) D" +
           db::lookupJoin(d, "PRODUTO", "P", "P.CDPRODUTO = D.CODE") +
           " UNION ALL SELECT 'R', W.CODE, W.CIA, NULL, NULL, R.CDCIA, R.CDPRODCOMP, R.QTCOMPONENTE FROM W" +
           db::lookupJoin(d, "PRODUTO", "P", "P.CDPRODUTO = W.CODE AND P.IDTPPRODUTO = 'R'") +
           (pg ? " LEFT JOIN LATERAL (SELECT * FROM ITRECEITA R WHERE " + lines + " OFFSET 0) R ON TRUE"
               : " LEFT JOIN ITRECEITA R ON " + lines);
}

const db::DialectText kManuals(&manualsSql);
const db::DialectText kTree(&treeSql);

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
        walk(level);
    }
    if (!m_pendingItems.empty())
        readHistories();
    return m_inputs;
}

void CostInputsReader::readManuals() {
    std::map<engine::ManualKey, std::set<std::string>> pending;
    pending.swap(m_pendingManuals);

    // The manuals not asked about yet, and the services not read yet of those not known to be missing.
    std::vector<std::vector<std::string>> unknown;
    std::vector<std::vector<std::string>> fresh;
    for (const auto& [key, services] : pending) {
        if (m_missingManuals.count(key))
            continue;
        if (!m_inputs.manuals.count(key))
            unknown.push_back({std::get<0>(key), std::get<1>(key)});
        for (const std::string& service : services)
            if (!m_inputs.services.count({std::get<0>(key), std::get<1>(key), service}))
                fresh.push_back({std::get<0>(key), std::get<1>(key), service});
    }
    if (unknown.empty() && fresh.empty())
        return;
    std::map<engine::ServiceKey, std::vector<engine::Component>> lines;
    m_db.forEachRow(kManuals(m_db.dialect()), {db::tupleList(unknown), m_branch, db::tupleList(fresh), m_branch},
                    [&](const db::RowView& row) {
                        std::string airline(row.text(1));
                        std::string manual(row.text(2));
                        if (row.text(0) == "M") {
                            engine::Manual m{airline, manual, dayOf(row.text(3), "MANUALCIA.DTINIVGMA"),
                                             dayOf(row.text(4), "MANUALCIA.DTFIMVGMA")};
                            m_inputs.manuals[{std::move(airline), std::move(manual)}] = std::move(m);
                        } else {
                            lines[{std::move(airline), std::move(manual), std::string(row.text(5))}].push_back(
                                {std::string(row.text(6)), row.numberOr(7, 0)});
                        }
                    });
    for (const auto& code : unknown)
        if (!m_inputs.manuals.count({code[0], code[1]}))
            m_missingManuals.insert({code[0], code[1]});

    // Each service of a manual that exists gets its (possibly empty) list of lines, in code order.
    for (const auto& f : fresh) {
        if (!m_inputs.manuals.count({f[0], f[1]}))
            continue;
        const engine::ServiceKey skey{f[0], f[1], f[2]};
        std::vector<engine::Component>& known = m_inputs.services[skey];
        if (const auto found = lines.find(skey); found != lines.end())
            known = std::move(found->second);
        sortByProduct(known);
        for (const engine::Component& c : known)
            m_pendingProducts.emplace_back(c.product, f[0]);
    }
}

// The tree under the pending pairs in one statement (treeSql). A pair reached by an earlier read comes back
// again with what is already known: its product and lines are kept as first read (the same rows).
void CostInputsReader::walk(const std::vector<Pair>& level) {
    std::vector<std::vector<std::string>> seeds;
    seeds.reserve(level.size());
    for (const auto& [code, airline] : level)
        if (m_seenPairs.insert({code, airline}).second)
            seeds.push_back({code, airline});
    if (seeds.empty())
        return;
    std::map<Pair, engine::Compositions> fresh;
    m_db.forEachRow(kTree(m_db.dialect()), {db::tupleList(seeds)}, [&](const db::RowView& row) {
        if (row.text(0) == "P") {
            engine::Product p{std::string(row.text(1)), typeOf(row.textOr(2, "")), row.numberOr(3, 1),
                              row.numberOr(4, 1)};
            std::string code = p.code;
            const bool item = p.type == engine::ProductType::Item;
            if (m_inputs.products.emplace(std::move(code), std::move(p)).second && item)
                m_pendingItems.emplace_back(row.text(1));
            return;
        }
        Pair pair{std::string(row.text(1)), std::string(row.text(2))};
        m_seenPairs.insert(pair);
        engine::Compositions& compositions = fresh[std::move(pair)];
        if (!row.isNull(6))
            compositions[std::string(row.textOr(5, ""))].push_back({std::string(row.text(6)), row.numberOr(7, 0)});
    });
    for (auto& [pair, compositions] : fresh) {
        // Another airline's walk may have read the standard composition already; it is the same rows.
        engine::Compositions& known = m_inputs.recipes[pair.first];
        for (auto& [cia, lines] : compositions) {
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

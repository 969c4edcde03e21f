/*
 * Fills a database with reproducible sample data for an airline catering operation, all within one
 * transaction. Generation runs in stages: purchased items come first, recipes draw on them,
 * services draw on both, manuals adapt the services to a kitchen and airline, flights load
 * services from the manuals, and stock movements follow the items. The stages share vectors held
 * by the generator, so their order is fixed both by what later stages read and by the foreign keys
 * of the tables. Separate fixed seeds feed the random stages, and particular items, recipes and
 * one flight are then forced to known values so that special situations are present.
 */
#include "db/Sample.h"

#include "db/BulkInsert.h"
#include "db/Prng.h"
#include "db/SampleCatalog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace evolcusto::db::sample {

namespace {

using namespace catalog;

constexpr int kDays = 730; // 2025-01-01 .. 2026-12-31
// The base of the random streams. Stages add 1 to 5 to it and stock movements derive a seed per
// kitchen and item, so an extra draw in one stage does not shift the sequence another stage sees.
// Changing it changes nearly all generated figures.
constexpr std::uint64_t kSeed = 0x45766F6C43757374ull;

// The sizes of one data set. The kitchen and airline counts take that many entries from the start
// of the catalogue lists, which must be at least that long.
struct ScaleParams {
    int kitchens;
    int airlines;
    bool bench;
    int recipeCopies;
    int flights;
    // The chance per day that an item with stock is issued. It pairs with the factor 3 in
    // writeMovements: one day in three, three days' worth, so use averages about one rate a day.
    double issueChance;
};

ScaleParams paramsFor(Scale scale) {
    if (scale == Scale::Bench)
        return {6, 8, true, 3, 240, 1.0 / 3};
    return {2, 4, false, 1, 40, 1.0 / 3};
}

// Turns a day index into ISO text through the calendar types, which take care of month lengths: 0
// gives "2025-01-01", 31 gives "2025-02-01" and 729 gives "2026-12-31".
std::string dayText(int day) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{year{2025} / January / 1} + days{day}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

// The inverse of dayText: "2025-03-01" gives 59, from 31 days of January and 28 of February. The
// text must be a valid date in year-month-day order.
int dayOf(const char* text) {
    int y = 0, m = 0, d = 0;
    std::sscanf(text, "%d-%d-%d", &y, &m, &d);
    using namespace std::chrono;
    const sys_days day{year{y} / month{static_cast<unsigned>(m)} / static_cast<unsigned>(d)};
    return static_cast<int>((day - sys_days{year{2025} / January / 1}).count());
}

// Rounds halves away from zero, so rounded(2.346, 2) gives 2.35. Quantities are kept to three
// decimals, within the six that the PostgreSQL columns hold.
double rounded(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

// Pads to four digits, 7 to "0007". Appended to a six-character group code this makes the ten
// characters CDPRODUTO has room for; a number above 9999 would be wider.
std::string seq4(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

// The level follows from the code's length alone: 1, 3 and 6 characters are the group levels, and
// the ten-character codes of products fall to level 4.
std::string levelOf(const std::string& code) {
    switch (code.size()) {
    case 1:
        return "1";
    case 3:
        return "2";
    case 6:
        return "3";
    default:
        return "4";
    }
}

// A purchased item together with what drives its simulated stock: price is the starting price,
// rate the typical use per day, and tax the share taken off the gross price to get the net one.
struct Item {
    std::string code, name, unit;
    double aproveit = 1, price = 0, tax = 0, rate = 0;
    bool wholeUnits = false;
    bool referenced = false; // named by a recipe: must be stocked everywhere from the first day
    bool core = true;        // stocked at every kitchen from the first day: recipes may draw it
    std::set<int> absentAt;  // kitchen indexes that never stock it
    int startDay = 0;
};

using Composition = std::vector<std::pair<std::string, double>>; // component code, quantity

// A composition may name items or other recipes by code. An airline found in byAirline has a full
// composition of its own, not a list of differences from the standard one.
struct Recipe {
    std::string code, name, group;
    double yield = 1;
    Composition standard;
    std::map<std::string, Composition> byAirline;
    // When false, randomRecipe passes over the recipe, so no service picks it directly.
    bool usableInServices = true;
};

// The load bounds come from the service group and limit the quantity drawn for each departure.
struct Service {
    std::string code, group;
    int loadLo = 0, loadHi = 0;
    Composition components; // the template every manual starts from
};

// Kitchen and airline are indexes into the catalogue lists, not codes. The services list starts
// empty, is filled while the manual's contents are written, and is later what flights choose from.
struct Manual {
    int kitchen, airline;
    std::string code, description, type, from, to;
    std::vector<std::string> services;
};

class Generator {
public:
    Generator(Database& db, ScaleParams p) : m_db(db), m_p(p) {}

    // The order matters. Products are written before recipes, manuals and movements, which refer
    // to them by foreign key, and the build steps come before writeProducts because it reads their
    // vectors. Flights need the manuals kept by the step before.
    void run() {
        writeKitchensAndAirlines();
        buildItems();
        buildRecipes();
        buildServices();
        writeProducts();
        writeRecipes();
        buildAndWriteManuals();
        writeFlights();
        writeMovements();
    }

private:
    // ---- kitchens, airlines, airports ----
    bool serves(int kitchen, int airline) const {
        // Kitchen 0 serves all airlines and kitchen 1 all but index 3. From kitchen 2 on, one
        // airline in three is left out: kitchen 2 skips indexes 1, 4 and 7.
        if (kitchen == 0)
            return true;
        if (kitchen == 1)
            return airline != 3; // kAirlineNotAtBranch2
        return (airline + kitchen) % 3 != 0;
    }

    void writeKitchensAndAirlines() {
        BulkInsert filial(m_db, "FILIAL", {"CDFILIAL", "NMFILIAL"});
        for (int k = 0; k < m_p.kitchens; ++k)
            filial.add({kitchens()[k].code, kitchens()[k].name});
        // Kitchens, and then airlines, are flushed before the link rows, because rows still
        // waiting in an inserter would not yet exist for CIAFILI's foreign keys.
        filial.flush();
        BulkInsert cia(m_db, "COMPANHIA", {"CDCIA", "SGCIA", "NMCIA"});
        for (int a = 0; a < m_p.airlines; ++a)
            cia.add({airlines()[a].code, airlines()[a].sigla, airlines()[a].name});
        cia.flush();
        BulkInsert link(m_db, "CIAFILI", {"CDCIA", "CDFILIAL"});
        for (int k = 0; k < m_p.kitchens; ++k)
            for (int a = 0; a < m_p.airlines; ++a)
                if (serves(k, a))
                    link.add({airlines()[a].code, kitchens()[k].code});
        link.flush();
        BulkInsert airport(m_db, "AEROPORTO", {"SGAEROPORTO", "NMAEROPORTO"});
        for (const auto& ap : airports())
            airport.add({ap.code, ap.name});
        airport.flush();
    }

    // ---- purchased items ----
    void buildItems() {
        // The names of the items that recipes ask for are collected first, so that the loop below
        // can exempt those items from random absence and late starts.
        std::set<std::string> referencedBases;
        for (const auto& g : recipeGroups())
            for (const auto& r : g.recipes)
                referencedBases.insert(r.items.begin(), r.items.end());

        Prng rng(kSeed + 1);
        static const double taxes[] = {0.0925, 0.12, 0.18, 0.2125, 0.2725};
        int baseIndex = 0;
        for (const auto& g : itemGroups()) {
            // Numbering restarts for each group and runs on through its bases. With three variants
            // of the first base, the second base starts at 0004.
            int seq = 0;
            for (const char* base : g.bases) {
                // The small set gives three variants to every third base and two to the others;
                // baseIndex runs across groups, so the pattern does not restart with each one.
                const int variants = m_p.bench ? 20 : (baseIndex % 3 == 0 ? 3 : 2);
                for (int v = 0; v < variants; ++v) {
                    Item it;
                    it.code = std::string(g.code) + seq4(++seq);
                    const auto packs = g.packs.size();
                    it.name = std::string(base) + " " + g.packs[v % packs];
                    // Once the packs run out they repeat with a lot suffix that keeps names apart.
                    // With 3 packs, variant 4 reuses pack 1 and gets " L2", from 4 / 3 + 1.
                    if (static_cast<std::size_t>(v) >= packs)
                        it.name += " L" + std::to_string(v / packs + 1);
                    it.unit = g.unit;
                    it.wholeUnits = it.unit == "UN";
                    it.price = rounded(rng.range(g.priceLo, g.priceHi), 2);
                    // A group with equal yield bounds gets exactly 1 and uses up no random draw.
                    it.aproveit = g.yieldLo == g.yieldHi ? 1.0 : rounded(rng.range(g.yieldLo, g.yieldHi), 2);
                    it.tax = taxes[rng.between(0, 4)];
                    it.rate = it.wholeUnits ? rng.range(5, 60) : rng.range(1, 12);
                    // Only the first variant can be referenced, as it is the one itemByBase
                    // returns for a base name.
                    it.referenced = v == 0 && referencedBases.count(base);
                    // Other items may be missing from kitchen 1 or start late, but not both, since
                    // the second test runs only when the first fails. Kitchens from 2 on are drawn
                    // one by one. Any of these clears core, which keeps the item out of random
                    // compositions. Kitchen 0 is never drawn for absence, so it stocks the full
                    // list.
                    if (!it.referenced) {
                        if (rng.chance(0.08)) {
                            it.core = false;
                            it.absentAt.insert(1);
                        } else if (rng.chance(0.05)) {
                            it.core = false;
                            it.startDay = rng.between(20, 200);
                        }
                        for (int k = 2; k < m_p.kitchens; ++k)
                            if (rng.chance(0.1)) {
                                it.core = false;
                                it.absentAt.insert(k);
                            }
                    }
                    // An index is stored, not a pointer, because m_items is still growing and may
                    // move its elements.
                    if (v == 0)
                        m_firstVariant[base] = static_cast<int>(m_items.size());
                    m_items.push_back(std::move(it));
                }
                ++baseIndex;
            }
        }
        // The named cases of Sample.h.
        item(kItemFileMignon).aproveit = 0.85;
        // The fixed cases overwrite what was drawn above. Clearing core stops random recipes and
        // services from picking an item that is not available everywhere from day 0.
        item(kItemLateStart).core = false;
        item(kItemLateStart).startDay = dayOf(kLateStartDay);
        item(kItemOnlyBranch1).core = false;
        // Assigning the set discards any random absences before the remaining kitchens are added,
        // which leaves kitchen 0 as the only one with this item.
        item(kItemOnlyBranch1).absentAt = {1};
        for (int k = 2; k < m_p.kitchens; ++k)
            item(kItemOnlyBranch1).absentAt.insert(k);
    }

    // A linear search that throws when the catalogue no longer produces an expected code, so a
    // mismatch stops the generation. The reference is good only while m_items does not grow.
    Item& item(const std::string& code) {
        for (auto& it : m_items)
            if (it.code == code)
                return it;
        throw Error("amostra: item inexistente " + code);
    }

    // Resolves a base name from a recipe design to its first variant, and throws if no group
    // defines that base.
    const Item& itemByBase(const std::string& base) const {
        auto found = m_firstVariant.find(base);
        if (found == m_firstVariant.end())
            throw Error("amostra: item de receita inexistente: " + base);
        return m_items[static_cast<std::size_t>(found->second)];
    }

    // Matches items by code prefix. The pointers lead into m_items, so this may be called only
    // after buildItems has finished adding to it.
    std::vector<const Item*> coreItemsOf(const std::vector<const char*>& groups) const {
        std::vector<const Item*> out;
        for (const auto& it : m_items)
            if (it.core)
                for (const char* g : groups)
                    if (it.code.starts_with(g))
                        out.push_back(&it);
        return out;
    }

    static double itemQuantity(Prng& rng, const Item& it) {
        return it.wholeUnits ? rng.between(2, 12) : rounded(rng.range(0.2, 2.0), 3);
    }

    // ---- recipes ----
    void buildRecipes() {
        Prng rng(kSeed + 2);
        // Maps a design's name to the code it received, so that later recipes can find their
        // sub-recipes.
        std::map<std::string, std::string> codeByName; // per copy
        for (int copy = 0; copy < m_p.recipeCopies; ++copy) {
            // Without this, a recipe in the second copy could silently link to a sub-recipe of the
            // first one. Each copy forms its own closed tree.
            codeByName.clear();
            for (const auto& g : recipeGroups()) {
                const auto candidates = coreItemsOf(g.itemGroups);
                int index = 0;
                for (const auto& design : g.recipes) {
                    Recipe r;
                    r.group = g.code;
                    // Copies continue the numbering of the group: with 5 recipes in it, the third
                    // recipe of copy index 2 gets 2 * 5 + 3, "0013".
                    r.code = std::string(g.code) + seq4(copy * static_cast<int>(g.recipes.size()) + ++index);
                    r.name = design.name;
                    if (copy > 0)
                        r.name += " (" + std::to_string(copy + 1) + ")";
                    // Recipes measured in portions yield a whole number of them; other units keep
                    // one decimal.
                    r.yield = std::string(g.unit) == "PORÇÃO" ? std::round(rng.range(g.yieldLo, g.yieldHi))
                                                              : rounded(rng.range(g.yieldLo, g.yieldHi), 1);
                    // Codes already in the recipe. ITRECEITA's primary key admits a component once
                    // per recipe and airline, so a repeated item is dropped here.
                    std::set<std::string> used;
                    for (const char* sub : design.subRecipes) {
                        auto found = codeByName.find(sub);
                        if (found == codeByName.end())
                            throw Error(std::string("amostra: sub-receita não definida antes do uso: ") +
                                        sub);
                        r.standard.emplace_back(found->second, rounded(rng.range(0.5, 2.5), 3));
                        used.insert(found->second);
                    }
                    for (const char* base : design.items) {
                        const Item& it = itemByBase(base);
                        if (used.insert(it.code).second)
                            r.standard.emplace_back(it.code, itemQuantity(rng, it));
                    }
                    // A draw that hits an item already used adds nothing and is not repeated, so a
                    // recipe may end with fewer random items than its design asks for. The test
                    // for empty candidates keeps the upper bound of the draw from becoming -1.
                    for (int n = 0; n < design.randomItems && !candidates.empty(); ++n) {
                        const Item& it = *candidates[static_cast<std::size_t>(
                            rng.between(0, static_cast<int>(candidates.size()) - 1))];
                        if (used.insert(it.code).second)
                            r.standard.emplace_back(it.code, itemQuantity(rng, it));
                    }
                    // Registered only after the recipe is complete. A design can therefore refer
                    // only to recipes built before it, which rules out cycles among compositions.
                    codeByName[design.name] = r.code;
                    m_recipes.push_back(std::move(r));
                }
            }
        }

        // The named airline compositions: a bigger portion and extra butter for airline 0001, and a richer
        // Molho Madeira below it, so that "(Cia)" differs from "(Padrão)" at two depths.
        Recipe& file = recipe(kRecipeWithAirline);
        // The yield belongs to the recipe, so 10 applies to the standard composition as well as to
        // the airline's.
        file.yield = 10;
        // Works on a copy, leaving the standard quantities as they were: 1.6 of the matched item
        // there becomes 2.0 for the airline.
        Composition fileCia = file.standard;
        for (auto& [code, qty] : fileCia)
            if (code == kItemFileMignon)
                qty = rounded(qty * 1.25, 3);
        fileCia.emplace_back(itemByBase("Queijo Parmesão").code, 0.3);
        file.byAirline[kAirline1] = fileCia;

        Recipe& molho = recipe(kRecipeMolhoMadeira);
        Composition molhoCia = molho.standard;
        for (auto& [code, qty] : molhoCia)
            if (code == itemByBase("Vinho Madeira").code)
                qty = rounded(qty * 1.5, 3);
        molhoCia.emplace_back(itemByBase("Creme de Leite").code, 0.5);
        molho.byAirline[kAirline1] = molhoCia;

        // Both stay available as products with compositions, but services and the dish changes of
        // the 2026 manuals will not choose them.
        recipe(kRecipeLateStart).usableInServices = false;
        recipe(kRecipeOnlyBranch1).usableInServices = false;

        // Further airline compositions spread over the other recipes and airlines.
        const std::set<std::string> named = {kRecipeWithAirline, kRecipeMolhoMadeira, kRecipeCaldoLegumes,
                                             kRecipeLateStart, kRecipeOnlyBranch1};
        // The number of attempts, 12 or 36, not of results: a draw that lands on a named recipe is
        // skipped, and a repeated recipe and airline pair replaces its earlier composition.
        const int extra = 12 * m_p.recipeCopies;
        for (int n = 0; n < extra; ++n) {
            Recipe& r =
                m_recipes[static_cast<std::size_t>(rng.between(0, static_cast<int>(m_recipes.size()) - 1))];
            if (named.count(r.code))
                continue;
            // Starts at index 1, so the first airline gets no composition from this loop.
            const std::string airline =
                airlines()[static_cast<std::size_t>(rng.between(1, m_p.airlines - 1))].code;
            Composition c;
            for (const auto& [code, qty] : r.standard)
                c.emplace_back(code, rounded(qty * rng.range(0.8, 1.25), 3));
            r.byAirline[airline] = std::move(c);
        }
    }

    // Finds a recipe by code or throws. The references taken in buildRecipes stay valid because
    // nothing is added to m_recipes after its main loop.
    Recipe& recipe(const std::string& code) {
        for (auto& r : m_recipes)
            if (r.code == code)
                return r;
        throw Error("amostra: receita inexistente " + code);
    }

    // Picks among the usable recipes of a group. The group must contain at least one, because the
    // chosen pointer is dereferenced without a test.
    const Recipe& randomRecipe(Prng& rng, const std::string& group) const {
        std::vector<const Recipe*> pool;
        for (const auto& r : m_recipes)
            if (r.group == group && r.usableInServices)
                pool.push_back(&r);
        return *pool[static_cast<std::size_t>(rng.between(0, static_cast<int>(pool.size()) - 1))];
    }

    // Merges instead of repeating a code, as a component is part of ITSERVICO's primary key:
    // adding 1 of a dish already present with 1 leaves a single row of 2.
    static void addComponent(Composition& c, const std::string& code, double qty) {
        for (auto& [existing, q] : c)
            if (existing == code) {
                q = rounded(q + qty, 3);
                return;
            }
        c.emplace_back(code, qty);
    }

    // ---- services ----
    void buildServices() {
        Prng rng(kSeed + 3);
        for (const auto& g : serviceGroups()) {
            int index = 0;
            for (const auto& design : g.services) {
                Service s;
                s.code = std::string(g.code) + seq4(++index);
                s.group = g.code;
                s.loadLo = g.loadLo;
                s.loadHi = g.loadHi;
                // Recipes are added before items, which puts a dish at the front of the list. The
                // fixed hot dish set at the end of this method depends on that.
                for (const char* rg : design.recipeGroups)
                    addComponent(s.components, randomRecipe(rng, rg).code, 1);
                for (const char* ig : design.itemGroups) {
                    // Only core items are eligible, so a service does not directly need something
                    // a kitchen lacks or receives late.
                    const auto pool = coreItemsOf({ig});
                    const Item& it =
                        *pool[static_cast<std::size_t>(rng.between(0, static_cast<int>(pool.size()) - 1))];
                    addComponent(s.components, it.code,
                                 it.wholeUnits ? rng.between(1, 2) : rounded(rng.range(0.05, 0.2), 3));
                }
                m_serviceNames[s.code] = design.name;
                m_services.push_back(std::move(s));
            }
        }
        // Refeição Quente Econômica always serves Filé ao Molho Madeira as its hot dish.
        Service& hot = m_services.front();
        // Only the code changes; the quantity of 1 given to the drawn recipe stays.
        hot.components.front().first = kRecipeWithAirline;
    }

    // ---- PRODUTO ----
    void writeProducts() {
        BulkInsert p(m_db, "PRODUTO",
                     {"CDPRODUTO", "CDARVPROD", "CDNVPRODUTO", "NMPRODUTO", "SGUNIDADE", "IDPRODCOMISS",
                      "IDTPPRODUTO", "VRAPROVEIT", "QTRENDIMENTO"});
        // Group rows leave the unit and product type null and take 1 for both factors. The code
        // doubles as the tree code, here and in the product rows below.
        auto group = [&](const std::string& code, const char* name) {
            p.add({code, code, levelOf(code), name, std::monostate{}, std::monostate{}, std::monostate{}, 1.0,
                   1.0});
        };
        for (const auto& g : upperGroups())
            group(g.code, g.name);
        for (const auto& g : itemGroups())
            group(g.code, g.name);
        for (const auto& g : recipeGroups())
            group(g.code, g.name);
        for (const auto& g : serviceGroups())
            group(g.code, g.name);
        for (const auto& it : m_items)
            p.add({it.code, it.code, "4", it.name, it.unit,
                   it.code == kProductComissao ? Value{std::string("S")} : Value{}, std::string("I"),
                   it.aproveit, 1.0});
        for (const auto& r : m_recipes) {
            // A default that the loop replaces with the unit of the recipe's own group.
            std::string unit = "PORÇÃO";
            for (const auto& g : recipeGroups())
                if (r.group == g.code)
                    unit = g.unit;
            p.add({r.code, r.code, "4", r.name, unit, Value{}, std::string("R"), 1.0, r.yield});
        }
        for (const auto& s : m_services)
            p.add({s.code, s.code, "4", m_serviceNames[s.code], std::string("UN"), Value{}, std::string("S"),
                   1.0, 1.0});
        p.flush();
    }

    void writeRecipes() {
        // The standard composition is stored under an empty CDCIA, not a null, because that column
        // is part of the primary key.
        BulkInsert ir(m_db, "ITRECEITA", {"CDPRODUTO", "CDCIA", "CDPRODCOMP", "QTCOMPONENTE"});
        for (const auto& r : m_recipes) {
            for (const auto& [code, qty] : r.standard)
                ir.add({r.code, std::string(), code, qty});
            for (const auto& [airline, comp] : r.byAirline)
                for (const auto& [code, qty] : comp)
                    ir.add({r.code, airline, code, qty});
        }
        ir.flush();
    }

    // ---- manuals and what their services hold ----
    std::vector<Manual> manualsOf(int k, int a) const {
        const std::string last = dayText(kDays - 1);
        std::vector<Manual> out = {{k, a, kManual2025, "Manual 2025", "M", kFirstDay, "2025-12-31", {}},
                                   {k, a, kManual2026, "Manual 2026", "M", "2026-01-01", last, {}}};
        if (k == 0 && a == 1) {
            out[0] = {k, a, kManual2025, "Manual 1º Semestre 2025", "M", kFirstDay, "2025-06-30", {}};
            out[1] = {k, a, kManual2026, "Manual Jul/2025 a 2026", "M", "2025-07-01", last, {}};
        }
        if (k == 1 && a == 2)
            out[0].from = "2025-02-01";
        if (k == 0 && a == 0)
            out.push_back({k, a, kManualOtherType, "Especificação de Eventos", "E", kFirstDay, last, {}});
        return out;
    }

    void buildAndWriteManuals() {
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
                    // The first service enters all manuals and the others with a chance of 0.4.
                    // This also means that no manual is left without services, which writeFlights
                    // relies on when it draws from the list.
                    for (const auto& s : m_services) {
                        if (&s != &m_services.front() && !rng.chance(0.4))
                            continue;
                        m.services.push_back(s.code);
                        Composition c;
                        for (const auto& [code, qty] : s.components) {
                            // The replacement comes from the same group, taken from the first six
                            // characters of the code, and keeps the quantity. The recipe with the
                            // airline composition is exempt, so it remains in the manuals that
                            // have it.
                            std::string component = code;
                            // The 2026 manuals change some dishes; the event menu doubles portions.
                            if (m.code == kManual2026 && code != kRecipeWithAirline &&
                                code.starts_with("4") && rng.chance(0.3))
                                component = randomRecipe(rng, code.substr(0, 6)).code;
                            // Two dishes may become the same one after a change, in which case
                            // their quantities are summed.
                            addComponent(c, component, m.type == "E" ? qty * 2 : qty);
                        }
                        for (const auto& [code, qty] : c)
                            serviceRows.push_back({kitchen, airline, m.code, s.code, code, qty});
                    }
                    // Stored after its services are filled in, since the move leaves m unusable.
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

    // ---- flights, legs and what each departure loads ----
    void writeFlights() {
        Prng rng(kSeed + 5);
        // The kitchen and airline pairs that work together; flights are dealt to them in turn. The
        // small set has 4 + 3 = 7 pairs, so its 40 flights give the first five pairs 6 each and
        // the other two 5.
        std::vector<std::pair<int, int>> combos;
        for (int k = 0; k < m_p.kitchens; ++k)
            for (int a = 0; a < m_p.airlines; ++a)
                if (serves(k, a))
                    combos.emplace_back(k, a);
        BulkInsert voo(m_db, "VOO", {"CDFILIAL", "CDCIA", "NRVOO"});
        // Children are kept until their parents are written: the inserters flush in batches.
        std::vector<Row> legRows, loadRows;
        std::vector<int> perCombo(combos.size(), 0);
        for (int f = 0; f < m_p.flights; ++f) {
            const std::size_t ci = static_cast<std::size_t>(f) % combos.size();
            const auto [k, a] = combos[ci];
            const std::string kitchen = kitchens()[k].code, airline = airlines()[a].code;
            // Flights of a pair step by 2 from a start that is shifted by 50 per kitchen. With a
            // base of 100, the third flight from kitchen 1 is 100 + 50 + 4 = 154.
            const std::string flight = std::to_string(airlines()[a].flightBase + k * 50 + 2 * perCombo[ci]++);
            voo.add({kitchen, airline, flight});
            // One known flight has a fixed route and, below, a guaranteed service, so that its
            // data can be looked up by constant codes.
            const bool named = kitchen == kBranch1 && airline == kAirline1 && flight == kFlight;
            std::vector<std::pair<std::string, std::string>> legs;
            if (named) {
                legs = {{"GRU", "BSB"}, {"BSB", "MAO"}};
            } else {
                // Legs form a chain that starts at the kitchen's airport: each departs from where
                // the one before arrived. The inner loop draws again until the destination differs
                // from the origin, so the airport list needs at least two codes.
                std::string from = kitchens()[k].airport;
                const int count = rng.between(1, 3);
                for (int l = 0; l < count; ++l) {
                    std::string to;
                    do {
                        to = airports()[static_cast<std::size_t>(
                                            rng.between(0, static_cast<int>(airports().size()) - 1))]
                                 .code;
                    } while (to == from);
                    legs.emplace_back(from, to);
                    from = to;
                }
            }
            for (std::size_t l = 0; l < legs.size(); ++l) {
                const std::string leg = seq4(static_cast<int>(l) + 1);
                legRows.push_back({kitchen, airline, flight, leg, legs[l].first, legs[l].second});
                // A leg gets loads under all manuals of its kitchen and airline, whatever their
                // validity dates.
                for (const auto& m : m_manuals) {
                    if (m.kitchen != k || m.airline != a)
                        continue;
                    std::vector<std::string> chosen;
                    if (named && m.type == "M")
                        chosen.push_back(kService);
                    const int want = rng.between(2, 4);
                    // Draws may repeat a service, so the attempts are capped at three times the
                    // wanted number. A manual with a single service would otherwise loop forever;
                    // with the cap it just loads fewer.
                    for (int n = 0; n < want * 3 && static_cast<int>(chosen.size()) < want; ++n) {
                        const auto& s = m.services[static_cast<std::size_t>(
                            rng.between(0, static_cast<int>(m.services.size()) - 1))];
                        if (std::find(chosen.begin(), chosen.end(), s) == chosen.end())
                            chosen.push_back(s);
                    }
                    for (const auto& s : chosen) {
                        // The result is dereferenced at once, so the chosen codes, kService
                        // included, must exist in m_services.
                        const Service& service = *std::find_if(m_services.begin(), m_services.end(),
                                                               [&](const Service& x) { return x.code == s; });
                        loadRows.push_back(
                            {kitchen, airline, m.code, flight, leg, s,
                             static_cast<double>(rng.between(service.loadLo, service.loadHi))});
                    }
                }
            }
        }
        // Flights, then legs, then loads: each table refers to the one before it.
        voo.flush();
        BulkInsert trecho(m_db, "TRECHO", {"CDFILIAL", "CDCIA", "NRVOO", "CDTRECHO", "SGORG", "SGDES"});
        for (auto& row : legRows)
            trecho.add(std::move(row));
        trecho.flush();
        BulkInsert sv(m_db, "SERVICOVOO",
                      {"CDFILIAL", "CDCIA", "CDMANCIA", "NRVOO", "CDTRECHO", "CDSERVICO", "QTSERVICO"});
        for (auto& row : loadRows)
            sv.add(std::move(row));
        sv.flush();
    }

    // ---- stock movements ----
    double quantity(const Item& it, double q) const {
        return it.wholeUnits ? std::max(1.0, std::round(q)) : std::max(0.001, rounded(q, 3));
    }

    // Simulates each stocked item day by day, carrying the price and the balance forward.
    // Deliveries come at irregular intervals and issues are limited to what is in stock, except
    // for the item made to go negative.
    void writeMovements() {
        BulkInsert mv(m_db, "MOVESTOQUE",
                      {"CDFILIAL", "CDPRODUTO", "DTMOVIMENTO", "NRSEQUENCIA", "IDTPMOV", "QTMOVIMENTO",
                       "VRUNITLIQ", "VRUNITBRU"},
                      1000);
        // The 730 date texts are made once and reused for all kitchens and items.
        std::vector<std::string> days;
        for (int d = 0; d < kDays; ++d)
            days.push_back(dayText(d));
        const int stockoutFrom = dayOf("2025-03-01"), stockoutTo = dayOf("2025-03-20");
        const int forcedIssue = dayOf(kNegativeStockIssueDay), forcedEntry = dayOf(kNegativeStockEntryDay);

        for (int k = 0; k < m_p.kitchens; ++k) {
            const std::string kitchen = kitchens()[k].code;
            for (std::size_t i = 0; i < m_items.size(); ++i) {
                const Item& it = m_items[i];
                if (it.absentAt.count(k))
                    continue;
                // Each kitchen and item position has its own stream, so an item's history does not
                // depend on how many draws the items before it used.
                Prng rng(kSeed * 31 + static_cast<std::uint64_t>(k) * 1000003 + i);
                const bool negativeCase = k == 0 && it.code == kItemNegativeStock;
                const bool zeroPriceCase = k == 0 && it.code == kItemZeroPrice;
                const int entryEvery = rng.between(5, 12);
                // The price moves as a logarithm, so changes are proportional and it cannot fall
                // below zero. Kitchens differ by 3% per index: a base price of 10 starts at 10.60
                // in kitchen 2.
                double logPrice = std::log(it.price * (1 + 0.03 * k));
                double stock = 0;
                // The first delivery falls on the start day itself, so stock exists before the
                // first ordinary issue.
                int nextEntry = it.startDay, entries = 0;
                for (int d = it.startDay; d < kDays; ++d) {
                    // Moves on all days, with or without a delivery: a steady rise of about 5.5% a
                    // year plus a small random step.
                    logPrice += 0.055 / 365 + 0.006 * rng.gauss();
                    int seq = 0;
                    // A delivery due from 1 to 20 March 2025 is put off to the forced entry day,
                    // so that stock can run out. That day must not be earlier than the current
                    // one, because the loop would not reach it again.
                    if (negativeCase && nextEntry >= stockoutFrom && nextEntry <= stockoutTo)
                        nextEntry = forcedEntry;
                    if (d == nextEntry) {
                        double q = quantity(it, it.rate * entryEvery * rng.range(0.8, 1.3));
                        // Covers the shortage on top of the normal delivery: with a stock of -8
                        // and a delivery of 20, 28 arrive and 20 remain.
                        if (stock < 0)
                            q = quantity(it, q - stock);
                        // The price gets a further 2% of play either way, with a floor of one
                        // cent. The net price takes the tax off: 10.00 at 0.12 gives 8.80.
                        double gross = std::max(0.01, rounded(std::exp(logPrice) * rng.range(0.98, 1.02), 2));
                        double net = rounded(gross * (1 - it.tax), 4);
                        // Counting from zero, entries 3, 7, 11 and so on arrive free of charge,
                        // which is the fourth, eighth and twelfth delivery.
                        if (zeroPriceCase && entries % 4 == 3)
                            gross = net = 0;
                        mv.add({kitchen, it.code, days[d], static_cast<std::int64_t>(++seq), std::string("E"),
                                q, net, gross});
                        // Rounding removes floating-point residue, so issuing the full stock
                        // leaves exactly zero and not a tiny amount that could be issued again.
                        stock = rounded(stock + q, 3);
                        ++entries;
                        // At least one day ahead, because a next entry on the current day or
                        // earlier would not be matched again and deliveries would end.
                        nextEntry = d + std::max(1, entryEvery + rng.between(-2, 2));
                    }
                    double issue = 0;
                    // Issues more than there is: with a stock of 10 and a rate of 5, 20 leave and
                    // the balance drops to -10. It takes precedence over an ordinary issue on that
                    // day.
                    if (negativeCase && d == forcedIssue)
                        issue = quantity(it, stock + 2 * it.rate);
                    else if (d > it.startDay && rng.chance(m_p.issueChance) && stock > 0)
                        issue = std::min(quantity(it, it.rate * 3 * rng.range(0.6, 1.4)), stock);
                    if (issue > 0) {
                        // Issues carry no price. Their sequence number is 2 when a delivery was
                        // recorded the same day and 1 otherwise, which keeps the primary key
                        // distinct and the delivery first.
                        mv.add({kitchen, it.code, days[d], static_cast<std::int64_t>(++seq), std::string("S"),
                                issue, Value{}, Value{}});
                        stock = rounded(stock - issue, 3);
                    }
                }
            }
        }
        mv.flush();
    }

    Database& m_db;
    ScaleParams m_p;
    std::vector<Item> m_items;
    // Base name to index in m_items.
    std::map<std::string, int> m_firstVariant;
    std::vector<Recipe> m_recipes;
    std::vector<Service> m_services;
    std::map<std::string, std::string> m_serviceNames;
    // Complete with their services, for writeFlights to choose from.
    std::vector<Manual> m_manuals;
};

// The digit groups of the picture, 1, 2, 3 and 4 long, add up to 1, 3, 6 and 10 characters: the
// code lengths of the four product levels.
void writePictures(Database& db) {
    BulkInsert pict(db, "PICTCODIGO", {"TPPICTURE", "DSPICTURE"});
    pict.add({std::int64_t{0}, std::string("9.99.999.9999")});
    pict.add({std::int64_t{6}, std::string("9.99.999.9999")});
    pict.flush();
}

} // namespace

// Accepts the exact lower-case names only; anything else gives an empty optional, which leaves the
// error to the caller.
std::optional<Scale> parseScale(std::string_view name) {
    if (name == "none")
        return Scale::None;
    if (name == "small")
        return Scale::Small;
    if (name == "bench")
        return Scale::Bench;
    return std::nullopt;
}

// Scale::None still writes the code pictures. The commit is reached only when all stages have
// finished without throwing.
void generate(Database& db, Scale scale) {
    Transaction tx(db);
    writePictures(db);
    if (scale != Scale::None)
        Generator(db, paramsFor(scale)).run();
    tx.commit();
}

} // namespace evolcusto::db::sample

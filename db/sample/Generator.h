#pragma once
// The sample generator's own parts, for db/sample only: the scale's sizes, the day and code helpers, the
// rows it plans before writing them, and the generator itself, whose phases live one table family a file.

#include "db/BulkInsert.h"
#include "db/Database.h"
#include "db/sample/Catalog.h"
#include "db/sample/Prng.h"
#include "db/sample/Sample.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace evolcusto::db::sample::detail {

constexpr int kDays = 730; // 2025-01-01 .. 2026-12-31, the default two years
constexpr std::uint64_t kSeed = 0x45766F6C43757374ull;

struct ScaleParams {
    int kitchens;
    int airlines;
    bool bench;
    int recipeCopies;
    int flights;
    double issueChance;
    int days; ///< days of movements from 2025-01-01
};

/// The sizes a scale stands for.
ScaleParams paramsFor(Scale scale, int years);
/// Day `day` counted from 2025-01-01, as "YYYY-MM-DD".
std::string dayText(int day);
/// The day number of a "YYYY-MM-DD" text, counted from 2025-01-01.
int dayOf(const char* text);
double rounded(double x, int decimals);
/// `n` as four digits: "0007".
std::string seq4(int n);
/// The product tree level (1 to 4) of a group or product code, by its length.
std::string levelOf(const std::string& code);

struct Item {
    std::string code, name, unit;
    double usableFraction = 1, price = 0, tax = 0, rate = 0;
    bool wholeUnits = false;
    bool referenced = false; // named by a recipe: must be stocked everywhere from the first day
    bool core = true;        // stocked at every kitchen from the first day: recipes may draw it
    std::set<int> absentAt;  // kitchen indexes that never stock it
    int startDay = 0;
};

using Composition = std::vector<std::pair<std::string, double>>; // component code, quantity

struct Recipe {
    std::string code, name, group;
    double yield = 1;
    Composition standard;
    std::map<std::string, Composition> byAirline;
    bool usableInServices = true;
};

struct Service {
    std::string code, group;
    int loadLo = 0, loadHi = 0;
    Composition components; // the template every manual starts from
};

struct Manual {
    int kitchen, airline;
    std::string code, description, type, from, to;
    std::vector<std::string> services;
};

class Generator {
public:
    Generator(Database& db, ScaleParams p, const Progress& progress)
        : m_db(db), m_p(p), m_progress(progress) {}
    void run();

private:
    // kitchens, airlines, airports (Kitchens.cpp)
    bool serves(int kitchen, int airline) const;
    void writeKitchensAndAirlines();

    // purchased items (Items.cpp)
    void buildItems();
    Item drawItem(Prng& rng, const catalog::ItemGroup& g, const char* base, int v, int seq);
    void drawAvailability(Prng& rng, Item& it) const;
    void markNamedItems();
    Item& item(const std::string& code);
    const Item& itemByBase(const std::string& base) const;
    std::vector<const Item*> coreItemsOf(const std::vector<const char*>& groups) const;
    static double itemQuantity(Prng& rng, const Item& it);

    // recipes (Recipes.cpp)
    void buildRecipes();
    Composition drawComposition(Prng& rng, const catalog::RecipeSpec& design,
                                const std::vector<const Item*>& candidates,
                                const std::map<std::string, std::string>& codeByName) const;
    void addNamedAirlineCompositions();
    void addFurtherAirlineCompositions(Prng& rng);
    Recipe& recipe(const std::string& code);
    const Recipe& randomRecipe(Prng& rng, const std::string& group) const;
    static void addComponent(Composition& c, const std::string& code, double qty);

    // services (Services.cpp)
    void buildServices();

    // PRODUTO (Products.cpp)
    void writeProducts();
    void writeRecipes();

    // manuals and what their services hold (Manuals.cpp)
    std::vector<Manual> manualsOf(int k, int a) const;
    void buildAndWriteManuals();
    Composition serviceUnderManual(Prng& rng, const Service& s, const Manual& m) const;

    // flights, legs and what each departure loads (Flights.cpp)
    void writeFlights();
    std::vector<std::pair<std::string, std::string>> drawLegs(Prng& rng, int k) const;
    void drawLoads(Prng& rng, const Manual& m, bool named, const Row& key, std::vector<Row>& loadRows) const;

    // stock movements (Movements.cpp)
    double quantity(const Item& it, double q) const;
    void writeMovements();
    // Where one item's stock stands while its movements are written.
    struct StockRun {
        double logPrice = 0;
        double stock = 0;
        int nextEntry = 0;
        int entries = 0;
    };
    void writeItemMovements(BulkInsert& mv, const std::vector<std::string>& days, int k, std::size_t i) const;
    Row entryLot(Prng& rng, const Item& it, const std::string& kitchen, const std::string& day, int seq,
                 int entryEvery, bool zeroPrice, StockRun& run) const;

    Database& m_db;
    ScaleParams m_p;
    const Progress& m_progress;
    std::vector<Item> m_items;
    std::map<std::string, int> m_firstVariant;
    std::vector<Recipe> m_recipes;
    std::vector<Service> m_services;
    std::map<std::string, std::string> m_serviceNames;
    std::vector<Manual> m_manuals;
};

} // namespace evolcusto::db::sample::detail

#pragma once
// The names the sample is made of: the product tree's groups and item bases, recipes with the
// sub-recipes and items they must hold, services, kitchens, airlines and airports. Order matters: the
// codes in Sample.h are positions in these lists.

#include <vector>

namespace evolcusto::db::sample::catalog {

struct ItemGroup {
    const char* code; // six digits: levels 1-3
    const char* name;
    const char* unit;
    std::vector<const char*> packs; // appended to a base name to make one item
    double priceLo, priceHi;        // gross price per unit at the start
    double yieldLo, yieldHi;        // VRAPROVEIT range; 1, 1 for goods used whole
    std::vector<const char*> bases;
};

struct Group {
    const char* code;
    const char* name;
};

struct RecipeSpec {
    const char* name;
    std::vector<const char*> subRecipes; // names of recipes in this catalog
    std::vector<const char*> items;      // base names; the first pack of each is used
    int randomItems;                     // further items drawn from the group's item groups
};

struct RecipeGroup {
    const char* code; // six digits
    const char* name;
    const char* unit;
    double yieldLo, yieldHi; // QTRENDIMENTO range
    std::vector<const char*> itemGroups;
    std::vector<RecipeSpec> recipes;
};

struct ServiceSpec {
    const char* name;
    std::vector<const char*> recipeGroups; // one recipe from each
    std::vector<const char*> itemGroups;   // one item from each
};

struct ServiceGroup {
    const char* code;
    const char* name;
    int loadLo, loadHi; // QTSERVICO range on one leg
    std::vector<ServiceSpec> services;
};

struct Kitchen {
    const char* code;
    const char* name;
    const char* airport;
};

struct Airline {
    const char* code;
    const char* abbreviation; // SGCIA
    const char* name;
    int flightBase;
};

struct Airport {
    const char* code;
    const char* name;
};

const std::vector<Group>& upperGroups(); // levels 1 and 2
const std::vector<ItemGroup>& itemGroups();
const std::vector<RecipeGroup>& recipeGroups();
const std::vector<ServiceGroup>& serviceGroups();
const std::vector<Kitchen>& kitchens();
const std::vector<Airline>& airlines();
const std::vector<Airport>& airports();

} // namespace evolcusto::db::sample::catalog

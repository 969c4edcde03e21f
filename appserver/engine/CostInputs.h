#pragma once
// Everything one request's cost figures are computed from, as plain values: the products involved, their
// compositions, the branch's movements of each item, and (for services, legs, airlines and the kitchen)
// the manuals, the services' contents and the services loaded on the legs.
//
// The data layer fills exactly what the request needs; the engine never reads anything else. A product,
// composition or movement list that is missing simply makes the figures that need it unknown.

#include "appserver/engine/Calendar.h"
#include "appserver/engine/ItemState.h"
#include "appserver/engine/Movement.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace evolcusto::appserver::engine {

enum class ProductType { Item, Recipe, Service, Other };

struct Product {
    std::string code;
    ProductType type = ProductType::Other;
    double usableFraction = 1; ///< `VRAPROVEIT`: usable part of a purchased item, 0 < f <= 1
    double yield = 1;          ///< `QTRENDIMENTO`: how many units a recipe makes
};

/// One line of a recipe's or a service's composition, in usable quantity.
struct Component {
    std::string product;
    double quantity = 0;
};

/// A recipe's compositions by airline code; the empty code is the standard composition.
using Compositions = std::map<std::string, std::vector<Component>>;

/// An airline's manual at the branch and the days it is valid on (an open end when `validTo` is empty).
struct Manual {
    std::string airline;
    std::string manual;
    Day validFrom{};
    std::optional<Day> validTo;

    bool validOn(Day d) const { return d >= validFrom && (!validTo || d <= *validTo); }
};

/// One `SERVICOVOO` row: `quantity` units of `service` on a departure of a leg under a manual.
struct ServiceLoad {
    std::string airline;
    std::string manual;
    std::string flight;
    std::string leg;
    std::string service;
    double quantity = 0;
};

using ManualKey = std::tuple<std::string, std::string>;               // airline, manual
using ServiceKey = std::tuple<std::string, std::string, std::string>; // airline, manual, service

struct CostInputs {
    DayRange range;
    std::unordered_map<std::string, Product> products;
    std::unordered_map<std::string, Compositions> recipes;
    std::unordered_map<std::string, std::vector<Movement>> movements; ///< per item, at the branch
    std::map<ManualKey, Manual> manuals;
    std::map<ServiceKey, std::vector<Component>> services; ///< `ITSERVICO` per manual and service
    /// Per item, a stored state before the range its movements continue from (the movements on or before
    /// its date are then left out); an item without one has every movement up to the range's end.
    std::unordered_map<std::string, ItemSnapshot> starts;
};

} // namespace evolcusto::appserver::engine

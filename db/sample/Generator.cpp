// The sample's entry points, the day and code helpers, and the order the generator's phases run in.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample {

namespace detail {

// Fixes the sample's sizes, converts between day numbers and dates, and runs the whole generation
// inside one transaction. generate checks the years, writes the picture rows at any scale and,
// unless the scale is None, runs a Generator. Its build phases fill the lists in memory that later
// phases read, so the calls in run() can't be reordered freely. The commit comes last and is
// reached only if no phase threw.
ScaleParams paramsFor(Scale scale, int years) {
    using namespace std::chrono;
    // Counted on the calendar, so leap days are included: 1 year gives 365 days, 2 give 730 and 4
    // give 1461, because 2028 is a leap year.
    const int days = static_cast<int>(
        (sys_days{year{2025 + years} / January / 1} - sys_days{year{2025} / January / 1}).count());
    if (scale == Scale::Bench)
        return {6, 8, true, 3, 240, 1.0 / 3, days};
    return {2, 4, false, 1, 40, 1.0 / 3, days};
}

std::string dayText(int day) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{year{2025} / January / 1} + days{day}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

int dayOf(const char* text) {
    int y = 0, m = 0, d = 0;
    std::sscanf(text, "%d-%d-%d", &y, &m, &d);
    using namespace std::chrono;
    const sys_days day{year{y} / month{static_cast<unsigned>(m)} /
                       std::chrono::day{static_cast<unsigned>(d)}};
    return static_cast<int>((day - sys_days{year{2025} / January / 1}).count());
}

// Halves go away from zero: 0.0625 at 3 decimals becomes 0.063.
double rounded(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

std::string seq4(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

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

void Generator::run() {
    writeKitchensAndAirlines();
    buildItems();
    buildRecipes();
    buildServices();
    writeProducts();
    writeRecipes();
    // Manuals take their services from m_services and flights take theirs from m_manuals, so this
    // order must hold.
    buildAndWriteManuals();
    writeFlights();
    writeMovements();
}

} // namespace detail

namespace {

void writePictures(Database& db) {
    BulkInsert pict(db, "PICTCODIGO", {"TPPICTURE", "DSPICTURE"});
    pict.add({std::int64_t{0}, std::string("9.99.999.9999")});
    pict.add({std::int64_t{6}, std::string("9.99.999.9999")});
    pict.flush();
}

} // namespace

std::optional<Scale> parseScale(std::string_view name) {
    if (name == "none")
        return Scale::None;
    if (name == "small")
        return Scale::Small;
    if (name == "bench")
        return Scale::Bench;
    // An unknown name is kept apart from "none", which is a valid scale.
    return std::nullopt;
}

void generate(Database& db, Scale scale, const Progress& progress, int years) {
    if (years < 1 || years > kMaxYears)
        throw Error("a amostra cobre de 1 a " + std::to_string(kMaxYears) + " anos");
    Transaction tx(db);
    writePictures(db);
    if (scale != Scale::None)
        detail::Generator(db, detail::paramsFor(scale, years), progress).run();
    tx.commit();
}

} // namespace evolcusto::db::sample

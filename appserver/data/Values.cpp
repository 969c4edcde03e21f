#include "appserver/data/Values.h"

#include <charconv>
#include <cstdio>

namespace evolcusto::appserver::data {

std::string isoDate(engine::Day d) {
    const std::chrono::year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

engine::Day dayOf(const db::Value& v, const char* what) {
    const std::string& s = db::asText(v);
    int y = 0;
    unsigned m = 0, d = 0;
    auto part = [&](std::size_t at, std::size_t len, auto& out) {
        const char* first = s.data() + at;
        auto [p, ec] = std::from_chars(first, first + len, out);
        return ec == std::errc{} && p == first + len;
    };
    // PostgreSQL may hand a timestamp-looking text; only the date part counts.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-' && part(0, 4, y) && part(5, 2, m) && part(8, 2, d)) {
        const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                              std::chrono::day{d}};
        if (ymd.ok())
            return std::chrono::sys_days{ymd};
    }
    throw db::Error(std::string("data inválida em ") + what + ": " + s);
}

double numberOr(const db::Value& v, double fallback) {
    return db::isNull(v) ? fallback : db::asDouble(v);
}

} // namespace evolcusto::appserver::data

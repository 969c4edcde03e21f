/*
 * Converts between day counts and fixed-width date text by direct digit arithmetic, with no locale
 * or stream involved. Parsing reports bad input as nullopt, while formatting throws.
 */
#include "db/IsoDate.h"

#include <stdexcept>

namespace evolcusto::db {

std::optional<std::chrono::sys_days> parseIsoDate(std::string_view s) {
    // The length test comes first, which keeps the fixed indexes below within the text.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    // Returns -1 on a non-digit, a value no digit run can produce; signs and spaces are therefore
    // refused.
    auto digits = [&](std::size_t from, std::size_t n) -> int {
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{unsigned(m)},
                                          std::chrono::day{unsigned(d)}};
    // Without this test the conversion to sys_days would turn 2025-02-29 into 1 March.
    if (!ymd.ok())
        return std::nullopt;
    return std::chrono::sys_days{ymd};
}

std::string formatIsoDate(std::chrono::sys_days day) {
    // Every cost row carries a date: plain digit writes, not a formatted print per cell.
    const std::chrono::year_month_day ymd{day};
    const int year = int(ymd.year());
    const unsigned month = unsigned(ymd.month()), dom = unsigned(ymd.day());
    if (year < 0 || year > 9999)
        throw std::out_of_range("formatIsoDate: date outside the years 0000-9999");
    // Filling with '-' already places the separators at 4 and 7; only the digits are written
    // below.
    std::string out(10, '-');
    out[0] = char('0' + year / 1000);
    out[1] = char('0' + year / 100 % 10);
    out[2] = char('0' + year / 10 % 10);
    out[3] = char('0' + year % 10);
    out[5] = char('0' + month / 10);
    out[6] = char('0' + month % 10);
    out[8] = char('0' + dom / 10);
    out[9] = char('0' + dom % 10);
    return out;
}

} // namespace evolcusto::db

/*
 * Turns date cells into engine days; the cell overload hands its text to the other one, which
 * parses it or throws.
 */
#include "appserver/data/Values.h"

#include "db/IsoDate.h"

namespace evolcusto::appserver::data {

engine::Day dayOf(const db::Value& v, const char* what) {
    return dayOf(std::string_view(db::asText(v)), what);
}

engine::Day dayOf(std::string_view text, const char* what) {
    // Text shorter than ten characters skips the parse and reaches the throw.
    if (text.size() >= 10)
        if (const auto day = db::parseIsoDate(text.substr(0, 10)))
            return *day;
    throw db::Error(std::string("data inválida em ") + what + ": " + std::string(text));
}

} // namespace evolcusto::appserver::data

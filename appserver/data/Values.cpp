#include "appserver/data/Values.h"

#include "db/IsoDate.h"

namespace evolcusto::appserver::data {

engine::Day dayOf(const db::Value& v, const char* what) {
    const std::string& s = db::asText(v);
    if (s.size() >= 10)
        if (const auto day = db::parseIsoDate(std::string_view(s).substr(0, 10)))
            return *day;
    throw db::Error(std::string("data inválida em ") + what + ": " + s);
}

} // namespace evolcusto::appserver::data

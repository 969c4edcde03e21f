#pragma once
// Builds a data packet (appserver/seam/Packet.h) field by field, then row by row. A cell of the wrong type
// for its field, a string wider than its field or a row of the wrong width is a programming fault
// (std::logic_error, answered as 1004).

#include "appserver/seam/Packet.h"

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace evolcusto::appserver::seam {

/// One cell to write. A datetime cell may be a sys_days or a `YYYY-MM-DD` string.
using PacketValue = std::variant<std::monostate, std::string, double, std::int64_t, std::chrono::sys_days>;

class PacketWriter {
public:
    PacketWriter& field(std::string name, FieldType type, std::size_t size = 0);

    /// Starts a new row; cells follow with add().
    PacketWriter& row();
    PacketWriter& add(const PacketValue& v) { return put(v); }
    PacketWriter& add(std::monostate) { return put(PacketValue{}); }
    PacketWriter& add(std::nullptr_t) { return put(PacketValue{}); }
    PacketWriter& add(const char* s) { return put(PacketValue{std::string(s)}); }
    PacketWriter& add(std::string_view s) { return put(PacketValue{std::string(s)}); }
    PacketWriter& add(const std::string& s) { return put(PacketValue{s}); }
    PacketWriter& add(double v) { return put(PacketValue{v}); }
    PacketWriter& add(std::int64_t v) { return put(PacketValue{v}); }
    PacketWriter& add(int v) { return put(PacketValue{std::int64_t{v}}); }
    PacketWriter& add(std::chrono::sys_days d) { return put(PacketValue{d}); }
    /// Any variant of the above (e.g. a database cell) cell by cell.
    template <typename... Ts> PacketWriter& add(const std::variant<Ts...>& v) {
        return std::visit([this](const auto& x) -> PacketWriter& { return this->add(x); }, v);
    }
    /// A whole row at once.
    template <typename... Vs> PacketWriter& row(Vs&&... cells) {
        row();
        (add(std::forward<Vs>(cells)), ...);
        return *this;
    }

    /// The packet. Its rows are handed over, not copied: the writer is left without rows.
    boost::json::value toJson();

    /// The empty packet `{"fields":[],"rows":[]}`.
    static boost::json::value empty();

private:
    PacketWriter& put(PacketValue v);

    std::vector<PacketField> m_fields;
    boost::json::array m_rows; // each element an array of cells, built in place
};

} // namespace evolcusto::appserver::seam

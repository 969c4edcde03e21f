#pragma once
// Builds a data packet (appserver/seam/Packet.h) field by field, then row by row, written straight to
// its JSON text as the cells come: no JSON value per cell, no second pass to serialize. A cell of the
// wrong type for its field, a string wider than its field or a row of the wrong width is a programming
// fault (std::logic_error, answered as 1004); a refused cell leaves the packet as it was.

#include "appserver/seam/Answer.h"
#include "appserver/seam/Packet.h"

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
    PacketWriter& add(std::monostate) { return addNull(); }
    PacketWriter& add(std::nullptr_t) { return addNull(); }
    PacketWriter& add(const char* s) { return addText(s); }
    PacketWriter& add(std::string_view s) { return addText(s); }
    PacketWriter& add(const std::string& s) { return addText(s); }
    PacketWriter& add(double v);
    PacketWriter& add(std::int64_t v);
    PacketWriter& add(int v) { return add(std::int64_t{v}); }
    PacketWriter& add(std::chrono::sys_days d);
    /// Any variant of the above (a PacketValue, a database cell) cell by cell.
    template <typename... Ts> PacketWriter& add(const std::variant<Ts...>& v) {
        return std::visit([this](const auto& x) -> PacketWriter& { return this->add(x); }, v);
    }
    /// `n` missing values in a row, one after the other (as n add(nullptr) would write them).
    PacketWriter& addNulls(std::size_t n);
    /// A whole row at once.
    template <typename... Vs> PacketWriter& row(Vs&&... cells) {
        row();
        (add(std::forward<Vs>(cells)), ...);
        return *this;
    }

    /// The packet's JSON text, `{"fields":[...],"rows":[[...],...]}`. The text is handed over, not copied:
    /// the writer keeps its fields and is left without rows.
    std::string toText();
    /// The packet as a method's answer (its text, spliced into the reply as it is).
    Answer answer() { return Answer::fromText(toText()); }

    /// The empty packet `{"fields":[],"rows":[]}`.
    static Answer empty();

private:
    PacketWriter& addNull();
    PacketWriter& addText(std::string_view s);
    /// The field the next cell goes to; throws when no row is open or the row is full.
    const PacketField& nextField() const;
    /// Writes the separator before the next cell and counts it.
    void beginCell();
    void writeHeader();
    void writeDouble(double d, std::size_t column);

    // The last number written in a column and its text: a cost series repeats a value from day to day
    // until it changes, and the repeat is a copy instead of a new conversion.
    struct LastNumber {
        std::uint64_t bits = 0;
        std::uint8_t size = 0; // 0: none yet
        char text[31] = {};
    };

    std::vector<PacketField> m_fields;
    std::string m_text;      // the packet so far: the fields, then every row up to the open one's last cell
    std::size_t m_rows = 0;  // rows started
    std::size_t m_cells = 0; // cells in the open row
    std::vector<LastNumber> m_lastNumbers; // one per field
};

} // namespace evolcusto::appserver::seam

#pragma once
// The data packet every method answers with, and that the Set methods receive back:
//   {"fields":[{"name":"DTCUSTOMA","type":"datetime","size":0},...],"rows":[["2025-01-01",12.5],...]}
// PacketWriter builds one; a cell of the wrong type or a row of the wrong width is a programming fault
// (std::logic_error, answered as 1004). PacketReader checks a received packet completely on construction
// (fields, rows, widths, every cell against its field's type) and reports any fault as an ArgumentError
// naming the argument; after that, typed cell access cannot fail on shape.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace evolcusto::appserver::seam {

enum class FieldType { String, Float, DateTime, Integer };

struct PacketField {
    std::string name;
    FieldType type = FieldType::String;
    std::size_t size = 0; // width of a string field, 0 otherwise
};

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
        return std::visit([this](const auto& x) -> PacketWriter& { return add(x); }, v);
    }
    /// A whole row at once.
    template <typename... Vs> PacketWriter& row(Vs&&... cells) {
        row();
        (add(std::forward<Vs>(cells)), ...);
        return *this;
    }

    std::size_t rowCount() const { return m_rows.size(); }
    /// The packet. Its rows are handed over, not copied: the writer is left without rows.
    boost::json::value toJson();

    /// The empty packet `{"fields":[],"rows":[]}`.
    static boost::json::value empty();

private:
    PacketWriter& put(PacketValue v);

    std::vector<PacketField> m_fields;
    boost::json::array m_rows; // each element an array of cells, built in place
};

class PacketReader {
public:
    /// `argIndex` / `argName` name the argument in error messages.
    PacketReader(const boost::json::object& packet, std::size_t argIndex, std::string_view argName);

    const std::vector<PacketField>& fields() const { return m_fields; }
    std::size_t rowCount() const { return m_rows->size(); }
    /// Case-insensitive; nullopt when absent.
    std::optional<std::size_t> findField(std::string_view name) const;
    /// Case-insensitive; an ArgumentError naming the argument and field when absent.
    std::size_t fieldIndex(std::string_view name) const;

    bool isNull(std::size_t row, std::size_t col) const;
    /// Typed access; nullopt for null. Asking a field for another type than its own is an ArgumentError.
    std::optional<std::string> text(std::size_t row, std::size_t col) const;
    std::optional<double> number(std::size_t row, std::size_t col) const; // float or integer fields
    std::optional<std::int64_t> integer(std::size_t row, std::size_t col) const;
    std::optional<std::chrono::sys_days> date(std::size_t row, std::size_t col) const;

    /// The packet as received (already checked), e.g. to send it back changed.
    const boost::json::object& json() const { return m_packet; }

private:
    const boost::json::value& cell(std::size_t row, std::size_t col) const;
    [[noreturn]] void fail(const std::string& problem) const;
    void expectType(std::size_t col, FieldType want, bool orInteger = false) const;

    const boost::json::object& m_packet;
    std::size_t m_argIndex;
    std::string m_argName;
    std::vector<PacketField> m_fields;
    const boost::json::array* m_rows = nullptr;
};

std::string_view fieldTypeName(FieldType t);
std::optional<FieldType> parseFieldType(std::string_view name);

} // namespace evolcusto::appserver::seam

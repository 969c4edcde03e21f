#pragma once
// Checks a received data packet (appserver/seam/Packet.h) completely on construction: the field list, then
// every row's width and every cell against its field's type and width. Any fault is an ArgumentError
// naming the argument; after that, typed cell access cannot fail on shape.

#include "appserver/seam/Packet.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace evolcusto::appserver::seam {

class PacketReader {
public:
    /// `argIndex` / `argName` name the argument in error messages. The packet must outlive the reader.
    PacketReader(const boost::json::object& packet, std::size_t argIndex, std::string_view argName);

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

private:
    void readFields(const boost::json::array& fields);
    void checkRows() const;
    const boost::json::value& cell(std::size_t row, std::size_t col) const;
    [[noreturn]] void fail(const std::string& problem) const;
    void expectType(std::size_t col, FieldType want, bool orInteger = false) const;

    std::size_t m_argIndex;
    std::string m_argName;
    std::vector<PacketField> m_fields;
    const boost::json::array* m_rows = nullptr;
};

} // namespace evolcusto::appserver::seam

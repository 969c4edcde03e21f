#pragma once
// Checked access to a request's positional arguments. Every failure is an ArgumentError (1001) whose
// message names the argument by its 1-based index and name. Indexes passed in are 1-based as well.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace evolcusto::appserver::seam {

class Args {
public:
    explicit Args(const boost::json::array& params) : m_params(params) {}

    /// True when argument i was sent (for optional trailing arguments).
    bool has(std::size_t i) const { return i >= 1 && i <= m_params.size(); }

    void expectCount(std::size_t n) const;
    void expectCount(std::size_t min, std::size_t max) const;

    /// A string of at most `width` characters without control characters (may be empty).
    std::string code(std::size_t i, std::string_view name, std::size_t width) const;
    /// A string of at most `maxWidth` characters.
    std::string text(std::size_t i, std::string_view name, std::size_t maxWidth) const;
    /// An ISO `YYYY-MM-DD` string naming a real calendar date.
    std::chrono::sys_days date(std::size_t i, std::string_view name) const;
    /// A JSON boolean.
    bool boolean(std::size_t i, std::string_view name) const;
    /// A JSON object; check its shape with PacketReader.
    const boost::json::object& packet(std::size_t i, std::string_view name) const;
    /// Both arguments are dates and the first is not after the second.
    void dateOrder(std::size_t iStart, std::size_t iEnd) const;

private:
    const boost::json::value& at(std::size_t i, std::string_view name) const;

    const boost::json::array& m_params;
    mutable std::map<std::size_t, std::string> m_dateNames; // names given to date(), for dateOrder
};

} // namespace evolcusto::appserver::seam

/*
 * Turns positional JSON arguments into checked C++ values, failing on the first problem with an
 * ArgumentError. The typed getters fetch through at(), which rejects an argument that was not
 * sent, then test the JSON kind and only then the content. code() builds on text(), and
 * dateOrder() on date(), which also remembers the name of each argument it accepted so that the
 * order message can use it.
 */
#include "appserver/seam/Args.h"

#include "appserver/seam/Errors.h"
#include "db/IsoDate.h"

namespace evolcusto::appserver::seam {

namespace {

// Code points in a UTF-8 string (the JSON parser has already rejected invalid UTF-8).
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The value echoed in a message, cut short so a huge argument cannot blow up the answer or the log.
std::string quoted(std::string_view s) {
    constexpr std::size_t kMax = 24;
    std::string out = "\"";
    if (s.size() > kMax) {
        // The limit is counted in bytes, so the cut steps back to where a character starts: with a
        // two-byte character in bytes 23 and 24, s[24] is a continuation byte and cut drops to 23,
        // leaving the whole character out.
        std::size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        out += s.substr(0, cut);
        out += "...";
    } else {
        out += s;
    }
    return out + "\"";
}

std::string kindOf(const boost::json::value& v) {
    switch (v.kind()) {
    case boost::json::kind::null:
        return "nulo";
    case boost::json::kind::bool_:
        return "booleano";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
        return "número";
    case boost::json::kind::string:
        return "texto";
    case boost::json::kind::array:
        return "lista";
    case boost::json::kind::object:
        return "objeto";
    }
    return "?";
}

int idx(std::size_t i) {
    return static_cast<int>(i);
}

} // namespace

void Args::expectCount(std::size_t n) const {
    if (m_params.size() != n)
        throw ArgumentError("Número de argumentos inválido: esperados " + std::to_string(n) + ", recebidos " +
                            std::to_string(m_params.size()) + ".");
}

void Args::expectCount(std::size_t min, std::size_t max) const {
    // Equal bounds get the exact-count wording instead of a range such as "de 2 a 2".
    if (min == max)
        return expectCount(min);
    if (m_params.size() < min || m_params.size() > max)
        throw ArgumentError("Número de argumentos inválido: esperados de " + std::to_string(min) + " a " +
                            std::to_string(max) + ", recebidos " + std::to_string(m_params.size()) + ".");
}

const boost::json::value& Args::at(std::size_t i, std::string_view name) const {
    // has() also refuses index 0, which would otherwise wrap around in the subtraction below.
    if (!has(i))
        throw ArgumentError(idx(i), name, "não informado");
    return m_params[i - 1];
}

std::string Args::text(std::size_t i, std::string_view name, std::size_t maxWidth) const {
    const auto& v = at(i, name);
    if (!v.is_string())
        throw ArgumentError(idx(i), name, "esperado texto, recebido " + kindOf(v));
    std::string_view s = v.get_string();
    // The width is in characters, not bytes: "ação" takes six bytes but fits a width of 4.
    if (characters(s) > maxWidth)
        throw ArgumentError(idx(i), name, "mais de " + std::to_string(maxWidth) + " caracteres");
    return std::string(s);
}

std::string Args::code(std::size_t i, std::string_view name, std::size_t width) const {
    std::string s = text(i, name, width);
    // Read as unsigned, the bytes of accented letters are 0x80 or more and pass; as signed chars
    // they would be negative and look like control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            throw ArgumentError(idx(i), name, "código com caractere de controle");
    return s;
}

std::chrono::sys_days Args::date(std::size_t i, std::string_view name) const {
    const auto& v = at(i, name);
    if (!v.is_string())
        throw ArgumentError(idx(i), name, "esperada data AAAA-MM-DD, recebido " + kindOf(v));
    std::string_view s = v.get_string();
    auto d = db::parseIsoDate(s);
    if (!d)
        throw ArgumentError(idx(i), name, "data inválida " + quoted(s));
    m_dateNames[i] = std::string(name);
    return *d;
}

bool Args::boolean(std::size_t i, std::string_view name) const {
    const auto& v = at(i, name);
    if (!v.is_bool())
        throw ArgumentError(idx(i), name, "esperado booleano, recebido " + kindOf(v));
    return v.get_bool();
}

// The reference points into the request's own array, so it must not outlive it.
const boost::json::object& Args::packet(std::size_t i, std::string_view name) const {
    const auto& v = at(i, name);
    if (!v.is_object())
        throw ArgumentError(idx(i), name, "esperado pacote de dados, recebido " + kindOf(v));
    return v.get_object();
}

// Reads both dates again through date(), so a missing or malformed one fails here even if it was
// never checked before. Equal dates pass, and an argument not yet named is called "data".
void Args::dateOrder(std::size_t iStart, std::size_t iEnd) const {
    auto nameOf = [this](std::size_t i) {
        auto it = m_dateNames.find(i);
        return it == m_dateNames.end() ? std::string("data") : it->second;
    };
    const std::string startName = nameOf(iStart), endName = nameOf(iEnd);
    auto start = date(iStart, startName);
    auto end = date(iEnd, endName);
    if (start > end)
        throw ArgumentError("Argumentos " + std::to_string(iStart) + " (" + startName + ") e " +
                            std::to_string(iEnd) + " (" + endName + "): " + startName + " posterior a " +
                            endName + ".");
}

} // namespace evolcusto::appserver::seam

/*
 * Converts an answer between its two forms: text() replaces the stored value for good, while
 * toJson() leaves the answer as it is.
 */
#include "appserver/seam/Answer.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace evolcusto::appserver::seam {

const std::string& Answer::text() {
    if (auto* v = std::get_if<boost::json::value>(&m_answer))
        m_answer = Text{boost::json::serialize(*v)};
    return std::get<Text>(m_answer).json;
}

boost::json::value Answer::toJson() const {
    // Throws when the text is not valid JSON.
    if (const auto* t = std::get_if<Text>(&m_answer))
        return boost::json::parse(t->json);
    return std::get<boost::json::value>(m_answer);
}

} // namespace evolcusto::appserver::seam

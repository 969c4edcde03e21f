#pragma once
// What a method answers: a JSON value, or the same already written out as JSON text. The data packets
// (PacketWriter) are written straight to text as their rows are made; the dispatcher splices that text
// into the JSON-RPC reply as it is, without reading or re-writing it.

#include <boost/json/value.hpp>

#include <string>
#include <utility>
#include <variant>

namespace evolcusto::appserver::seam {

class Answer {
public:
    Answer() = default;
    // A value converts implicitly: a method may answer with any JSON value it builds.
    // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions)
    Answer(boost::json::value v) : m_answer(std::move(v)) {}

    /// Ready JSON text, spliced into the reply unchanged: it must be one complete, valid JSON value (the
    /// writer that made it vouches for that; nothing reads it again).
    static Answer fromText(std::string json) {
        Answer a;
        a.m_answer = Text{std::move(json)};
        return a;
    }

    bool isText() const { return std::holds_alternative<Text>(m_answer); }

    /// The answer's JSON text: the text itself, or the value serialized (once: the answer then holds the
    /// text).
    const std::string& text();

    /// The answer as a JSON value (the text parsed): for tests and tools, not for the reply path.
    boost::json::value toJson() const;

private:
    struct Text {
        std::string json;
    };
    std::variant<boost::json::value, Text> m_answer;
};

} // namespace evolcusto::appserver::seam

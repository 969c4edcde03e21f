/*
 * Reads a JSON-RPC answer in one pass and writes the packet's cells straight into typed columns,
 * building no JSON tree. The Boost parser calls the handler token by token; a stack of frames plus
 * the last key read tell what each value means, and values the handler has no use for are skipped.
 * Field definitions must arrive before the rows, because a column's type decides how its cells are
 * checked and stored. The first fault in the packet stops the parse and is kept as text in the
 * answer; the caller turns it, or an RPC error, into an exception.
 */
#include "server/PacketAnswer.h"

#include <boost/json/basic_parser_impl.hpp>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace evolcusto::server {

namespace {

using boost::json::error_code;
using boost::json::string_view;

// Goes through typeName() so that the wire names are spelled in one place. The match is exact,
// case included; a missing type arrives as an empty name and is matched the same way.
std::optional<FieldType> typeFromName(const std::string& name) {
    for (FieldType t : {FieldType::String, FieldType::Float, FieldType::DateTime, FieldType::Integer})
        if (typeName(t).toStdString() == name)
            return t;
    return std::nullopt;
}

// Where the parser is: what the innermost open object or array is.
enum class Frame { Top, Result, Error, Fields, Field, Rows, Row, Other };

// Receives the parser's events. A callback that returns false stops the parse; here that happens
// only through fault(), or at the end of cellIsWrong().
class Handler {
public:
    // The parser itself sets no length limits: the size of the body is already capped by
    // JsonRpcClient::exchange before it gets here.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    PacketAnswer answer;

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    // The parser requires the comment callbacks, but the default options used below reject
    // comments as a syntax error.
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

    bool on_object_begin(error_code&) {
        // Only an object at the outermost level sets answer.json; an outermost array, string or
        // number leaves it alone.
        if (m_frames.empty()) {
            answer.json = true;
            return push(Frame::Top);
        }
        const Frame at = m_frames.back();
        if (at == Frame::Top && m_key == "result") {
            answer.hasResult = true;
            return push(Frame::Result);
        }
        if (at == Frame::Top && m_key == "error") {
            answer.errorCode = 0; // an error object without a code still is one
            return push(Frame::Error);
        }
        // Start each definition afresh, so that a member left out of this field does not inherit
        // the previous field's value.
        if (at == Frame::Fields) {
            m_field = {};
            m_fieldType.clear();
            return push(Frame::Field);
        }
        // No field type takes an object. Past the last field it is counted as one value and its
        // content skipped under Frame::Other; within the fields it is a fault.
        if (at == Frame::Row)
            return overflow() ? push(Frame::Other) : cellIsWrong();
        if (at == Frame::Rows)
            return rowIsWrong();
        return push(Frame::Other);
    }

    bool on_object_end(std::size_t, error_code&) {
        const Frame done = m_frames.back();
        m_frames.pop_back();
        // A field is checked when it closes, since its members may come in any order.
        if (done == Frame::Field) {
            if (m_field.name.isEmpty())
                return fault(QStringLiteral("um campo sem nome"));
            const auto type = typeFromName(m_fieldType);
            if (!type)
                return fault(QStringLiteral("o campo %1 tem tipo desconhecido \"%2\"")
                                 .arg(m_field.name, QString::fromStdString(m_fieldType)));
            m_field.type = *type;
            answer.packet.fields.append(m_field);
        }
        // Empty lists are enough here: a packet with fields and no rows is valid, one without a
        // "rows" list is not.
        if (done == Frame::Result && (!m_sawFields || !m_sawRows))
            return fault(QStringLiteral("faltam \"fields\" ou \"rows\""));
        m_key.clear();
        return true;
    }

    bool on_array_begin(error_code&) {
        if (m_frames.empty())
            return push(Frame::Other); // not an object: not an answer
        const Frame at = m_frames.back();
        // The flags are never reset, so a second "fields" or "rows" list falls through to
        // Frame::Other and is skipped. Columns thus cannot change once rows are being stored.
        if (at == Frame::Result && m_key == "fields" && !m_sawFields) {
            m_sawFields = true;
            return push(Frame::Fields);
        }
        if (at == Frame::Result && m_key == "rows" && !m_sawRows) {
            // Cells are stored as they are read, so the column count and types must be known by
            // now.
            if (!m_sawFields)
                return fault(QStringLiteral("\"rows\" antes de \"fields\""));
            m_sawRows = true;
            answer.packet.rows.beginColumns(answer.packet.fields.size());
            return push(Frame::Rows);
        }
        if (at == Frame::Rows) {
            m_cell = 0;
            return push(Frame::Row);
        }
        if (at == Frame::Row)
            return overflow() ? push(Frame::Other) : cellIsWrong();
        if (at == Frame::Top && m_key == "result")
            return resultIsWrong();
        return push(Frame::Other);
    }

    bool on_array_end(std::size_t, error_code&) {
        const Frame done = m_frames.back();
        m_frames.pop_back();
        if (done == Frame::Row) {
            const qsizetype fields = answer.packet.fields.size();
            // Both short and long rows end here. With 3 fields, a row of 5 values stores 3 cells,
            // counts the other 2 in overflow(), and is reported as having 5 values for 3 fields.
            if (m_cell != fields)
                return fault(QStringLiteral("a linha %1 tem %2 valores para %3 campos")
                                 .arg(m_row + 1)
                                 .arg(m_cell)
                                 .arg(fields));
            answer.packet.rows.endRow();
            ++m_row;
        }
        return true;
    }

    // A key, string or number may arrive in pieces: the part callbacks collect them, and the final
    // callback adds the last piece and uses the whole.
    bool on_key_part(string_view s, std::size_t, error_code&) {
        m_text.append(s.data(), s.size());
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code&) {
        m_text.append(s.data(), s.size());
        // Swapping rather than copying lets the two buffers keep their capacity from key to key.
        m_key.swap(m_text);
        m_text.clear();
        return true;
    }

    bool on_string_part(string_view s, std::size_t, error_code&) {
        m_text.append(s.data(), s.size());
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code&) {
        m_text.append(s.data(), s.size());
        const bool ok = string(m_text);
        m_text.clear();
        return ok;
    }

    bool on_number_part(string_view s, error_code&) {
        m_number.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, string_view, error_code&) {
        // The parser's integer is already exact, so the collected text is only dropped.
        m_number.clear();
        return integer(i);
    }
    bool on_uint64(std::uint64_t u, string_view s, error_code&) {
        // Past the range of a signed 64-bit integer: only a float cell can take it.
        m_number.append(s.data(), s.size());
        double d = 0;
        std::from_chars(m_number.data(), m_number.data() + m_number.size(), d);
        m_number.clear();
        // The bound on m_cell comes first because fieldType() indexes the field list; a value past
        // the fields goes on to number(), which counts it.
        if (inRow() && m_cell < answer.packet.fields.size() && fieldType() == FieldType::Integer)
            return wrong(QStringLiteral(" não é inteiro"));
        return number(d, static_cast<double>(u));
    }
    bool on_double(double d, string_view s, error_code&) {
        // Read again from its text, correctly rounded, so that a figure arrives to the last bit.
        m_number.append(s.data(), s.size());
        // from_chars leaves its target untouched when the value is out of range, so the parser's
        // own figure stands in that case.
        double exact = d;
        std::from_chars(m_number.data(), m_number.data() + m_number.size(), exact);
        m_number.clear();
        return number(exact, exact);
    }
    bool on_bool(bool, error_code&) {
        if (inRow())
            return overflow() || cellIsWrong();
        if (inRows())
            return rowIsWrong();
        if (resultHere())
            return resultIsWrong();
        return true;
    }
    // A null is accepted for a cell of any type, but not for a whole row or for the result.
    // Elsewhere it is ignored: a null id leaves answer.id unset, and a null field name is caught
    // when the field closes.
    bool on_null(error_code&) {
        if (inRow()) {
            if (overflow())
                return true;
            answer.packet.rows.appendNull();
            ++m_cell;
        } else if (inRows()) {
            return rowIsWrong();
        } else if (resultHere()) {
            return resultIsWrong();
        }
        return true;
    }

private:
    // Clearing the key keeps the outer member's name from being matched inside the new object or
    // array.
    bool push(Frame f) {
        m_frames.push_back(f);
        m_key.clear();
        return true;
    }
    // Keeps the first reason. Members after the fault, such as the id, are not read, which is why
    // packetOf looks at packetFault before it compares ids.
    bool fault(const QString& what) {
        if (!answer.packetFault)
            answer.packetFault = what;
        return false; // stops the parse: the answer is refused anyway
    }
    bool inRow() const { return !m_frames.empty() && m_frames.back() == Frame::Row; }
    // True for a direct member of the outermost object; a "result" key nested deeper does not
    // count.
    bool resultHere() const { return m_frames.size() == 1 && m_key == "result"; }
    bool resultIsWrong() {
        answer.hasResult = true;
        return fault(QStringLiteral("a resposta não é um objeto"));
    }
    // Precondition: m_cell is below the number of fields. Callers test overflow() first; where(),
    // wrong() and cellIsWrong() depend on the same rule.
    FieldType fieldType() const { return answer.packet.fields[m_cell].type; }
    QString where() const {
        return QStringLiteral("linha %1, campo %2").arg(m_row + 1).arg(answer.packet.fields[m_cell].name);
    }
    bool wrong(const QString& what) { return fault(where() + what); }
    // A value past the row's fields: only counted, for the message at the row's end.
    bool overflow() {
        if (m_cell < answer.packet.fields.size())
            return false;
        ++m_cell;
        return true;
    }
    bool rowIsWrong() { return fault(QStringLiteral("a linha %1 não é uma lista").arg(m_row + 1)); }
    bool inRows() const { return !m_frames.empty() && m_frames.back() == Frame::Rows; }
    bool cellIsWrong() {
        switch (fieldType()) {
        case FieldType::String:
            return wrong(QStringLiteral(" não é texto"));
        case FieldType::Float:
            return wrong(QStringLiteral(" não é número"));
        case FieldType::Integer:
            return wrong(QStringLiteral(" não é inteiro"));
        case FieldType::DateTime:
            return wrong(QStringLiteral(" não é data"));
        }
        return false;
    }

    bool string(const std::string& text) {
        if (inRow()) {
            if (overflow())
                return true;
            const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            switch (fieldType()) {
            case FieldType::String:
                answer.packet.rows.appendString(value);
                break;
            case FieldType::DateTime: {
                // Only the day is kept: "yyyy-MM-ddT08:30" passes and loses its time, while a
                // space instead of the T is refused, as is an empty string.
                const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
                if (!date.isValid() || (value.size() > 10 && value.at(10) != QLatin1Char('T')))
                    return wrong(QStringLiteral(" não é data (\"%1\")").arg(value));
                answer.packet.rows.appendDate(date);
                break;
            }
            default:
                return cellIsWrong();
            }
            ++m_cell;
            return true;
        }
        if (inRows())
            return rowIsWrong();
        if (m_frames.empty())
            return true;
        const Frame at = m_frames.back();
        if (at == Frame::Top && m_key == "jsonrpc")
            answer.rpc = text == "2.0";
        else if (at == Frame::Error && m_key == "message")
            answer.errorMessage = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        else if (at == Frame::Field && m_key == "name")
            m_field.name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        else if (at == Frame::Field && m_key == "type")
            m_fieldType = text;
        else if (resultHere())
            return resultIsWrong();
        return true;
    }
    // Integer cells are stored without passing through double, which would turn 9007199254740993
    // into 9007199254740992. Outside a row the exact value goes along to number() for the id and
    // the error code.
    bool integer(std::int64_t i) {
        if (inRow()) {
            if (overflow())
                return true;
            if (fieldType() == FieldType::Integer)
                answer.packet.rows.appendInteger(i);
            else if (fieldType() == FieldType::Float)
                answer.packet.rows.appendDouble(static_cast<double>(i));
            else
                return cellIsWrong();
            ++m_cell;
            return true;
        }
        return number(static_cast<double>(i), static_cast<double>(i), i);
    }

    // `exact` is given only for values that fit a signed 64-bit integer. An id written as 7.0
    // therefore leaves answer.id unset, and packetOf treats it as the answer to another call.
    bool number(double d, double whole, std::optional<std::int64_t> exact = std::nullopt) {
        if (inRow()) {
            if (overflow())
                return true;
            if (fieldType() == FieldType::Float) {
                // An integer column also takes a float with no fraction: 3.0 is stored as 3, 2.5
                // is refused. The bound of 9.2e18 lies just under 2^63 (about 9.223e18), so the
                // cast cannot overflow.
                answer.packet.rows.appendDouble(d);
            } else if (fieldType() == FieldType::Integer && std::isfinite(d) && std::floor(d) == d &&
                       std::fabs(d) < 9.2e18) {
                answer.packet.rows.appendInteger(static_cast<qint64>(d));
            } else {
                return cellIsWrong();
            }
            ++m_cell;
            return true;
        }
        if (inRows())
            return rowIsWrong();
        if (m_frames.empty())
            return true;
        const Frame at = m_frames.back();
        if (at == Frame::Top && m_key == "id" && exact)
            answer.id = *exact;
        else if (at == Frame::Error && m_key == "code")
            answer.errorCode = exact ? static_cast<int>(*exact) : static_cast<int>(whole);
        else if (at == Frame::Field && m_key == "size")
            m_field.size = static_cast<int>(whole);
        else if (resultHere())
            return resultIsWrong();
        return true;
    }

    // The open objects and arrays, innermost last; empty before and after the outermost value.
    std::vector<Frame> m_frames;
    std::string m_key, m_text, m_number;
    FieldDef m_field;
    std::string m_fieldType;
    bool m_sawFields = false, m_sawRows = false;
    // Index of the next cell in the open row; it runs past the field count when the row is too
    // long.
    qsizetype m_cell = 0;
    // Rows completed so far, so the open row is m_row + 1 in messages.
    qsizetype m_row = 0;
};

} // namespace

PacketAnswer readPacketAnswer(const QByteArray& body) {
    boost::json::basic_parser<Handler> parser(boost::json::parse_options{});
    error_code ec;
    // The false says that no more data follows, so a body cut short is an error rather than a wait
    // for the rest.
    parser.write_some(false, body.constData(), static_cast<std::size_t>(body.size()), ec);
    PacketAnswer answer = std::move(parser.handler().answer);
    // Stopping on a fault can leave an error code too; answer.json is kept then, so that the
    // caller reports the packet's fault and not a malformed answer.
    if (ec && !answer.packetFault)
        answer.json = false; // not JSON: whatever was read of it means nothing
    return answer;
}

} // namespace evolcusto::server

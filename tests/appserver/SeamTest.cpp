// The checks every method relies on: argument parsing (Args) and received packets (PacketReader), and the
// packets methods write (PacketWriter). Plain unit tests: these run inside the server's worker threads.

#include "appserver/seam/Args.h"
#include "appserver/seam/Errors.h"
#include "appserver/seam/MethodTable.h"
#include "appserver/seam/PacketReader.h"
#include "appserver/seam/PacketWriter.h"
#include "db/IsoDate.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace evolcusto::appserver::seam {
namespace {

namespace json = boost::json;
using namespace std::chrono;

json::array params(std::string_view text) {
    return json::parse(text).as_array();
}

// Runs `f` and answers the ArgumentError message, or "" when it did not throw one.
std::string argumentError(const std::function<void()>& f) {
    try {
        f();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.code, 1001);
        return e.what();
    }
    return "";
}

TEST(Args, DatesAreRealCalendarDatesInIsoForm) {
    struct Case {
        const char* sent;
        bool ok;
    } cases[] = {
        {R"("2025-01-31")", true},
        {R"("2024-02-29")", true},
        {R"("2025-02-29")", false},
        {R"("2025-13-01")", false},
        {R"("2025-00-10")", false},
        {R"("2025-1-01")", false},
        {R"("2025-01-01T00:00")", false},
        {R"("01/02/2025")", false},
        {R"("")", false},
        {"45658", false},
        {"null", false},
        {R"("２０２５-01-01")", false},
    };
    for (const auto& c : cases) {
        const auto p = params(std::string("[") + c.sent + "]");
        Args args(p);
        const std::string message = argumentError([&] { args.date(1, "data inicial"); });
        EXPECT_EQ(message.empty(), c.ok) << c.sent << " -> " << message;
        if (!c.ok) {
            EXPECT_EQ(message.rfind("Argumento 1 (data inicial): ", 0), 0u) << message;
        }
    }
    const auto p = params(R"(["2025-13-01"])");
    EXPECT_EQ(argumentError([&] { Args(p).date(1, "data inicial"); }),
              "Argumento 1 (data inicial): data inválida \"2025-13-01\".");
    const auto good = params(R"(["2024-02-29"])");
    EXPECT_EQ(Args(good).date(1, "d"), sys_days{year{2024} / 2 / 29});
}

TEST(Args, CountCodesTextsBooleansAndPacketsNameTheArgument) {
    const auto p = params(R"(["0001", "Cozinhação", true, {"fields":[],"rows":[]}, 7, "a\u0001b"])");
    Args args(p);
    EXPECT_EQ(args.code(1, "filial", 4), "0001");
    EXPECT_EQ(args.text(2, "nome", 10), "Cozinhação"); // ten characters, more bytes
    EXPECT_TRUE(args.boolean(3, "com impostos"));
    EXPECT_TRUE(args.packet(4, "pacote").contains("rows"));

    struct Case {
        std::function<void()> call;
        const char* starts;
    } cases[] = {
        {[&] { args.expectCount(5); }, "Número de argumentos inválido: esperados 5, recebidos 6."},
        {[&] { args.expectCount(2, 4); }, "Número de argumentos inválido: esperados de 2 a 4, recebidos 6."},
        {[&] { args.code(1, "filial", 3); }, "Argumento 1 (filial): mais de 3 caracteres."},
        {[&] { args.text(2, "nome", 9); }, "Argumento 2 (nome): mais de 9 caracteres."},
        {[&] { args.code(5, "filial", 4); }, "Argumento 5 (filial): esperado texto, recebido número."},
        {[&] { args.code(6, "produto", 10); }, "Argumento 6 (produto): código com caractere de controle."},
        {[&] { args.boolean(1, "flag"); }, "Argumento 1 (flag): esperado booleano, recebido texto."},
        {[&] { args.packet(3, "pacote"); },
         "Argumento 3 (pacote): esperado pacote de dados, recebido booleano."},
        {[&] { args.text(7, "operador", 10); }, "Argumento 7 (operador): não informado."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argumentError(c.call), c.starts);
    EXPECT_NO_THROW(args.expectCount(6));
    EXPECT_NO_THROW(args.expectCount(5, 7));
}

TEST(Args, DateOrderNamesBothArguments) {
    const auto p = params(R"(["2025-02-01", "2025-01-31", "2025-02-01"])");
    Args args(p);
    args.date(1, "data inicial");
    args.date(2, "data final");
    EXPECT_EQ(argumentError([&] { args.dateOrder(1, 2); }),
              "Argumentos 1 (data inicial) e 2 (data final): data inicial posterior a data final.");
    EXPECT_NO_THROW(args.dateOrder(2, 1));
    EXPECT_NO_THROW(args.dateOrder(1, 3)); // the same day is a valid range
}

TEST(Packet, WriterAnswersTheWireFormatAndRefusesWrongCells) {
    PacketWriter w;
    w.field("DTCUSTOMA", FieldType::DateTime)
        .field("VALOR", FieldType::Float)
        .field("CDFILIAL", FieldType::String, 4);
    w.row(sys_days{year{2025} / 1 / 2}, 12.5, "0001");
    w.row(std::string("2025-01-03"), nullptr, nullptr);
    w.row(nullptr, std::numeric_limits<double>::quiet_NaN(),
          std::variant<std::monostate, std::string>{"0002"});
    const json::value expected = json::parse(R"({"fields":[{"name":"DTCUSTOMA","type":"datetime","size":0},
        {"name":"VALOR","type":"float","size":0},{"name":"CDFILIAL","type":"string","size":4}],
        "rows":[["2025-01-02",12.5,"0001"],["2025-01-03",null,null],[null,null,"0002"]]})");
    EXPECT_EQ(json::parse(w.toText()), expected);
    EXPECT_EQ(PacketWriter::empty().toJson(), json::parse(R"({"fields":[],"rows":[]})"));

    PacketWriter bad;
    bad.field("N", FieldType::Integer).field("S", FieldType::String, 2);
    bad.row();
    EXPECT_THROW(bad.add(1.5), std::logic_error); // a float in an integer field
    bad.add(3);
    EXPECT_THROW(bad.add("abc"), std::logic_error); // wider than the field
    EXPECT_THROW(bad.toText(), std::logic_error);   // incomplete row
    EXPECT_THROW(bad.row(), std::logic_error);
}

// The bits of a double, so -0.0 and 0.0 differ and every last bit counts.
std::uint64_t bits(double d) {
    std::uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// A one-field float packet of `values`, one row each.
std::string floatPacket(const std::vector<double>& values) {
    PacketWriter w;
    w.field("VALOR", FieldType::Float);
    for (double v : values)
        w.row(v);
    return w.toText();
}

TEST(Packet, WriterDoublesReadBackToTheSameBits) {
    using limits = std::numeric_limits<double>;
    const std::vector<double> awkward = {
        0.0,
        -0.0,
        0.1,
        0.2,
        0.3,
        1.0 / 3,
        2.0 / 3,
        12.5,
        -0.125,
        1.0,
        -1.0,
        100.0,
        limits::denorm_min(),    // 5e-324
        2.2250738585072009e-308, // the largest subnormal
        limits::min(),
        -limits::min(),
        limits::max(),
        -limits::max(),
        limits::epsilon(),
        1e21,
        1e22,
        1e23,
        1e-7,
        1e-5,
        123456.789e3,
        9007199254740992.0,     // 2^53
        9007199254740994.0,     // 2^53 + 2
        9223372036854775808.0,  // 2^63: past int64
        18446744073709551616.0, // 2^64: past uint64
        1.2345678901234567e21,
        123456789012345678.0,
        4.35,
        0.57,
        1234.5678,
        1e15 + 0.3,
    };
    const json::value packet = json::parse(floatPacket(awkward));
    const json::array& rows = packet.at("rows").as_array();
    ASSERT_EQ(rows.size(), awkward.size());
    for (std::size_t i = 0; i < awkward.size(); ++i) {
        const json::value& cell = rows[i].as_array().at(0);
        ASSERT_TRUE(cell.is_number()) << i << ": " << json::serialize(cell);
        EXPECT_EQ(bits(cell.to_number<double>()), bits(awkward[i]))
            << i << ": wrote " << json::serialize(cell) << " for " << awkward[i];
    }

    // No NaN or infinity in JSON: a cost that cannot be computed is null. An integer in a float field
    // goes out as that double.
    PacketWriter w;
    w.field("VALOR", FieldType::Float);
    w.row(limits::quiet_NaN()).row(limits::infinity()).row(-limits::infinity());
    w.row(std::int64_t{3}).row(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(json::parse(w.toText()).at("rows"),
              json::parse("[[null],[null],[null],[3],[9223372036854775808]]"));
}

// Every number the writer puts out is the shortest text that reads back as its double (-0 as -0.0),
// checked with an exact reader (the client's reader is exact too) over many values of every magnitude,
// repeated values among them.
TEST(Packet, WriterDoublesAreExactOverEveryMagnitude) {
    std::mt19937_64 random(20250101);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        double d = 0;
        const std::uint64_t b = random();
        std::memcpy(&d, &b, sizeof d);
        values.push_back(std::isfinite(d) ? d : 1.0);
        values.push_back(unit(random) * 1000);                      // a price
        values.push_back(values.back());                            // the same the next day
        values.push_back(std::round(unit(random) * 1e6) / 100 / 7); // a cost per unit
        values.push_back(std::pow(10.0, unit(random) * 40 - 20));   // any magnitude
    }
    for (double d : {0.0, -0.0, -0.0, 0.0, 1.5, 1.5, -1.5, 1.5})
        values.push_back(d);
    const std::string text = floatPacket(values);
    ASSERT_TRUE(json::parse(text).is_object());
    const std::string_view rows = std::string_view(text).substr(text.find(R"("rows":[)") + 8);
    std::size_t at = 0;
    for (double v : values) {
        ASSERT_EQ(rows[at], '[');
        const std::size_t end = rows.find(']', at);
        const std::string_view token = rows.substr(at + 1, end - at - 1);
        double back = 0;
        const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), back);
        ASSERT_TRUE(ec == std::errc() && ptr == token.data() + token.size()) << token;
        ASSERT_EQ(bits(back), bits(v)) << token;
        char shortest[32];
        const std::string_view expected =
            v == 0 && std::signbit(v)
                ? "-0.0"
                : std::string_view(shortest, std::to_chars(shortest, shortest + 32, v).ptr);
        ASSERT_EQ(token, expected);
        at = end + 2; // past "],"
    }
}

// Strings, dates, integers and nulls come out byte for byte as boost::json::serialize writes the same
// packet: quotes, backslashes and control characters escaped, UTF-8 and any other byte as is.
TEST(Packet, WriterTextMatchesTheJsonSerializerByteForByte) {
    std::vector<std::string> awkward = {
        "",
        "plain",
        "\"quoted\"",
        R"(back\slash)",
        "\\\"",
        std::string("\x01", 1),
        std::string("a\0b", 3),
        "\b\f\n\r\t",
        "\x1f\x7f",
        "Açúcar à la carte — Suíço",
        "日本",
        "\xF0\x9F\x8D\xB2",
        "</script>/",
        "\xC3", // a lone lead byte: passed through as boost does
        "tab\there",
    };
    for (int c = 0; c < 256; ++c)
        awkward.push_back(std::string(1, static_cast<char>(c)));

    PacketWriter w;
    w.field("NOME \"X\"\\", FieldType::String)
        .field("DTCUSTOAP", FieldType::DateTime)
        .field("NRDIAS", FieldType::Integer)
        .field("CDFILIAL", FieldType::String, 4);
    json::array rows;
    std::int64_t n = std::numeric_limits<std::int64_t>::min();
    for (const std::string& s : awkward) {
        w.row(s, sys_days{year{2025} / 1 / 2}, n, nullptr);
        rows.push_back(json::array{json::string(s), "2025-01-02", n, nullptr});
        n = n / 3 + 7;
    }
    w.row(nullptr, std::string("0999-12-31"), std::numeric_limits<std::int64_t>::max(), "Açaí");
    rows.push_back(json::array{nullptr, "0999-12-31", std::numeric_limits<std::int64_t>::max(), "Açaí"});
    const json::object expected{
        {"fields", json::array{json::object{{"name", "NOME \"X\"\\"}, {"type", "string"}, {"size", 0}},
                               json::object{{"name", "DTCUSTOAP"}, {"type", "datetime"}, {"size", 0}},
                               json::object{{"name", "NRDIAS"}, {"type", "integer"}, {"size", 0}},
                               json::object{{"name", "CDFILIAL"}, {"type", "string"}, {"size", 4}}}},
        {"rows", std::move(rows)}};
    EXPECT_EQ(w.toText(), json::serialize(expected));
    // The writer keeps its fields: the next text is the packet without rows.
    EXPECT_EQ(w.toText(),
              json::serialize(json::object{{"fields", expected.at("fields")}, {"rows", json::array{}}}));
}

// A cell refused mid-row leaves nothing behind: the row goes on as if it had not been tried.
TEST(Packet, WriterRefusedCellsLeaveThePacketAsItWas) {
    PacketWriter w;
    w.field("DTCUSTOAP", FieldType::DateTime)
        .field("VALOR", FieldType::Float)
        .field("S", FieldType::String, 2);
    EXPECT_THROW(w.add(1.0), std::logic_error); // no row yet
    w.row();
    EXPECT_THROW(w.add(1.0), std::logic_error);                            // a number in a date field
    EXPECT_THROW(w.add("2025-02-30"), std::logic_error);                   // not a real date
    EXPECT_THROW(w.add(sys_days{year{10000} / 1 / 1}), std::out_of_range); // no YYYY-MM-DD form
    w.add("2025-02-28");
    EXPECT_THROW(w.add("texto"), std::logic_error); // a text in a float field
    w.add(2.5);
    EXPECT_THROW(w.add("abc"), std::logic_error); // wider than the field
    EXPECT_THROW(w.add(sys_days{year{2025} / 1 / 1}), std::logic_error);
    w.add("ab");
    EXPECT_THROW(w.add(nullptr), std::logic_error); // the row is full
    EXPECT_THROW(w.field("X", FieldType::Float), std::logic_error);
    w.row("2025-03-01", nullptr, "ç");
    EXPECT_EQ(json::parse(w.toText()).at("rows"),
              json::parse(R"([["2025-02-28",2.5,"ab"],["2025-03-01",null,"ç"]])"));
}

// Missing values written at once are the very text of as many written one by one, and a run too long for
// the row is refused whole.
TEST(Packet, WriterNullsAtOnceAreThoseWrittenOneByOne) {
    const auto writer = [] {
        PacketWriter w;
        w.field("DTCUSTOAP", FieldType::DateTime).field("A", FieldType::Float).field("B", FieldType::Float);
        return w;
    };
    PacketWriter atOnce = writer();
    EXPECT_THROW(atOnce.addNulls(1), std::logic_error); // no row yet
    atOnce.row().addNulls(3);
    atOnce.row().add("2025-01-02").addNulls(0).addNulls(2);
    atOnce.row().add("2025-01-03");
    EXPECT_THROW(atOnce.addNulls(3), std::logic_error); // past the row's end
    atOnce.add(1.5).addNulls(1);
    PacketWriter oneByOne = writer();
    oneByOne.row(nullptr, nullptr, nullptr);
    oneByOne.row("2025-01-02", nullptr, nullptr);
    oneByOne.row("2025-01-03", 1.5, nullptr);
    EXPECT_EQ(atOnce.toText(), oneByOne.toText());
}

TEST(Packet, IsoDatesRoundTripWithTheirLeadingZeros) {
    for (const char* text : {"2025-01-01", "2024-02-29", "0999-12-31", "2026-10-09", "9999-12-31"}) {
        const auto day = db::parseIsoDate(text);
        ASSERT_TRUE(day) << text;
        EXPECT_EQ(db::formatIsoDate(*day), text);
    }
}

TEST(Packet, ReaderChecksShapeAndTypesAndFindsFieldsIgnoringCase) {
    const json::value good = json::parse(R"({"fields":[{"name":"DTCUSTOAP","type":"datetime","size":0},
        {"name":"VRCUSTO","type":"float","size":0},{"name":"NRDIAS","type":"integer","size":0},
        {"name":"CDPRODUTO","type":"string","size":10}],
        "rows":[["2025-01-02",1.5,3,"4010010001"],[null,2,null,null]]})");
    PacketReader r(good.as_object(), 1, "pacote");
    ASSERT_EQ(r.rowCount(), 2u);
    EXPECT_EQ(r.fieldIndex("vrcusto"), 1u);
    EXPECT_FALSE(r.findField("NADA"));
    EXPECT_EQ(*r.date(0, 0), sys_days{year{2025} / 1 / 2});
    EXPECT_EQ(*r.number(1, 1), 2.0);
    EXPECT_EQ(*r.number(0, 2), 3.0); // integers read as numbers too
    EXPECT_EQ(*r.integer(0, 2), 3);
    EXPECT_EQ(*r.text(0, 3), "4010010001");
    EXPECT_FALSE(r.date(1, 0));
    EXPECT_TRUE(r.isNull(1, 3));
    EXPECT_NE(argumentError([&] { r.text(0, 1); }), "");
    EXPECT_EQ(argumentError([&] { r.fieldIndex("VRCUSMEDRLIQ"); }),
              "Argumento 1 (pacote): pacote sem o campo VRCUSMEDRLIQ.");

    const char* malformed[] = {
        R"({})",
        R"({"fields":{},"rows":[]})",
        R"({"fields":[],"rows":{}})",
        R"({"fields":[{"type":"float"}],"rows":[]})",
        R"({"fields":[{"name":"A","type":"money"}],"rows":[]})",
        R"({"fields":[{"name":"A","type":"float","size":-1}],"rows":[]})",
        R"({"fields":[{"name":"A","type":"float"},{"name":"a","type":"float"}],"rows":[]})",
        R"({"fields":[{"name":"A","type":"float"}],"rows":[[1,2]]})",
        R"({"fields":[{"name":"A","type":"float"}],"rows":[1]})",
        R"({"fields":[{"name":"A","type":"float"}],"rows":[["1"]]})",
        R"({"fields":[{"name":"A","type":"datetime"}],"rows":[["2025-02-30"]]})",
        R"({"fields":[{"name":"A","type":"integer"}],"rows":[[1.5]]})",
        R"({"fields":[{"name":"A","type":"string","size":2}],"rows":[["abc"]]})",
    };
    for (const char* text : malformed) {
        const json::value v = json::parse(text);
        const std::string message = argumentError([&] { PacketReader(v.as_object(), 1, "pacote"); });
        EXPECT_EQ(message.rfind("Argumento 1 (pacote): ", 0), 0u) << text << " -> " << message;
    }
}

} // namespace
// Which calls a network thread may run itself: the read-only methods not marked long. Only a read-only
// method can be marked long, so a write can never be taken for a quick read.
TEST(MethodTable, QuickReadsAreTheReadOnlyMethodsNotMarkedLong) {
    seam::MethodTable table;
    const seam::Method m = [](seam::CallContext&, const boost::json::array&) { return seam::Answer{}; };
    table.addReadOnly("Lookup", m);
    table.addReadOnly("Kitchen", m);
    table.add("Write", m);
    table.markLong("Kitchen");
    EXPECT_TRUE(table.quickRead("Lookup"));
    EXPECT_FALSE(table.quickRead("Kitchen"));
    EXPECT_TRUE(table.readOnly("Kitchen"));
    EXPECT_FALSE(table.quickRead("Write"));
    EXPECT_FALSE(table.quickRead("Unknown"));
    EXPECT_THROW(table.markLong("Write"), std::logic_error);
    EXPECT_THROW(table.markLong("Unknown"), std::logic_error);
}

} // namespace evolcusto::appserver::seam

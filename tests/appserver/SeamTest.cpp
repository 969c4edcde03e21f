// The checks every method relies on: argument parsing (Args) and received packets (PacketReader), and the
// packets methods write (PacketWriter). Plain unit tests: these run inside the server's worker threads.

#include "appserver/seam/Args.h"
#include "appserver/seam/Errors.h"
#include "appserver/seam/PacketReader.h"
#include "appserver/seam/PacketWriter.h"
#include "db/IsoDate.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <functional>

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
    EXPECT_EQ(w.toJson(), expected);
    EXPECT_EQ(PacketWriter::empty(), json::parse(R"({"fields":[],"rows":[]})"));

    PacketWriter bad;
    bad.field("N", FieldType::Integer).field("S", FieldType::String, 2);
    bad.row();
    EXPECT_THROW(bad.add(1.5), std::logic_error); // a float in an integer field
    bad.add(3);
    EXPECT_THROW(bad.add("abc"), std::logic_error); // wider than the field
    EXPECT_THROW(bad.toJson(), std::logic_error);   // incomplete row
    EXPECT_THROW(bad.row(), std::logic_error);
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
} // namespace evolcusto::appserver::seam

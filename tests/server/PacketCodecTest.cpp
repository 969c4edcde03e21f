// The packet codec against the wire protocol's JSON: every type, nulls, sizes and dates survive a round
// trip, and a packet that does not hold together is refused with a text naming what is wrong. Both ways
// the client reads a packet are held to it: from a JSON value (packetFromJson) and straight from an
// answer's body (readPacketAnswer). The rows' column storage keeps every value as it went in.
#include "server/PacketCodec.h"
#include "server/PacketAnswer.h"
#include "server/ServerError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace evolcusto::server;

namespace {

// Qt gives a null document for text that is not JSON, and its object is empty. A typo in a test's
// literal therefore reaches the codec as a packet without "fields", not as a parse error here.
QJsonValue parse(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The packet read from a JSON-RPC answer's body as the client reads a packet call's answer.
DataPacket fromBody(const std::string& packet) {
    const PacketAnswer a =
        readPacketAnswer(QByteArray::fromStdString(R"({"jsonrpc":"2.0","id":7,"result":)" + packet + "}"));
    if (a.packetFault)
        throw packetError(*a.packetFault);
    EXPECT_TRUE(a.json && a.rpc && a.hasResult);
    EXPECT_EQ(a.id, 7);
    return a.packet;
}

// Both readers, by name.
struct Reader {
    const char* name;
    DataPacket (*read)(const std::string&);
};
const Reader kReaders[] = {
    {"packetFromJson", [](const std::string& json) { return packetFromJson(parse(json.c_str())); }},
    {"readPacketAnswer", &fromBody},
};

// One column of each type, and in every column at least one value and one null, so a type whose
// null is lost shows up in the round trip.
DataPacket everyType() {
    DataPacket p;
    p.fields = {{"CDPRODUTO", FieldType::String, 10},
                {"VRCUSTO", FieldType::Float, 0},
                {"DTCUSTOAP", FieldType::DateTime, 0},
                {"QTDIAS", FieldType::Integer, 0}};
    // The values sit at the edges: a leap day, quotes and accents that JSON must escape or encode,
    // and -(2^53 - 1), the end of the range in which a double holds every integer exactly. The
    // qint64 casts matter because a bare 3 would make an int variant, not the LongLong that the
    // round trip expects.
    p.rows = {{QString("0000000001"), 12.5, QDate(2025, 1, 31), qint64(3)},
              {QString("Açúcar \"fino\""), QVariant(), QDate(2024, 2, 29), QVariant()},
              {QVariant(), -0.125, QVariant(), qint64(-9007199254740991)}};
    return p;
}

} // namespace

TEST(PacketCodec, RoundTripKeepsTypesNullsSizesAndDates) {
    const DataPacket original = everyType();
    const QJsonObject json = packetToJson(original);
    // Through text too, as it travels.
    const QByteArray wire = QJsonDocument(json).toJson(QJsonDocument::Compact);
    const DataPacket back = packetFromJson(QJsonDocument::fromJson(wire).object());

    EXPECT_EQ(back, original);
    // Fatal, because the checks below index into the rows.
    ASSERT_EQ(back.rows.size(), 3);
    // The types are checked apart from the equality above, since QVariant can compare numbers of
    // different types as equal.
    EXPECT_EQ(back.rows[0][2].typeId(), QMetaType::QDate);
    EXPECT_EQ(back.rows[0][3].typeId(), QMetaType::LongLong);
    EXPECT_TRUE(back.rows[1][1].isNull());
    EXPECT_EQ(back.fields[0].size, 10);
}

TEST(PacketCodec, WritesTheWireShape) {
    const QJsonObject json = packetToJson(everyType());
    // Index 2 is DTCUSTOAP, the third field of everyType(). Cells have no names on the wire, so
    // the same index finds its value in each row.
    const QJsonObject field = json["fields"].toArray()[2].toObject();
    EXPECT_EQ(field["name"].toString(), "DTCUSTOAP");
    EXPECT_EQ(field["type"].toString(), "datetime");
    EXPECT_EQ(field["size"].toInt(), 0);
    const QJsonArray row = json["rows"].toArray()[0].toArray();
    EXPECT_EQ(row[2].toString(), "2025-01-31");
    // Row 1 has no VRCUSTO. The null must keep its place as a JSON null, or the cells after it
    // would shift to the wrong fields.
    EXPECT_TRUE(json["rows"].toArray()[1].toArray()[1].isNull());
}

TEST(PacketCodec, ReadsTheProtocolExampleAndTheEmptyPacket) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const DataPacket p = reader.read(
            R"({"fields":[{"name":"DTCUSTOMA","type":"datetime","size":0},{"name":"VALOR","type":"float","size":0}],
            "rows":[["2025-01-01",12.5],["2025-01-02",null]]})");
        ASSERT_EQ(p.rows.size(), 2);
        EXPECT_EQ(p.rows[0][0].toDate(), QDate(2025, 1, 1));
        EXPECT_DOUBLE_EQ(p.rows[0][1].toDouble(), 12.5);
        EXPECT_TRUE(p.rows[1][1].isNull());
        EXPECT_EQ(p.fieldIndex("valor"), 1);

        const DataPacket empty = reader.read(R"({"fields":[],"rows":[]})");
        EXPECT_TRUE(empty.fields.isEmpty());
        EXPECT_TRUE(empty.isEmpty());
    }
}

TEST(PacketCodec, RefusesMalformedPacketsNamingTheFault) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"rows":[]})", "fields"},
        {R"({"fields":[{"name":"A","type":"text","size":1}],"rows":[]})", "text"},
        {R"({"fields":[{"name":"","type":"string","size":1}],"rows":[]})", "sem nome"},
        {R"({"fields":[{"name":"A","type":"string","size":1}],"rows":[["x","y"]]})", "linha 1"},
        {R"({"fields":[{"name":"VR","type":"float","size":0}],"rows":[["12,5"]]})", "VR"},
        {R"({"fields":[{"name":"QT","type":"integer","size":0}],"rows":[[1.5]]})", "QT"},
        {R"({"fields":[{"name":"DT","type":"datetime","size":0}],"rows":[["2025-13-01"]]})", "2025-13-01"},
        {R"({"fields":[{"name":"DT","type":"datetime","size":0}],"rows":[["01/02/2025"]]})", "01/02/2025"},
        {R"({"fields":[{"name":"CD","type":"string","size":4}],"rows":[[1]]})", "CD"},
        {R"({"fields":[{"name":"CD","type":"string","size":4}],"rows":[["a"],"b"]})", "linha 2"},
        {R"({"fields":[{"name":"CD","type":"string","size":4}],"rows":[[["a"]]]})", "CD"},
        {R"({"fields":[{"name":"QT","type":"integer","size":0}],"rows":[[true]]})", "QT"},
    };
    for (const Reader& reader : kReaders)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + c.json);
            try {
                reader.read(c.json);
                ADD_FAILURE() << "accepted";
            } catch (const ServerError& e) {
                EXPECT_EQ(e.kind(), ServerError::Kind::Packet);
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mentions))) << e.what();
            }
        }
    EXPECT_THROW(packetFromJson(QJsonValue(QJsonArray())), ServerError);
    EXPECT_THROW(fromBody("[]"), ServerError);
}

// The rest of an answer as read straight from its body: an error answer's code and text, a body that is
// no JSON, and a packet read by both readers alike, types and all.
TEST(PacketAnswer, ReadsTheAnswerAroundThePacket) {
    const PacketAnswer error = readPacketAnswer(
        R"({"jsonrpc":"2.0","id":3,"error":{"code":1002,"message":"Sessão expirada","data":[1,{"x":2}]}})");
    EXPECT_TRUE(error.rpc);
    EXPECT_EQ(error.errorCode, 1002);
    EXPECT_EQ(error.errorMessage, QString::fromUtf8("Sessão expirada"));
    EXPECT_FALSE(error.hasResult);
    EXPECT_FALSE(readPacketAnswer("<html>erro</html>").json);
    EXPECT_FALSE(readPacketAnswer(R"({"jsonrpc":"1.0","id":1,"result":{"fields":[],"rows":[]}})").rpc);

    const DataPacket original = everyType();
    const QByteArray wire = QJsonDocument(packetToJson(original)).toJson(QJsonDocument::Compact);
    const DataPacket straight = fromBody(wire.toStdString());
    EXPECT_EQ(straight, original);
    EXPECT_EQ(straight, packetFromJson(QJsonDocument::fromJson(wire).object()));
    EXPECT_EQ(straight.rows[0][3].typeId(), QMetaType::LongLong);
    EXPECT_EQ(straight.rows[0][2].typeId(), QMetaType::QDate);
    EXPECT_EQ(straight.rows[1][0].toString(), QString::fromUtf8("Açúcar \"fino\""));
}

// Rows built by hand: each value comes back as it went in (a column of mixed kinds included), a wider row
// adds a column that is null before it, and a copy keeps its rows when the original changes.
TEST(PacketRows, KeepEveryValueAsItWentInAndCopiesApart) {
    PacketRows rows = {{QString("A"), 1.5, QDate(2025, 3, 1)}, {QVariant(), qint64(2), QDate()}};
    rows.append({QString("B"), 2.5, QDate(2025, 3, 2), 7});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.columnCount(), 4);
    EXPECT_EQ(rows[0][1], QVariant(1.5));
    EXPECT_EQ(rows[1][1].typeId(), QMetaType::LongLong);
    EXPECT_EQ(rows[2][1].typeId(), QMetaType::Double);
    EXPECT_TRUE(rows[1][0].isNull());
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_TRUE(rows[0][3].isNull());
    EXPECT_EQ(rows[2][3], QVariant(7));
    EXPECT_EQ(QVariantList(rows[2]), (QVariantList{QString("B"), 2.5, QDate(2025, 3, 2), 7}));

    const PacketRows copy = rows;
    rows.append({QString("C")});
    rows.clear();
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(copy[2][0].toString(), "B");
    EXPECT_TRUE(rows.isEmpty());
}

// The server writes each float as the shortest text that reads back as it: 1 and 1.5, not 1E0 and 1.5E0,
// and 1e+21, 5e-324 and integers past 64 bits as they come. Every one is read as that very double.
TEST(PacketCodec, ReadsFloatCellsInShortestFormAsTheSameDouble) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1", 1.0},
        {"-3", -3.0},
        {"0", 0.0},
        {"1.5", 1.5},
        {"0.1", 0.1},
        {"0.30000000000000004", 0.1 + 0.2},
        {"12.345678901234567", 12.345678901234567},
        {"1e+21", 1e21},
        {"5e-324", 4.9406564584124654e-324},
        {"1.7976931348623157e+308", 1.7976931348623157e308},
        {"9007199254740993", 9007199254740992.0},       // 2^53 + 1 is no double: the nearest one
        {"9223372036854775808", 9223372036854775808.0}, // past the largest 64-bit integer
        {"1234567890123456774144", 1.2345678901234567e21},
        {"1E0", 1.0}, // the form older servers wrote
    };
    for (const Reader& reader : kReaders)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + c.text);
            const std::string json =
                std::string(R"({"fields":[{"name":"VR","type":"float","size":0}],"rows":[[)") + c.text +
                "]]}";
            const DataPacket p = reader.read(json);
            ASSERT_EQ(p.rows.size(), 1);
            EXPECT_EQ(p.rows[0][0].typeId(), QMetaType::Double);
            EXPECT_EQ(p.rows[0][0].toDouble(), c.value);
        }
}

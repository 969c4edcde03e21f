// The packet codec against the wire protocol's JSON: every type, nulls, sizes and dates survive a round
// trip, and a packet that does not hold together is refused with a text naming what is wrong.
#include "server/PacketCodec.h"
#include "server/ServerError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace evolcusto::server;

namespace {

QJsonValue parse(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

DataPacket everyType() {
    DataPacket p;
    p.fields = {{"CDPRODUTO", FieldType::String, 10},
                {"VRCUSTO", FieldType::Float, 0},
                {"DTCUSTOAP", FieldType::DateTime, 0},
                {"QTDIAS", FieldType::Integer, 0}};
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
    ASSERT_EQ(back.rows.size(), 3);
    EXPECT_EQ(back.rows[0][2].typeId(), QMetaType::QDate);
    EXPECT_EQ(back.rows[0][3].typeId(), QMetaType::LongLong);
    EXPECT_TRUE(back.rows[1][1].isNull());
    EXPECT_EQ(back.fields[0].size, 10);
}

TEST(PacketCodec, WritesTheWireShape) {
    const QJsonObject json = packetToJson(everyType());
    const QJsonObject field = json["fields"].toArray()[2].toObject();
    EXPECT_EQ(field["name"].toString(), "DTCUSTOAP");
    EXPECT_EQ(field["type"].toString(), "datetime");
    EXPECT_EQ(field["size"].toInt(), 0);
    const QJsonArray row = json["rows"].toArray()[0].toArray();
    EXPECT_EQ(row[2].toString(), "2025-01-31");
    EXPECT_TRUE(json["rows"].toArray()[1].toArray()[1].isNull());
}

TEST(PacketCodec, ReadsTheProtocolExampleAndTheEmptyPacket) {
    const DataPacket p = packetFromJson(parse(
        R"({"fields":[{"name":"DTCUSTOMA","type":"datetime","size":0},{"name":"VALOR","type":"float","size":0}],
            "rows":[["2025-01-01",12.5],["2025-01-02",null]]})"));
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.rows[0][0].toDate(), QDate(2025, 1, 1));
    EXPECT_DOUBLE_EQ(p.rows[0][1].toDouble(), 12.5);
    EXPECT_TRUE(p.rows[1][1].isNull());
    EXPECT_EQ(p.fieldIndex("valor"), 1);

    const DataPacket empty = packetFromJson(parse(R"({"fields":[],"rows":[]})"));
    EXPECT_TRUE(empty.fields.isEmpty());
    EXPECT_TRUE(empty.isEmpty());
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            packetFromJson(parse(c.json));
            ADD_FAILURE() << "accepted";
        } catch (const ServerError& e) {
            EXPECT_EQ(e.kind(), ServerError::Kind::Packet);
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mentions))) << e.what();
        }
    }
    EXPECT_THROW(packetFromJson(QJsonValue(QJsonArray())), ServerError);
}

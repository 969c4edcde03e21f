// The in-memory dataset: persistent fields against the packets that arrive, names in any case,
// navigation, typed access, and the packet given back for the Set methods.
#include "host/data/TClientDataSet.h"
#include "host/services/Exceptions.h"
#include "host/services/Routines.h"

#include <gtest/gtest.h>

#include "server/DataPacket.h"

using namespace evolcusto::host;
using evolcusto::server::DataPacket;
using evolcusto::server::FieldType;

namespace {

// Three days of costs with a null figure on the second and a null unit on the third. The
// parameters let a test rename the date column or change the declared type of the value column,
// while the rows stay the same.
DataPacket costs(const QString& dateName = "DTCUSTOAP", FieldType valueType = FieldType::Float) {
    DataPacket p;
    p.fields = {{dateName, FieldType::DateTime, 0},
                {"VRCUSTOMEDLIQ", valueType, 0},
                {"SGUNIDADE", FieldType::String, 10}};
    p.rows = {{QDate(2025, 1, 1), 10.5, QString("KG")},
              {QDate(2025, 1, 2), QVariant(), QString("KG")},
              {QDate(2025, 1, 3), 12.0, QVariant()}};
    return p;
}

// A dataset with two persistent fields for a packet of three columns. SGUNIDADE is left out on
// purpose, to show that undeclared columns are not reachable as fields. The object name is set
// because error messages must quote it.
struct Cds {
    TClientDataSet cds;
    TField* date;
    TField* value;
    Cds() {
        cds.setObjectName("cdsCusProd");
        date = cds.AddField("DTCUSTOAP", FieldType::DateTime);
        value = cds.AddField("VRCUSTOMEDLIQ", FieldType::Float);
    }
};

} // namespace

TEST(TClientDataSet, NavigatesAndReadsThroughPersistentFields) {
    Cds d;
    // Before any packet arrives, the dataset is at its end and its fields read as null, so a loop
    // over it runs zero times.
    EXPECT_TRUE(d.cds.IsEmpty());
    EXPECT_TRUE(d.cds.Eof());
    EXPECT_TRUE(d.date->IsNull());

    d.cds.SetData(CheckResultServ(QVariant::fromValue(costs()), true));
    EXPECT_EQ(d.cds.RecordCount(), 3);
    EXPECT_FALSE(d.cds.Eof());
    EXPECT_EQ(d.date->AsDateTime(), QDate(2025, 1, 1));
    EXPECT_EQ(d.date->AsString(), "01/01/2025");
    EXPECT_DOUBLE_EQ(d.value->AsFloat(), 10.5);

    QStringList seen;
    // Next on the last record sets Eof without leaving that record, which ends the loop. A null
    // has to be asked for with IsNull, and 12.0 comes out as "12", without decimals.
    for (d.cds.First(); !d.cds.Eof(); d.cds.Next())
        seen << d.date->AsString() + "=" + (d.value->IsNull() ? "null" : d.value->AsString());
    EXPECT_EQ(seen, QStringList({"01/01/2025=10.5", "02/01/2025=null", "03/01/2025=12"}));
    EXPECT_EQ(d.value->AsFloat(), 12.0); // Eof stays on the last record
    EXPECT_EQ(d.cds.RecNo(), 3);

    // Only the persistent fields are fields of the dataset.
    EXPECT_EQ(d.cds.FindField("SGUNIDADE"), nullptr);
    EXPECT_THROW(d.cds.FieldByName("SGUNIDADE"), Exception);
}

TEST(TClientDataSet, NamesMatchInAnyCase) {
    Cds d;
    // The packet's column is in lower case and the field in upper case, yet they bind. The lookup
    // below also ignores case and returns the very same field object.
    d.cds.SetData(QVariant::fromValue(costs("dtcustoap")));
    EXPECT_EQ(d.date->AsDateTime(), QDate(2025, 1, 1));
    EXPECT_EQ(d.cds.FieldByName("vrCustoMedLiq"), d.value);

    TClientDataSet dynamic; // no persistent fields: the packet's own
    dynamic.SetData(QVariant::fromValue(costs()));
    EXPECT_EQ(dynamic.FieldByName("sgunidade")->AsString(), "KG");
    EXPECT_EQ(dynamic.Fields().size(), 3);
    // Declaring a field afterwards makes the layout persistent, reading the data already there.
    TField* unit = dynamic.AddField("SGUNIDADE", FieldType::String, 10);
    // The three fields taken from the packet give way to the single declared one.
    EXPECT_EQ(dynamic.Fields().size(), 1);
    EXPECT_EQ(unit->AsString(), "KG");
}

TEST(TClientDataSet, APacketThatDoesNotFitThePersistentFieldsIsAClearError) {
    struct Case {
        const char* name;
        QVariant data;
        const char* mentions;
    };
    // Each case names the text its message must contain: the field at fault, or "pacote" when the
    // value is not a packet at all.
    const Case cases[] = {
        {"a field missing", QVariant::fromValue(costs("DTCUSTOMA")), "DTCUSTOAP"},
        {"a field of another type", QVariant::fromValue(costs("DTCUSTOAP", FieldType::String)),
         "VRCUSTOMEDLIQ"},
        {"no packet at all", QVariant(QString("texto")), "pacote"},
        {"nothing", QVariant(), "pacote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cds d;
        // Loads good data first, so that the row count after the refused packet can show that the
        // old rows were kept.
        d.cds.SetData(QVariant::fromValue(costs()));
        try {
            d.cds.SetData(c.data);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.mentions)) << e.what();
            EXPECT_TRUE(e.Message().contains("cdsCusProd")) << e.what();
        }
        // The rows that were there stay, not half a new packet.
        EXPECT_EQ(d.cds.RecordCount(), 3);
    }
    // An integer column may feed a float field.
    Cds d;
    // The declared column type is what counts here, as the rows still hold 10.5 and 12.0. Integer
    // is accepted for a float field, whereas String was refused above.
    EXPECT_NO_THROW(d.cds.SetData(QVariant::fromValue(costs("DTCUSTOAP", FieldType::Integer))));
}

TEST(TClientDataSet, DataGivesBackThePacketForTheSetMethods) {
    Cds d;
    d.cds.SetData(QVariant::fromValue(costs()));
    // Moves off the first record to show that Data returns the whole packet wherever the cursor
    // is. The result equals the original, including SGUNIDADE, which has no persistent field.
    d.cds.Last();
    const QVariant data = d.cds.Data();
    // Checked first because value() would return a default packet on another type and hide the
    // real cause.
    ASSERT_EQ(data.metaType(), QMetaType::fromType<DataPacket>());
    EXPECT_EQ(data.value<DataPacket>(), costs());
    // With true, a missing result is an error. With false, the invalid value is passed back to the
    // caller.
    EXPECT_THROW(CheckResultServ(QVariant(), true), Exception);
    EXPECT_FALSE(CheckResultServ(QVariant(), false).isValid());
}

TEST(Routines, EmptyStringAndAjusta) {
    EXPECT_TRUE(EmptyString("   "));
    EXPECT_FALSE(EmptyString(" 1 "));
    struct Case {
        const char* code;
        int width;
        const char* adjusted;
    };
    // The code is trimmed and then filled with zeros on the left up to the width, so " 12 " at
    // width 4 gives "0012". A longer code is not cut, and an empty one stays empty instead of
    // turning into "0000".
    const Case cases[] = {{"1", 4, "0001"},    {" 12 ", 4, "0012"},   {"123", 10, "0000000123"},
                          {"0001", 4, "0001"}, {"12345", 4, "12345"}, {"", 4, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(Ajusta(c.code, c.width), c.adjusted) << c.code;
}

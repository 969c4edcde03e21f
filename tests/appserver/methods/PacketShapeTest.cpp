// Every method's packet carries the fields, order, types and sizes the client's datasets declare.

#include "tests/appserver/methods/MethodFixture.h"

namespace methodtest {
namespace {

namespace json = boost::json;

// What one column must declare. In the tables below size is 0 for dates and floats, and only
// strings have a length.
struct Field {
    const char* name;
    const char* type;
    int size;
};

// Used for both the Get and the Set method, which must answer in the same layout: the date, then
// eight costs.
const std::vector<Field> kRecipe{
    {"DTCUSTOAP", "datetime", 0},  {"VRCUSULCRLIQ", "float", 0},  {"VRCUSULCRBRU", "float", 0},
    {"VRCUSMEDRLIQ", "float", 0},  {"VRCUSMEDRBRU", "float", 0},  {"VRCUSULCRCLIQ", "float", 0},
    {"VRCUSULCRCBRU", "float", 0}, {"VRCUSMEDRCLIQ", "float", 0}, {"VRCUSMEDRCBRU", "float", 0}};
const std::vector<Field> kProduct{{"DTCUSTOAP", "datetime", 0},
                                  {"VRCUSTOCOMLIQ", "float", 0},
                                  {"VRCUSTOCOMBRU", "float", 0},
                                  {"VRCUSTOMEDLIQ", "float", 0},
                                  {"VRCUSTOMEDBRU", "float", 0}};

// Calls each method once with parameters that give rows, then compares the declared fields one by
// one and the width of the rows.
TEST_P(MethodTest, PacketsCarryTheDeclaredFields) {
    // Fetched before the table is built because the Set cases send these packets back as their
    // first parameter.
    const json::value recipeRows = demo->result("GetCustoReceita", {"0001", "2025-01-01", "2025-01-03"});
    const json::value productRows = demo->result("GetCusProd", {M, "2025-01-01", "2025-01-03", "0001"});
    // An empty `fields` means the method must answer with neither fields nor rows.
    struct Case {
        const char* method;
        json::array params;
        std::vector<Field> fields;
    };
    // The cases run in this order on one session. DelCustRec comes last so that it clears what the
    // Set cases before it stored for the branch.
    const std::vector<Case> cases{
        {"GetEmpresa",
         {"0001", "2025-01-01", "2025-01-03"},
         {{"VRCUSUNITMA", "float", 0}, {"DTCUSTOMA", "datetime", 0}}},
        {"GetCustoCiaMa",
         {"0001", "0100", "2025-01-01", "2025-01-03", "0001"},
         {{"DTCUSTOMA", "datetime", 0}, {"VALOR", "float", 0}}},
        {"GetServicoVooMa",
         {"0001", "100", "0001", "2025-01-01", "2025-01-03", "0100", "0001"},
         {{"DTCUSTOMA", "datetime", 0}, {"VALOR", "float", 0}}},
        {"GetCustoSeMa",
         {SV1, "0001", "0100", "2025-01-01", "2025-01-03", "0001"},
         {{"DTCUSTOMA", "datetime", 0}, {"VRCUSUNITMA", "float", 0}}},
        {"GetCustoReceita", {"0001", "2025-01-01", "2025-01-03"}, kRecipe},
        {"SetCustoReceita", {recipeRows, "0001", R1, "2025-01-01", "DEMO", true}, kRecipe},
        {"GetCusProd", {M, "2025-01-01", "2025-01-03", "0001"}, kProduct},
        {"GetCompCusProd", {M, "2025-01-01", "2025-01-03", "0001"}, kProduct},
        {"SetCusProd", {productRows, "0001", M, "2025-01-01", "KG", false}, kProduct},
        {"SetCompCusProd", {productRows, "0001", M, "2025-01-01", "KG", true}, kProduct},
        {"GetVoo",
         {"T", "0001", "0001"},
         {{"PCDVOOTRECHO", "string", 9},
          {"NRVOO", "string", 5},
          {"CDTRECHO", "string", 4},
          {"TRECHO", "string", 63},
          {"SGORG", "string", 5},
          {"SGDES", "string", 5}}},
        {"GetServico", {"0001", "", "T"}, {{"CDPRODUTO", "string", 20}, {"NMPRODUTO", "string", 50}}},
        {"GetReceita",
         {"4", "", "T"},
         {{"CDPRODUTO", "string", 10},
          {"CDARVPROD", "string", 20},
          {"NMPRODUTO", "string", 50},
          {"CDNVPRODUTO", "string", 1}}},
        {"DelCustRec", {"0001", "0000000000"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const json::value packet = demo->result(c.method, c.params);
        const json::array& fields = packet.at("fields").as_array();
        // Must be an ASSERT: the loop below indexes both lists with the same i, and a shorter
        // expected list would be read past its end. A failure here also ends the test, so the
        // later cases are not run.
        ASSERT_EQ(fields.size(), c.fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Compared by position, so two swapped columns fail even when both names are present.
            EXPECT_EQ(fields[i].at("name").as_string(), c.fields[i].name);
            EXPECT_EQ(fields[i].at("type").as_string(), c.fields[i].type);
            EXPECT_EQ(fields[i].at("size").to_number<int>(), c.fields[i].size);
        }
        // Rows are plain arrays without names, so a cell finds its column only by position and
        // each row must be as wide as the field list.
        const std::size_t width = c.fields.size();
        for (const auto& row : packet.at("rows").as_array())
            EXPECT_EQ(row.as_array().size(), width);
        // Without the check for rows, an empty answer would pass the width loop above without
        // comparing anything.
        if (c.fields.empty())
            EXPECT_EQ(rows(packet), 0u);
        else
            EXPECT_GT(rows(packet), 0u) << "each case is chosen to have rows";
    }
}

} // namespace

// This one instantiation also covers the MethodTest cases of other files linked into the program.
// The names must be unique: whatever is not "sqlite" is called PostgreSQL, so a third backend
// would need a name of its own here.
INSTANTIATE_TEST_SUITE_P(Backends, MethodTest, testing::ValuesIn(backends()), [](const auto& info) {
    return info.param == "sqlite" ? std::string("SQLite") : std::string("PostgreSQL");
});

} // namespace methodtest

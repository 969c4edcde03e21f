// The clearing rule: a code field's change empties the fields that depend on it, in cascade, whatever
// wrote the text (the user, a lookup, the screen's code), while the fields that do not depend on it stay.

#include "tests/modulesupport/ModuleSession.h"

#include "hostapp/ControlDump.h"

#include "host/controls/ControlAccess.h"

namespace moduletest {
namespace {

using Cli_vtr51400::TfrmEvolucaoCusto;

// Every code and description field with a value that fits it.
const std::vector<std::pair<QString, QString>> kFilled = {
    {"edtCdFilial", "0002"},
    {"edtNmFilial", "Cozinha Galeão"},
    {"edtSgCia", "GLO"},
    {"edtNmCia", "Gol Linhas Aéreas"},
    {"edtManual", "0001"},
    {"edtDsManual", "Manual de verão"},
    {"edtNrVoo", "1234"},
    {"edtTrecho", "GRU - GIG"},
    {"medCdServico", "1010010001"},
    {"edtDsServico", "Café da manhã"},
    {"medCdReceita", "2010010001"},
    {"edtDsReceita", "Omelete"},
    {"medCdProduto", "1010010002"},
    {"edtNmProduto", "Ovos"},
    {"medCdProduto2", "1010010003"},
    {"edtNmProduto2", "Leite"},
};

struct ClearingCase {
    const char* changed;
    const char* newText;
    QStringList emptied;
};
void PrintTo(const ClearingCase& c, std::ostream* os) {
    *os << c.changed << " := [" << c.newText << "]";
}

const ClearingCase kCases[] = {
    {"edtCdFilial", "0003", {"edtNmFilial"}},
    // The airline's cascade: flight, service and recipe empty their own descriptions in turn.
    {"edtSgCia",
     "TAM",
     {"edtNmCia", "edtNrVoo", "edtTrecho", "medCdServico", "edtDsServico", "medCdReceita", "edtDsReceita"}},
    {"edtSgCia",
     "",
     {"edtNmCia", "edtNrVoo", "edtTrecho", "medCdServico", "edtDsServico", "medCdReceita", "edtDsReceita"}},
    {"edtManual", "0002", {"edtDsManual"}},
    {"edtNrVoo", "4321", {"edtTrecho"}},
    {"medCdServico", "1010010009", {"edtDsServico"}},
    {"medCdReceita", "2010010009", {"edtDsReceita"}},
    {"medCdProduto", "1010010009", {"edtNmProduto"}},
    {"medCdProduto2", "1010010009", {"edtNmProduto2"}},
};

class ClearingRule : public ScreenTest, public ::testing::WithParamInterface<ClearingCase> {};

TEST_P(ClearingRule, EmptiesExactlyTheDependentFields) {
    const ClearingCase& c = GetParam();
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    for (const auto& [name, text] : kFilled) {
        evolcusto::host::setControlText(evolcusto::host::findControl(form, name), text);
        ASSERT_FALSE(evolcusto::hostapp::describeControl(evolcusto::host::findControl(form, name))["text"]
                         .toString()
                         .isEmpty())
            << name.toStdString();
    }

    evolcusto::host::setControlText(evolcusto::host::findControl(form, QLatin1String(c.changed)),
                                    QLatin1String(c.newText));

    for (const auto& [name, text] : kFilled) {
        if (name == QLatin1String(c.changed))
            continue;
        const QString now =
            qobject_cast<evolcusto::host::TEdit*>(evolcusto::host::findControl(form, name))->Text();
        if (c.emptied.contains(name))
            EXPECT_TRUE(now.isEmpty())
                << name.toStdString() << " should be emptied, holds " << now.toStdString();
        else
            EXPECT_EQ(now, text) << name.toStdString() << " should stay";
    }
}

INSTANTIATE_TEST_SUITE_P(CodeFields, ClearingRule, ::testing::ValuesIn(kCases), [](const auto& info) {
    return std::string(info.param.changed) + (*info.param.newText ? "" : "_emptied");
});

class FieldContent : public ScreenTest {};

// Disabling a field keeps what it holds; the chart request decides whether it is used.
TEST_F(FieldContent, ADisabledFieldKeepsItsText) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 2);
    form->edtNrVoo->SetText(QStringLiteral("1234"));
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 0);
    EXPECT_FALSE(form->edtNrVoo->isEnabled());
    EXPECT_EQ(form->edtNrVoo->Text(), QStringLiteral("1234"));
}

} // namespace
} // namespace moduletest

// The module loader against stand-in modules: one of this host's interface version is entered, one of
// another version or of none is refused with a message that says so and nothing of it is called, and a
// missing file is named.

#include "hostapp/ModuleLoader.h"

#include "host/services/ModuleInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

using evolcusto::hostapp::ModuleLoader;

int iniProcCalls() {
    const char* calls = std::getenv("FAKE_MODULE_INIPROC_CALLS");
    return calls ? std::atoi(calls) : 0;
}

// The message iniProc refuses the module with; empty when it entered it.
std::string refusal(ModuleLoader& loader) {
    try {
        loader.iniProc();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

class ModuleLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("FAKE_MODULE_INIPROC_CALLS"); }
};

TEST_F(ModuleLoaderTest, AModuleOfThisInterfaceVersionIsEnteredThroughIniProc) {
    ModuleLoader loader(QStringLiteral(FAKE_MODULE_CURRENT));
    EXPECT_EQ(refusal(loader), "");
    EXPECT_EQ(refusal(loader), "") << "loaded once, entered again";
    EXPECT_EQ(iniProcCalls(), 2);
}

TEST_F(ModuleLoaderTest, AModuleOfAnotherVersionOrOfNoneIsRefusedBeforeAnythingOfItRuns) {
    const int ours = evolcusto::host::kModuleInterfaceVersion;
    struct Case {
        const char* path;
        QString message;
    };
    for (const Case& c :
         {Case{FAKE_MODULE_NEWER,
               QStringLiteral("O módulo %1 usa a versão %2 da interface com o programa, e este "
                              "programa usa a versão %3: instale o módulo e o programa da mesma "
                              "versão.")
                   .arg(QStringLiteral(FAKE_MODULE_NEWER))
                   .arg(ours + 1)
                   .arg(ours)},
          Case{FAKE_MODULE_UNVERSIONED,
               QStringLiteral("O módulo %1 não informa a versão da sua interface com o "
                              "programa (este programa usa a versão %2): instale o módulo "
                              "da mesma versão do programa.")
                   .arg(QStringLiteral(FAKE_MODULE_UNVERSIONED))
                   .arg(ours)}}) {
        ModuleLoader loader(QString::fromUtf8(c.path));
        EXPECT_EQ(refusal(loader), c.message.toStdString());
        EXPECT_EQ(refusal(loader), c.message.toStdString()) << "refused again on the next try";
        EXPECT_EQ(iniProcCalls(), 0) << c.path;
    }
}

TEST_F(ModuleLoaderTest, AMissingModuleIsNamed) {
    ModuleLoader loader(QStringLiteral("/nonexistent/libevolcusto_module.so"));
    const std::string message = refusal(loader);
    EXPECT_EQ(
        message.rfind(
            "Não foi possível carregar o módulo Evolução de Custo (/nonexistent/libevolcusto_module.so)", 0),
        0u)
        << message;
}

} // namespace

// The host application's own widgets in-process: the main window's menu item loads the module from beside
// the executable and opens the filter screen in its MDI area; the login dialog asks for both values.

#include "module/ModuleSession.h"

#include "hostapp/LoginDialog.h"
#include "hostapp/MainWindow.h"
#include "hostapp/ModuleLoader.h"

#include "host/services/TApplication.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace moduletest {
namespace {

using evolcusto::hostapp::LoginDialog;
using evolcusto::hostapp::MainWindow;
using evolcusto::hostapp::ModuleLoader;

class HostMainWindow : public ScreenTest {};

TEST_F(HostMainWindow, MenuItemLoadsTheModuleAndOpensOneFilterScreen) {
    ASSERT_TRUE(QFileInfo::exists(ModuleLoader::modulePath())) << ModuleLoader::modulePath().toStdString();
    ModuleLoader loader;
    MainWindow window(loader);
    evolcusto::host::Application().setMainForm(&window, window.mdiArea());
    window.show();

    auto* item = window.findChild<QAction*>(QStringLiteral("mnuEvolucaoCusto"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Evolução de Custo"));
    item->trigger();
    item->trigger();

    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Cli_vtr51400::boIDCriado);
    ASSERT_EQ(window.mdiArea()->subWindowList().size(), 1)
        << "the second click brings the same screen forward";
    EXPECT_EQ(window.mdiArea()->subWindowList().first()->widget(), Cli_vtr51400::frmEvolucaoCusto);

    closeAllScreens(); // before the window they live in goes
}

TEST(HostLoginDialog, EntersOnlyWithOperatorAndPasswordAndHidesThePassword) {
    LoginDialog dialog(QStringLiteral("127.0.0.1:9"), QString());
    auto* op = dialog.findChild<QLineEdit*>(QStringLiteral("edtOperador"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha"));
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(op && password && ok);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(ok->isEnabled());
    op->setText(QStringLiteral(" DEMO "));
    EXPECT_FALSE(ok->isEnabled()) << "no password yet";
    password->setText(QStringLiteral("x"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.operatorName(), QStringLiteral("DEMO"));
}

} // namespace
} // namespace moduletest

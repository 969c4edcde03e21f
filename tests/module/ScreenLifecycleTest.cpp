// The module's entry points against the real cost server: one filter screen per session, a fresh one
// after a close, the resolution rule, the cursor on every way out, and a server out of reach at creation.

#include "tests/modulesupport/ModuleSession.h"

#include "module/EntryPoints.h"

#include "host/controls/ControlAccess.h"
#include "host/services/LoginValues.h"
#include "host/services/Routines.h"
#include "host/services/ShowAvi.h"
#include "host/services/TApplication.h"

#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace moduletest {
namespace {

using Cli_vtr51400::TfrmEvolucaoCusto;

// Counts filter screens among the application's forms. qobject_cast yields null for a form of
// another class and for a null entry, so each comparison adds 0 or 1.
int liveFilterScreens() {
    int count = 0;
    for (evolcusto::host::TForm* form : evolcusto::host::Application().Forms())
        count += qobject_cast<TfrmEvolucaoCusto*>(form) != nullptr;
    return count;
}

class ModuleLifecycle : public ScreenTest {};

// Both flags are process-wide, so this also depends on earlier tests having closed their screens,
// which ScreenTest::TearDown does.
TEST_F(ModuleLifecycle, FlagsAreFalseBeforeAnyScreenExists) {
    EXPECT_FALSE(Cli_vtr51400::boIDCriado);
    EXPECT_FALSE(Cli_vtr51401::boIDCriado);
}

TEST_F(ModuleLifecycle, SecondIniProcBringsTheSameScreenBackWithItsValues) {
    TfrmEvolucaoCusto* first = openFilterScreen();
    ASSERT_NE(first, nullptr);
    // Moves two fields away from what a fresh screen shows (index 0, empty text). If IniProc
    // rebuilt the screen instead of bringing it back, the checks below would see the defaults.
    evolcusto::host::pickIndex(first->cbbTipoGrafico, 1);
    first->edtSgCia->SetText(QStringLiteral("TAM"));

    IniProc();

    EXPECT_EQ(Cli_vtr51400::frmEvolucaoCusto, first);
    EXPECT_EQ(liveFilterScreens(), 1);
    EXPECT_EQ(first->cbbTipoGrafico->ItemIndex(), 1);
    EXPECT_EQ(first->edtSgCia->Text(), QStringLiteral("TAM"));
    EXPECT_TRUE(first->netEvolCusto->Connected());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(ModuleLifecycle, ClosedScreenIsDisposedAndTheNextIniProcBuildsAFreshOne) {
    // A QPointer turns null when its object is deleted, so the test can observe the disposal
    // without touching freed memory.
    QPointer<TfrmEvolucaoCusto> first = openFilterScreen();
    ASSERT_TRUE(first);
    evolcusto::host::pickIndex(first->cbbTipoGrafico, 2);
    first->edtNrVoo->SetText(QStringLiteral("1234"));
    QPointer<evolcusto::host::TNetConnection> firstConnection = first->netEvolCusto;

    ASSERT_TRUE(first->Close());
    // Close clears the flag at once, while the form object waits for its deferred deletion. The
    // connection must therefore be examined here, before the deletions are run.
    EXPECT_FALSE(Cli_vtr51400::boIDCriado);
    EXPECT_FALSE(firstConnection->Connected()) << "the close handler closes the connection";
    processDeferredDeletes();
    EXPECT_TRUE(first.isNull()) << "the base close handling disposes of the screen";

    TfrmEvolucaoCusto* second = openFilterScreen();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(liveFilterScreens(), 1);
    // Index 0 and an empty flight number, against the 2 and "1234" left in the first screen, show
    // that nothing was carried over.
    EXPECT_EQ(second->cbbTipoGrafico->ItemIndex(), 0);
    EXPECT_TRUE(second->edtNrVoo->Text().isEmpty());
    EXPECT_TRUE(second->netEvolCusto->Connected());
}

// A display size and the window state the filter screen must take on it.
struct ResolutionCase {
    int width;
    int height;
    evolcusto::host::TWindowState expected;
};
void PrintTo(const ResolutionCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class ResolutionRule : public ScreenTest, public ::testing::WithParamInterface<ResolutionCase> {};

// Both dimensions must match 640 x 480; the user's own maximize is undone on activation elsewhere.
TEST_P(ResolutionRule, AppliesOnOpenOnActivationAndOnTheSecondIniProc) {
    const ResolutionCase c = GetParam();
    // Replaces the 800 x 600 set by SetUp, and must come before the screen opens for the first
    // check to cover the opening itself.
    evolcusto::host::Application().setDisplaySize(c.width, c.height);
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->WindowState(), c.expected) << "when it opens";

    // The opposite of the expected state. At 640 x 480 the rule wants maximized, so the form is
    // forced to normal, and the later checks can pass only if the rule was applied again.
    const evolcusto::host::TWindowState other =
        c.expected == evolcusto::host::wsMaximized ? evolcusto::host::wsNormal : evolcusto::host::wsMaximized;
    form->SetWindowState(other);
    activateScreen(*form);
    EXPECT_EQ(form->WindowState(), c.expected) << "when it is activated";

    form->SetWindowState(other);
    IniProc();
    EXPECT_EQ(form->WindowState(), c.expected) << "when IniProc brings it back";
}

// One size matches fully, 640 x 400 only in width, 800 x 480 only in height and 800 x 600 in
// neither, so a rule testing a single dimension fails.
INSTANTIATE_TEST_SUITE_P(Displays, ResolutionRule,
                         ::testing::Values(ResolutionCase{640, 480, evolcusto::host::wsMaximized},
                                           ResolutionCase{640, 400, evolcusto::host::wsNormal},
                                           ResolutionCase{800, 600, evolcusto::host::wsNormal},
                                           ResolutionCase{800, 480, evolcusto::host::wsNormal}),
                         [](const auto& info) {
                             // Gives names such as 640x480, which keep to the characters
                             // GoogleTest accepts.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(ModuleLifecycle, IniProcPutsTheDefaultCursorBack) {
    // Starts from the hourglass, because SetUp leaves the default cursor and the check would
    // otherwise pass with IniProc doing nothing.
    evolcusto::host::Application().SetCursor(evolcusto::host::crHourGlass);
    ASSERT_NE(openFilterScreen(), nullptr);
    EXPECT_EQ(evolcusto::host::Application().Cursor(), evolcusto::host::crDefault);

    evolcusto::host::Application().SetCursor(evolcusto::host::crHourGlass);
    IniProc();
    EXPECT_EQ(evolcusto::host::Application().Cursor(), evolcusto::host::crDefault)
        << "also when the screen was open already";
}

TEST_F(ModuleLifecycle, ServerOutOfReachAtCreationLeavesNothingAndTheNextIniProcTriesAgain) {
    const int port = closedPort();
    // Only the port changes; the rest of the login stays valid, so creation fails at the
    // connection and not for want of an operator.
    evolcusto::host::Login().WebPort = port;
    evolcusto::host::Application().SetCursor(evolcusto::host::crHourGlass);

    // Called directly because openFilterScreen would fail the test when no screen results.
    IniProc();

    ASSERT_EQ(messages.count(), 1);
    const QString text = messages.last();
    EXPECT_TRUE(text.contains(QStringLiteral("servidor de custos"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1:%1").arg(port))) << text.toStdString();
    EXPECT_FALSE(Cli_vtr51400::boIDCriado);
    EXPECT_EQ(Cli_vtr51400::frmEvolucaoCusto, nullptr);
    EXPECT_EQ(liveFilterScreens(), 0);
    // A window released by deleteLater stays in the MDI area until its deletion runs, so the list
    // is read only after this.
    processDeferredDeletes();
    EXPECT_TRUE(evolcusto::host::Application().mdiArea()->subWindowList().isEmpty())
        << "no half-made window on screen";
    EXPECT_EQ(evolcusto::host::currentWaitOverlay(), nullptr) << "the wait animation is stopped";
    EXPECT_EQ(evolcusto::host::Application().Cursor(), evolcusto::host::crDefault);

    // Points the login back at the running server. The message list is emptied too, so that the
    // count of 0 below speaks for the second attempt alone.
    evolcusto::host::Login().WebPort = ModuleSession::get().server().port();
    messages.clear();
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(form->netEvolCusto->Connected());
    EXPECT_EQ(form->edtCdFilial->Text(), evolcusto::host::Login().FiliProc) << "creation ran to its end";
}

// What the chart request's last step does: a new modal chart screen under the hourglass, the default
// cursor after it closes, and a new screen for the next request.
TEST_F(ModuleLifecycle, EachChartRequestShowsANewModalScreenAndRestoresTheCursor) {
    ASSERT_NE(openFilterScreen(), nullptr);
    QList<QPointer<Cli_vtr51401::TfrmGraficoCusto>> seen;
    bool wasModal = false;
    // CriaGraficoCusto does not return while the modal chart is open, so the closing must be
    // queued before the call. The zero timer fires once an event loop runs, which here is the
    // modal one. The lambdas capture by reference, so the locals above must outlive the timer.
    auto closeWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            Cli_vtr51401::TfrmGraficoCusto* chart = Cli_vtr51401::frmGraficoCusto;
            ASSERT_NE(chart, nullptr);
            seen << chart;
            // Modality and the flag are sampled while the chart is up; after the call returns the
            // flag is already false again.
            wasModal = chart->IsModal() && Cli_vtr51401::boIDCriado;
            EXPECT_EQ(chart->WindowState(), evolcusto::host::wsMaximized);
            chart->Close();
        });
    };

    // Two rounds are needed to show that a second request gets a screen of its own. Resetting
    // wasModal keeps the first round's true from passing for the second.
    for (int request = 0; request < 2; ++request) {
        wasModal = false;
        closeWhenShown();
        CriaGraficoCusto();
        EXPECT_TRUE(wasModal) << "request " << request;
        EXPECT_FALSE(Cli_vtr51401::boIDCriado);
        EXPECT_EQ(evolcusto::host::Application().Cursor(), evolcusto::host::crDefault);
        // Releases this round's chart before the next request, which lets both guarded pointers be
        // null at the end.
        processDeferredDeletes();
    }
    // Must hold before seen[0] and seen[1] are indexed; a round whose timer found no chart would
    // leave the list short.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].isNull()) << "the first chart screen was released";
    EXPECT_TRUE(seen[1].isNull());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace moduletest

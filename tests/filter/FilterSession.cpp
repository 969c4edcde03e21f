/*
 * Keeps one prepared backend per database name for the whole run and opens the filter screen on it
 * for each test. Backend::get builds a sample database, an operator and a server process on first
 * request; later tests reuse them, so rows and call counts carry over. The host has a single
 * shared database connection, which SetUp points at the current backend before it logs in and
 * calls IniProc. The fixture's helpers then act on the open form, answer its lookup lists and
 * count calls in the server's log.
 */
#include "tests/filter/FilterSession.h"

#include "module/EntryPoints.h"
#include "tests/modulesupport/ModuleSession.h"

#include "host/controls/ControlAccess.h"
#include "host/controls/LookupDialog.h"
#include "host/data/DtmDBGeral.h"
#include "host/services/LoginValues.h"
#include "host/services/TApplication.h"
#include "server/RdmEvolCusto.h"
#include "support/TempDir.h"

#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <map>
#include <thread>

namespace filtertest {

namespace {

// A function-local static is built on first use, whatever the order in which other static objects
// are initialised.
std::map<std::string, std::unique_ptr<Backend>>& backends() {
    static std::map<std::string, std::unique_ptr<Backend>> all;
    return all;
}

// The shared database closed and the backends gone (servers stopped, PostgreSQL databases dropped) while
// the application still runs, not in the static destructors after it.
class BackendsEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // The shared connection must go first, because PostgreSQL refuses to drop a database that
        // still has a session open.
        evolcusto::host::dtmDBGeral().Close();
        backends().clear();
    }
};
// Registration happens while this constant is initialised, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
[[maybe_unused]] const ::testing::Environment* const kBackendsEnvironment =
    ::testing::AddGlobalTestEnvironment(new BackendsEnvironment);

} // namespace

Backend& Backend::get(const std::string& name) {
    // operator[] inserts an empty pointer for a new name. If the constructor throws, the entry
    // stays empty and the next call tries again.
    auto& backend = backends()[name];
    if (!backend)
        backend.reset(new Backend(name));
    return *backend;
}

// The database comes first, as the operator, the extra kitchen and the server all need its
// location. The password is kept for the later logins.
Backend::Backend(const std::string& name) {
    m_database = std::make_unique<testsupport::SampleDatabase>(name);
    m_password = testsupport::readFirstLine(m_database->addOperator("LIVRE", "0001", false));
    // The client's shared database is read-only: the extra kitchen goes in through the database layer.
    evolcusto::db::Database::open(m_database->location())
        ->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)",
                  {std::string(kKitchenWithoutAirline), std::string(kKitchenWithoutAirlineName)});
    openSharedDatabase();
    m_server = std::make_unique<testsupport::ServerProcess>(m_database->location());
}

// Closing first lets the one shared connection move from another backend's copy to this one.
void Backend::openSharedDatabase() {
    evolcusto::host::dtmDBGeral().Close();
    evolcusto::host::dtmDBGeral().Open(QString::fromStdString(m_database->location()));
}

void Backend::logIn(testsupport::ServerProcess* server) {
    moduletest::logInOn(server ? *server : *m_server, QStringLiteral("LIVRE"),
                        QString::fromStdString(m_password));
}

// Returns -1 when the query fails, so that a failure cannot pass for an empty table.
int rowCount(const char* table) {
    QSqlQuery query(evolcusto::host::dtmDBGeral().Database());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// value() gives an empty string for a row that is too short, so the result has one entry per row.
QStringList Offered::column(int c) const {
    QStringList texts;
    for (const QStringList& row : rows)
        texts << row.value(c);
    return texts;
}

void FilterScreen::SetUp() {
    backend = &Backend::get(GetParam());
    backend->openSharedDatabase();
    backend->logIn();
    evolcusto::host::Application().setDisplaySize(800, 600);
    evolcusto::host::Application().SetCursor(evolcusto::host::crDefault);
    IniProc();
    // A fatal failure in SetUp skips the test body but still runs TearDown.
    ASSERT_TRUE(Cli_vtr51400::boIDCriado) << messages.texts().join(QLatin1Char('\n')).toStdString();
    form = Cli_vtr51400::frmEvolucaoCusto;
    chartCloser.setInterval(5);
    // A modal screen runs its own event loop, so this timer still fires while the click that
    // opened it is waiting.
    QObject::connect(&chartCloser, &QTimer::timeout, [] {
        if (Cli_vtr51401::boIDCriado && Cli_vtr51401::frmGraficoCusto &&
            Cli_vtr51401::frmGraficoCusto->IsModal())
            Cli_vtr51401::frmGraficoCusto->Close();
    });
    chartCloser.start();
}

void FilterScreen::TearDown() {
    chartCloser.stop();
    QObject::disconnect(&chartCloser, nullptr, nullptr, nullptr);
    evolcusto::host::setLookupChooser({});
    moduletest::closeAllScreens();
    evolcusto::host::Application().setDisplaySize(0, 0);
}

void FilterScreen::chooseKind(int kind, int measure) {
    evolcusto::host::pickIndex(form->cbbTipoGrafico, kind);
    if (kind == 4)
        evolcusto::host::pickIndex(form->cbbTipoReceita, measure);
    if (kind == 5)
        evolcusto::host::pickIndex(form->cbbTipoProduto, measure);
}

void FilterScreen::type(QWidget* field, const QString& text) {
    evolcusto::host::setControlText(field, text);
}

void FilterScreen::typeAndLeave(QWidget* field, const QString& text) {
    evolcusto::host::setControlText(field, text);
    evolcusto::host::exitControl(field);
}

// The click runs the chooser, which records the list and returns either 0 to cancel or the record
// number of the chosen row. If no list is offered, shown stays false. The lambda refers to locals,
// so it is removed before they go out of scope.
Offered FilterScreen::press(evolcusto::host::TBtnPesquisa* button, int row, const QString& filter) {
    Offered offered;
    evolcusto::host::setLookupChooser([&](evolcusto::host::TBtnPesquisa& pressed) {
        evolcusto::host::LookupDialog dialog(pressed, pressed.window());
        if (!filter.isEmpty())
            dialog.setFilterText(filter);
        offered.shown = true;
        offered.title = dialog.windowTitle();
        offered.columns = dialog.columns();
        for (int r = 0; r < dialog.rowCount(); ++r)
            offered.rows << dialog.rowTexts(r);
        if (row < 0)
            return 0;
        dialog.setCurrentRow(row);
        return dialog.currentRecNo();
    });
    evolcusto::host::clickControl(button);
    evolcusto::host::setLookupChooser({});
    return offered;
}

int FilterScreen::serverCalls(const char* method, int expected) const {
    // The blanks on both sides keep a method from matching a longer name that contains it.
    const std::string needle = std::string(" ") + method + " ";
    const auto count = [&] {
        const std::string log = backend->server().callLog();
        int n = 0;
        for (auto at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
            ++n;
        return n;
    };
    // The server writes a call's line before it answers; the test reads its stderr a moment later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int n = count();
    // With the default of -1 the loop is skipped. On a timeout the lower count is returned, and
    // the caller's comparison fails.
    while (expected >= 0 && n < expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        n = count();
    }
    return n;
}

QString FilterScreen::focusName() const {
    // The form's own focusWidget() remembers its focused child even while the window is not
    // active.
    const QWidget* focus = form->focusWidget();
    return focus ? focus->objectName() : QString();
}

} // namespace filtertest

#pragma once
// What the lookup and check tests share, per database backend: a private copy of the small sample with
// one more kitchen that serves no airline, the real cost server on it, an operator of branch 0001 free to
// pick a branch, and a fixture that opens the filter screen logged in on that server with the host's
// shared database on the same copy. The suites run on SQLite, and on PostgreSQL when EVOLCUSTO_TEST_PG is
// set.

#include "filter/TfrmEvolucaoCusto.h"
#include "support/SampleDatabase.h"
#include "support/ServerProcess.h"

#include "qtsupport/RecordingMessageSink.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace filtertest {

// The kitchen added to the sample: no row in CIAFILI, so its airline list is empty.
inline constexpr const char* kKitchenWithoutAirline = "0003";
inline constexpr const char* kKitchenWithoutAirlineName = "Cozinha Confins";

class Backend {
public:
    static Backend& get(const std::string& name);

    testsupport::SampleDatabase& database() { return *m_database; }
    testsupport::ServerProcess& server() { return *m_server; }
    // Opens the host's shared database on this backend's copy.
    void openSharedDatabase();
    // Logs in on the server (this backend's own unless given) and fills evolcusto::host::Login().
    void logIn(testsupport::ServerProcess* server = nullptr);

private:
    explicit Backend(const std::string& name);
    std::unique_ptr<testsupport::SampleDatabase> m_database;
    std::unique_ptr<testsupport::ServerProcess> m_server;
    std::string m_password;
};

// A count of one table's rows on the shared database.
int rowCount(const char* table);

// The list a lookup button offered: the real dialog's title, columns and rows (after the filter).
struct Offered {
    bool shown = false;
    QString title;
    QStringList columns;
    QList<QStringList> rows;
    QStringList column(int c) const;
};

class FilterScreen : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Picks the chart kind and, for recipes and products, the cost measure, as the user does.
    void chooseKind(int kind, int measure = 0);
    // Writes a field as code would (its change handler runs) and leaves it (its exit handler runs).
    void type(QWidget* field, const QString& text);
    void typeAndLeave(QWidget* field, const QString& text);
    // Presses the lookup button and answers its real list: picks the row (of the list as offered after
    // the filter) or, with row -1, cancels.
    Offered press(evolcusto::host::TBtnPesquisa* button, int row = -1, const QString& filter = {});
    // How many calls of the method the server has answered so far; with `expected`, first waits (a few
    // seconds at most) until the server's call log holds that many.
    int serverCalls(const char* method, int expected = -1) const;
    // The control holding the screen's focus.
    QString focusName() const;

    Backend* backend = nullptr;
    Cli_vtr51400::TfrmEvolucaoCusto* form = nullptr;
    qtsupport::RecordingMessageSink messages;
    // A chart request whose checks pass opens the modal chart screen: closed as soon as it is shown, so
    // that the click returns to the test.
    QTimer chartCloser;
};

} // namespace filtertest

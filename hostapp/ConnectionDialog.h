#pragma once
// The connection dialog: the cost server's address (and its CA file for https), the shared database, the
// operator and the password. It opens on the first run (nothing given, nothing remembered) and again, with
// the fields kept and the reason shown, whenever the session cannot be opened: the server unreachable or
// refusing, the database missing or unreadable, the password refused. "Testar conexão" tries the database
// and the login without opening the session and says in words what failed. The password edit echoes
// nothing readable; its text is handed to the caller and not kept.

#include "hostapp/HostOptions.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace evolcusto::hostapp {

class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionDialog(const ConnectionFields& start, QWidget* parent = nullptr);

    ConnectionFields fields() const;
    QString password() const;
    void setPassword(const QString& password);

    // Shows why the last try failed (empty: hides it), keeps the fields and puts the focus on the field
    // most likely at fault: the password after a refused login, else the first empty field.
    void showReason(const QString& message, bool passwordRefused = false);
    // The reason shown, empty when none.
    QString reason() const;

    // "Testar conexão": tries the fields' database and login and shows what each gave.
    void testConnection();
    // What the last test said, empty before one.
    QString testReport() const;

private:
    void updateButtons();
    void chooseDatabaseFile();
    void focusFirstEmpty();

    QLineEdit* m_server;
    QLineEdit* m_serverCa;
    QLineEdit* m_database;
    QLineEdit* m_operator;
    QLineEdit* m_password;
    QLabel* m_reason;
    QLabel* m_report;
    QPushButton* m_ok;
    QPushButton* m_test;
};

// What "Testar conexão" found: every part tried, one line each.
struct ConnectionTest {
    bool ok = false;
    QString report;
};
// Tries the database (opened apart from the host's and closed again) and the login on the server, without
// opening the session or filling the login values. A server that does not answer within timeoutMs counts
// as "sem resposta".
ConnectionTest testConnection(const ConnectionFields& fields, const QString& password, int timeoutMs = 10000);

// Opens the session from the dialog: it shows `start` and `reason`, and comes back with the fields kept and
// the new reason until the database opens and the server accepts the login, or the operator cancels
// (nullopt). On success the shared database is open and the login values are filled.
std::optional<HostOptions> connectWithDialog(const ConnectionFields& start, const QString& reason,
                                             const QString& password = {}, QWidget* parent = nullptr);

} // namespace evolcusto::hostapp

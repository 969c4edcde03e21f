/*
 * Asks for the server, the shared database and the operator's access, and keeps asking until a
 * session opens or the user cancels. connectWithDialog drives the loop: it runs the dialog, turns
 * its fields into options, opens the database and logs in, and brings any failure back as the
 * reason shown in the next round. The test button takes a separate path, in which the free
 * testConnection tries database and server independently and returns a report without closing the
 * dialog.
 */
#include "hostapp/ConnectionDialog.h"
#include "hostapp/Session.h"

#include "host/data/DtmDBGeral.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace evolcusto::hostapp {

namespace {

QLineEdit* edit(QWidget* parent, const char* name, const QString& text, const QString& placeholder) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(placeholder);
    e->setMinimumWidth(320);
    return e;
}

// The label starts hidden, and hidden means "nothing to say": reason() and testReport() return an
// empty string in that state.
QLabel* wrappedLabel(QWidget* parent, const char* name, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->hide();
    return label;
}

// Shows the wait pointer while a test or a login runs in the dialog's local wait loop.
class BusyPointer {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // does it also when an exception leaves the block, and copying is deleted because a copy would
    // restore twice.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

ConnectionDialog::ConnectionDialog(const ConnectionFields& start, QWidget* parent)
    : QDialog(parent),
      m_server(edit(this, "edtServidor", start.server, QStringLiteral("127.0.0.1:51400 ou https://host:porta"))),
      m_serverCa(edit(this, "edtCertificado", start.serverCa, QStringLiteral("só para https, se a CA não é do sistema"))),
      m_database(edit(this, "edtBanco", start.database,
                      QStringLiteral("arquivo SQLite ou host=... dbname=... user=..."))),
      m_operator(edit(this, "edtOperador", start.operatorName, QString())), m_password(edit(this, "edtSenha", {}, {})),
      m_reason(wrappedLabel(this, "lblMensagem", Qt::darkRed)),
      m_report(wrappedLabel(this, "lblTeste", QColor(0, 0, 128))) {
    setObjectName(QStringLiteral("dlgConexao"));
    setWindowTitle(QStringLiteral("Conexão com o Controle de Custos"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("btnProcurarBanco"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Procurar o arquivo do banco de dados"));
    connect(browse, &QToolButton::clicked, this, &ConnectionDialog::chooseDatabaseFile);
    auto* databaseRow = new QHBoxLayout;
    databaseRow->addWidget(m_database, 1);
    databaseRow->addWidget(browse);

    auto* intro = new QLabel(QStringLiteral("Informe onde estão o servidor de custos e o banco de dados "
                                            "compartilhado, e o seu acesso."),
                             this);
    intro->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Servidor de custos:"), m_server);
    form->addRow(QStringLiteral("Certificado da CA:"), m_serverCa);
    form->addRow(QStringLiteral("Banco de dados:"), databaseRow);
    form->addRow(QStringLiteral("Operador:"), m_operator);
    form->addRow(QStringLiteral("Senha:"), m_password);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Entrar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    m_test = buttons->addButton(QStringLiteral("Testar conexão"), QDialogButtonBox::ActionRole);
    m_test->setObjectName(QStringLiteral("btnTestar"));
    // A push button in a dialog is auto-default: with the focus on it, Enter would run the test
    // instead of pressing "Entrar".
    m_test->setAutoDefault(false);
    connect(m_test, &QPushButton::clicked, this, &ConnectionDialog::testConnection);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The fields got their starting text before these connections exist, so no signal reports it;
    // the updateButtons() call at the end of the constructor sets the buttons' first state.
    for (QLineEdit* e : {m_server, m_serverCa, m_database, m_operator, m_password})
        connect(e, &QLineEdit::textChanged, this, &ConnectionDialog::updateButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_reason);
    layout->addWidget(m_report);
    layout->addWidget(buttons);
    focusFirstEmpty();
    updateButtons();
}

ConnectionFields ConnectionDialog::fields() const {
    return {m_server->text().trimmed(), m_serverCa->text().trimmed(), m_database->text().trimmed(),
            m_operator->text().trimmed()};
}

// Returned as typed, unlike the trimmed fields(), since spaces can be part of a password.
QString ConnectionDialog::password() const {
    return m_password->text();
}

void ConnectionDialog::setPassword(const QString& password) {
    m_password->setText(password);
}

// An empty message hides the label. Any earlier test report is hidden as well, so only one of the
// two texts shows. Clearing a refused password also fires textChanged, which disables "Entrar"
// until a new one is typed; after other failures the password stays in its field.
void ConnectionDialog::showReason(const QString& message, bool passwordRefused) {
    m_reason->setText(message);
    m_reason->setVisible(!message.isEmpty());
    m_report->hide();
    if (passwordRefused) {
        m_password->clear();
        m_password->setFocus();
    } else {
        focusFirstEmpty();
    }
}

QString ConnectionDialog::reason() const {
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
    // the dialog is not yet on screen.
    return m_reason->isHidden() ? QString() : m_reason->text();
}

void ConnectionDialog::testConnection() {
    ConnectionTest result;
    {
        // The inner block ends the wait pointer before the result is shown. The button is disabled
        // meanwhile, because events handled during the wait could otherwise start a second test.
        const BusyPointer busy;
        m_test->setEnabled(false);
        // The qualified name is needed: inside the class, plain testConnection finds this member,
        // which takes no arguments.
        result = evolcusto::hostapp::testConnection(fields(), password());
        m_test->setEnabled(true);
    }
    QPalette palette = m_report->palette();
    palette.setColor(QPalette::WindowText, result.ok ? QColor(0, 100, 0) : QColor(Qt::darkRed));
    m_report->setPalette(palette);
    m_report->setText(result.report);
    m_report->show();
    m_reason->hide(); // the test's lines say where things stand now
    updateButtons();
}

QString ConnectionDialog::testReport() const {
    return m_report->isHidden() ? QString() : m_report->text();
}

// Entering needs all but the certificate, while a test needs just one of the two places. With only
// the database filled in, "Testar conexão" is enabled and "Entrar" is not.
void ConnectionDialog::updateButtons() {
    const ConnectionFields f = fields();
    m_ok->setEnabled(!f.server.isEmpty() && !f.database.isEmpty() && !f.operatorName.isEmpty() &&
                     !m_password->text().isEmpty());
    m_test->setEnabled(!f.server.isEmpty() || !f.database.isEmpty());
}

void ConnectionDialog::chooseDatabaseFile() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Banco de dados compartilhado"), m_database->text(),
        QStringLiteral("Banco SQLite (*.db *.sqlite *.sqlite3);;Todos os arquivos (*)"));
    // Cancelling the file dialog returns an empty name, which must not wipe the text already
    // entered.
    if (!file.isEmpty())
        m_database->setText(file);
}

// The certificate is left out because it is optional. With nothing empty, the focus goes to the
// server.
void ConnectionDialog::focusFirstEmpty() {
    for (QLineEdit* e : {m_server, m_database, m_operator, m_password})
        if (e->text().trimmed().isEmpty()) {
            e->setFocus();
            return;
        }
    m_server->setFocus();
}

// Each half adds its line to the report, and ok can only go from true to false, so one failing or
// skipped half fails the whole test. With a readable database and no password, the report has the
// database's ok line and a request for the password, and ok is false.
ConnectionTest testConnection(const ConnectionFields& fields, const QString& password, int timeoutMs) {
    ConnectionTest result;
    QStringList lines;
    bool ok = true;

    const ParsedOptions parsed = optionsFromFields(fields);
    // The database is tried even when the server's fields are not complete yet, and the other way round.
    if (!fields.database.trimmed().isEmpty()) {
        // The test opens the database through a local object, closed again after success and after
        // a SessionError alike.
        evolcusto::host::TDtmDBGeral probe;
        try {
            openDatabaseChecked(probe, fields.database.trimmed());
            lines << QStringLiteral("Banco de dados: ok, as tabelas compartilhadas podem ser lidas.");
        } catch (const SessionError& e) {
            lines << QStringLiteral("Banco de dados: %1").arg(e.message());
            ok = false;
        }
        probe.Close();
    } else {
        lines << QStringLiteral("Banco de dados: não informado.");
        ok = false;
    }

    // Incomplete options rule out a login. The parse error gets the server's prefix when a server
    // was entered or the text mentions it; otherwise it stands alone, as it may concern another
    // field.
    if (!parsed.options) {
        if (!fields.server.trimmed().isEmpty() || parsed.error.contains(QLatin1String("servidor")))
            lines << QStringLiteral("Servidor de custos: %1").arg(parsed.error);
        else
            lines << parsed.error;
        ok = false;
    } else if (password.isEmpty()) {
        lines << QStringLiteral("Servidor de custos: informe a senha para testar o acesso.");
        ok = false;
    } else {
        try {
            const evolcusto::server::LoginResult login =
                logInOnServer(*parsed.options, parsed.options->operatorName, password, timeoutMs);
            lines << QStringLiteral("Servidor de custos: ok, operador %1 da filial %2 %3.")
                         .arg(login.Operador, login.FiliProc, login.NomeFiliProc);
        } catch (const SessionError& e) {
            lines << QStringLiteral("Servidor de custos: %1").arg(e.message());
            ok = false;
        }
    }
    result.ok = ok;
    result.report = lines.join(QLatin1Char('\n'));
    return result;
}

// Returns the options only once the database is open and the login accepted, and nullopt when the
// user cancels. One dialog object serves all rounds, so what was typed is still there after a
// failure.
std::optional<HostOptions> connectWithDialog(const ConnectionFields& start, const QString& reason,
                                             const QString& password, QWidget* parent) {
    ConnectionDialog dialog(start, parent);
    dialog.setPassword(password);
    dialog.showReason(reason);
    while (dialog.exec() == QDialog::Accepted) {
        const ParsedOptions parsed = optionsFromFields(dialog.fields());
        if (!parsed.options) {
            dialog.showReason(parsed.error);
            continue;
        }
        QString typed = dialog.password();
        try {
            // Declared inside the try block, so the normal pointer is back before a handler runs
            // and the dialog opens again.
            const BusyPointer busy;
            // The database comes first: if it fails, no login is attempted. After a failed login,
            // the next round goes through both calls again.
            openSharedDatabase(parsed.options->database);
            logIn(*parsed.options, parsed.options->operatorName, typed);
            typed.clear();
            return parsed.options;
        } catch (const LoginRefused& e) {
            // The server's text asks the operator to check and enter again: the dialog does exactly that.
            typed.clear();
            dialog.showReason(e.message(), true);
        } catch (const SessionError& e) {
            typed.clear();
            // The password was not what failed here, so it stays in the field and the user can
            // correct the rest and retry.
            dialog.showReason(e.message());
        }
    }
    return std::nullopt;
}

} // namespace evolcusto::hostapp

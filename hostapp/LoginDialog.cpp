/*
 * Builds the login form and runs the ask-and-try loop around it. logInWithDialog keeps one dialog
 * object for all tries, so the operator typed last is still there when the form reopens. An
 * accepted form goes to logIn; a LoginRefused comes back through showRefusal and the loop asks
 * again, while other exceptions leave the function. updateOk runs on every edit and keeps the
 * accept button disabled until both fields are filled.
 */
#include "hostapp/LoginDialog.h"
#include "hostapp/Session.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace evolcusto::hostapp {

LoginDialog::LoginDialog(const QString& server, const QString& operatorName, QWidget* parent)
    : QDialog(parent), m_operator(new QLineEdit(operatorName, this)), m_password(new QLineEdit(this)),
      m_message(new QLabel(this)) {
    setObjectName(QStringLiteral("dlgAcesso"));
    setWindowTitle(QStringLiteral("Acesso ao Controle de Custos"));
    m_operator->setObjectName(QStringLiteral("edtOperador"));
    m_password->setObjectName(QStringLiteral("edtSenha"));
    m_password->setEchoMode(QLineEdit::Password);
    m_message->setObjectName(QStringLiteral("lblMensagem"));
    m_message->setWordWrap(true);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    m_message->setPalette(palette);
    m_message->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Servidor:"), new QLabel(server, this));
    form->addRow(QStringLiteral("Operador:"), m_operator);
    form->addRow(QStringLiteral("Senha:"), m_password);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("Entrar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_operator, &QLineEdit::textChanged, this, &LoginDialog::updateOk);
    connect(m_password, &QLineEdit::textChanged, this, &LoginDialog::updateOk);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    (operatorName.isEmpty() ? m_operator : m_password)->setFocus();
    // The initial operator text was set before the signals were connected, so the button state
    // must be computed once here.
    updateOk();
}

QString LoginDialog::operatorName() const {
    // A name of blanks only becomes empty and keeps the button disabled. The password is returned
    // untrimmed, since a space may belong to it.
    return m_operator->text().trimmed();
}
QString LoginDialog::password() const {
    return m_password->text();
}

void LoginDialog::showRefusal(const QString& message) {
    m_message->setText(message);
    m_message->show();
    // Clearing emits textChanged, so updateOk disables the button until a new password is typed.
    m_password->clear();
    m_password->setFocus();
}

QString LoginDialog::refusal() const {
    // isHidden reports the label's own flag, not whether it is on screen, so the text is still
    // returned while the dialog itself is closed.
    return m_message->isHidden() ? QString() : m_message->text();
}

void LoginDialog::updateOk() {
    m_ok->setEnabled(!operatorName().isEmpty() && !m_password->text().isEmpty());
}

bool logInWithDialog(const HostOptions& options, const QString& operatorName, QWidget* parent) {
    LoginDialog dialog(QStringLiteral("%1:%2").arg(options.serverHost).arg(options.serverPort), operatorName,
                       parent);
    while (dialog.exec() == QDialog::Accepted) {
        QString password = dialog.password();
        try {
            // logIn reports failure only by throwing, so the lines after it run on success alone.
            logIn(options, dialog.operatorName(), password);
            password.clear();
            return true;
        } catch (const LoginRefused& e) {
            // The server's text asks the operator to check and enter again: the dialog does exactly that.
            password.clear();
            dialog.showRefusal(e.message());
        }
    }
    return false;
}

} // namespace evolcusto::hostapp

#pragma once
// Asks for the operator and the password. The password edit echoes nothing readable; the text is handed to
// the caller and not kept. logInWithDialog asks until the cost server accepts the operator and password.

#include "hostapp/HostOptions.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace evolcusto::hostapp {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(const QString& server, const QString& operatorName, QWidget* parent = nullptr);

    QString operatorName() const;
    QString password() const;

    // Shows why the last try was refused, empties the password and puts the focus on it.
    void showRefusal(const QString& message);
    // The refusal shown, empty when none.
    QString refusal() const;

private:
    void updateOk();
    QLineEdit* m_operator;
    QLineEdit* m_password;
    QLabel* m_message;
    QPushButton* m_ok;
};

// Logs in on the options' cost server with what the operator types in the dialog, starting from
// operatorName. A refusal of the operator or the password opens the dialog again with the server's
// message, the operator kept and the password emptied. Returns false when the operator cancels; any other
// failure (the server unreachable, a bad certificate) leaves as SessionError.
bool logInWithDialog(const HostOptions& options, const QString& operatorName, QWidget* parent = nullptr);

} // namespace evolcusto::hostapp

#pragma once
// Asks for the operator and the password. The password edit echoes nothing readable; the text is handed to
// the caller and not kept.

#include <QDialog>

class QLineEdit;

namespace evolcusto::hostapp {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(const QString& server, const QString& operatorName, QWidget* parent = nullptr);

    QString operatorName() const;
    QString password() const;

private:
    void updateOk();
    QLineEdit* m_operator;
    QLineEdit* m_password;
    class QPushButton* m_ok;
};

} // namespace evolcusto::hostapp

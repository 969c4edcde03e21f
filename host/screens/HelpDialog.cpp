/*
 * Shows one help page at a time in a modeless dialog, from HTML compiled into the program.
 * showHelpContext is the way in: it reuses the open dialog for the same context and replaces it
 * for another. g_help follows the dialog without owning it, so it turns null once the closed
 * dialog is deleted.
 */
#include "host/screens/HelpDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// Stands outside the namespaces because Q_INIT_RESOURCE declares a function, which inside a
// namespace would be taken as a member of it and not link.
static void initHelpResources() {
    Q_INIT_RESOURCE(help);
}

namespace evolcusto::host {

namespace {

QPointer<HelpDialog> g_help;

// Context 10051400 reads :/host/help/10051400.html; when that page cannot be opened, the notice
// below takes its place.
QString pageOf(int context) {
    QFile file(QStringLiteral(":/host/help/%1.html").arg(context));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    return QStringLiteral("<html><body><h3>Ajuda</h3><p>Não há ajuda para o contexto %1. Avise o suporte."
                          "</p></body></html>")
        .arg(context);
}

} // namespace

HelpDialog::HelpDialog(int context, QWidget* parent) : QDialog(parent), m_context(context) {
    initHelpResources();
    setObjectName(QStringLiteral("dlgAjuda"));
    setWindowTitle(QStringLiteral("Ajuda"));
    auto* layout = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txbAjuda"));
    m_browser->setHtml(pageOf(context));
    layout->addWidget(m_browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The standard button's text is Qt's English unless a translation is loaded.
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("btnFechar"));
    close->setText(QStringLiteral("Fechar"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(520, 420);
}

QString HelpDialog::pageText() const {
    return m_browser->toPlainText();
}

HelpDialog* showHelpContext(int context, QWidget* parent) {
    if (g_help && g_help->context() != context) {
        g_help->close();
        // WA_DeleteOnClose deletes only once control is back in the event loop, so the pointer is
        // cleared here; otherwise the next check would find the closing dialog and show it again.
        g_help = nullptr;
    }
    if (!g_help) {
        g_help = new HelpDialog(context, parent ? parent->window() : nullptr);
        g_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
    return g_help;
}

HelpDialog* currentHelpDialog() {
    return g_help;
}

} // namespace evolcusto::host

/*
 * Gives a screen its closing, activation, window state and help. The window operations go through
 * frame(), which is the outer window given to setFrame or else the form itself, so the same code
 * serves framed and free screens. A close arrives at closeEvent, which runs FormClose through
 * guard and then lets the resulting Action decide what happens to the frame.
 */
#include "host/screens/TForm.h"
#include "host/screens/HelpDialog.h"
#include "host/services/Guard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QShortcut>

namespace evolcusto::host {

TForm::TForm(QWidget* parent) : QWidget(parent) {
    // F1 anywhere on the screen opens its help page, whichever control has the focus.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Limits F1 to the screen that holds the focus, so that several open screens do not compete
    // for the key.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { guard(this, [this] { showHelp(); }); });
}

TForm::~TForm() = default;

void TForm::FormCreate(QObject*) {}

void TForm::FormClose(QObject*, TCloseAction& Action) {
    Action = caHide;
}

void TForm::FormActivate(QObject*) {}

QWidget* TForm::frame() const {
    return m_frame ? m_frame : const_cast<TForm*>(this);
}

void TForm::setFrame(QWidget* outer) {
    m_frame = outer;
}

void TForm::Show() {
    QWidget* outer = frame();
    outer->show();
    outer->raise();
    outer->activateWindow();
}

bool TForm::Close() {
    return frame()->close();
}

TWindowState TForm::WindowState() const {
    const Qt::WindowStates states = frame()->windowState();
    if (states & Qt::WindowMaximized)
        return wsMaximized;
    if (states & Qt::WindowMinimized)
        return wsMinimized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
    QWidget* outer = frame();
    switch (state) {
    case wsMaximized:
        // The minimized flag must go, or the window would stay minimized. Minimizing, by contrast,
        // leaves the maximized flag set, so that the window can come back maximized.
        outer->setWindowState((outer->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case wsMinimized:
        outer->setWindowState(outer->windowState() | Qt::WindowMinimized);
        break;
    case wsNormal:
        outer->setWindowState(outer->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        break;
    }
}

void TForm::showHelp() {
    showHelpContext(m_helpContext, this);
}

// Deletion is deferred because closeEvent is still running on this object and writes m_closing
// after this returns. Deleting a frame also deletes the form, which is its child.
void TForm::dispose() {
    QWidget* outer = frame();
    outer->hide();
    outer->deleteLater();
}

void TForm::closeEvent(QCloseEvent* event) {
    // The frame's close reaches the form too; the close handler runs once per close.
    if (m_closing) {
        event->accept();
        return;
    }
    // caHide stands when FormClose leaves Action alone. When guard reports failure the close is
    // refused, as with caNone, and the screen stays open.
    TCloseAction action = caHide;
    const bool handled = guard(this, [&] { FormClose(this, action); });
    if (!handled || action == caNone) {
        event->ignore();
        return;
    }
    m_closing = true;
    event->accept();
    if (action == caFree)
        dispose();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        frame()->hide();
    m_closing = false;
}

bool TForm::event(QEvent* event) {
    // A framed screen is left out here: TfrmDadosGraf::Show runs its FormActivate from the MDI
    // area's subWindowActivated signal, and doing both would run the handler twice.
    if (event->type() == QEvent::WindowActivate && !m_frame)
        guard(this, [this] { FormActivate(this); });
    return QWidget::event(event);
}

} // namespace evolcusto::host

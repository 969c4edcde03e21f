#include "host/screens/TForm.h"
#include "host/screens/HelpDialog.h"
#include "host/services/Guard.h"
#include "host/services/TApplication.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QShortcut>

namespace evolcusto::host {

TForm::TForm(QWidget* parent) : QWidget(parent) {
    // F1 anywhere on the screen opens its help page, whichever control has the focus.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { guard(this, [this] { ShowHelp(); }); });
}

TForm::~TForm() = default;

void TForm::FormCreate(QObject*) {}

void TForm::FormClose(QObject*, TCloseAction& Action) {
    Action = caHide;
}

void TForm::FormActivate(QObject*) {}

QWidget* TForm::Frame() const {
    return m_frame ? m_frame : const_cast<TForm*>(this);
}

void TForm::setFrame(QWidget* frame) {
    m_frame = frame;
}

void TForm::Show() {
    QWidget* frame = Frame();
    frame->show();
    frame->raise();
    frame->activateWindow();
}

bool TForm::Close() {
    return Frame()->close();
}

TWindowState TForm::WindowState() const {
    const Qt::WindowStates states = Frame()->windowState();
    if (states & Qt::WindowMaximized)
        return wsMaximized;
    if (states & Qt::WindowMinimized)
        return wsMinimized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
    QWidget* frame = Frame();
    switch (state) {
    case wsMaximized:
        frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case wsMinimized:
        frame->setWindowState(frame->windowState() | Qt::WindowMinimized);
        break;
    case wsNormal:
        frame->setWindowState(frame->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        break;
    }
}

void TForm::ShowHelp() {
    ShowHelpContext(m_helpContext, this);
}

void TForm::dispose() {
    QWidget* frame = Frame();
    frame->hide();
    frame->deleteLater();
}

void TForm::closeEvent(QCloseEvent* event) {
    // The frame's close reaches the form too; the close handler runs once per close.
    if (m_closing) {
        event->accept();
        return;
    }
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
        Frame()->hide();
    m_closing = false;
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !m_frame)
        guard(this, [this] { FormActivate(this); });
    return QWidget::event(event);
}

} // namespace evolcusto::host

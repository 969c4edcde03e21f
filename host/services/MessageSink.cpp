/*
 * Routes messages to one sink: the one installed by setMessageSink, or else a built-in one that
 * opens a message box. MensErro shows first and throws after, so when guard catches the EAbort the
 * text has already gone to the sink.
 */
#include "host/services/MessageSink.h"
#include "host/services/Exceptions.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

namespace evolcusto::host {

namespace {

// Shows a real message box over the active window; without a GUI, writes to standard error.
class BoxSink : public MessageSink {
public:
    void showMessage(MessageKind kind, const QString& text, QWidget* parent) override {
        // The cast fails both without an application object and with a plain QCoreApplication,
        // where a message box cannot open.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            return;
        }
        // The box belongs to the whole window around parent; without a parent, to the active
        // window, which may be null.
        QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
        switch (kind) {
        case MessageKind::Error:
            QMessageBox::critical(owner, QStringLiteral("Erro"), text);
            break;
        case MessageKind::Warning:
            QMessageBox::warning(owner, QStringLiteral("Atenção"), text);
            break;
        case MessageKind::Information:
            QMessageBox::information(owner, QStringLiteral("Informação"), text);
            break;
        }
    }
};

BoxSink g_boxSink;
MessageSink* g_sink = nullptr;

} // namespace

void setMessageSink(MessageSink* sink) {
    g_sink = sink;
}

MessageSink& messageSink() {
    return g_sink ? *g_sink : g_boxSink;
}

void MensErro(const QString& text, bool abort) {
    messageSink().showMessage(MessageKind::Error, text, nullptr);
    if (abort)
        throw EAbort();
}

} // namespace evolcusto::host

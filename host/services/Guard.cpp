#include "host/services/Guard.h"
#include "host/services/MessageSink.h"

#include <QWidget>

namespace evolcusto::host {

namespace {

QWidget* widgetOf(QObject* context) {
    for (QObject* o = context; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w;
    return nullptr;
}

// Every error this client shows carries its text in what() as UTF-8: the host's Exception and the wire
// client's ServerError alike, so the boundary needs to know neither.
QString textOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

void show(QObject* context, const QString& text) noexcept {
    try {
        messageSink().showMessage(MessageKind::Error, text, widgetOf(context));
    } catch (...) {
        // The sink itself failed: there is nowhere left to show it, and Qt's loop must not see it.
    }
}

} // namespace

void reportHandlerError(QObject* context, const std::exception& error) noexcept {
    QString text;
    try {
        text = textOf(error);
    } catch (...) {
        // The text itself could not be read (no memory, a bad encoding): the general text below stands in.
    }
    if (text.isEmpty())
        text = QStringLiteral("Erro inesperado. Tente novamente; se persistir, avise o suporte.");
    show(context, text);
}

void reportUnknownHandlerError(QObject* context) noexcept {
    show(context, QStringLiteral("Erro inesperado. Tente novamente; se persistir, avise o suporte."));
}

} // namespace evolcusto::host

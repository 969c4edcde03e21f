#include "host/services/Guard.h"
#include "host/services/MessageSink.h"
#include "server/ServerError.h"

#include <QWidget>

namespace evolcusto::host {

namespace {

QWidget* widgetOf(QObject* context) {
    for (QObject* o = context; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w;
    return nullptr;
}

QString textOf(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        return e->Message();
    if (const auto* e = dynamic_cast<const evolcusto::server::ServerError*>(&error))
        return e->message();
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

#pragma once
// The one place that shows a message box. Tests and the batch mode replace it (setMessageSink) to record
// the message and go on as if the user had closed the box.

#include <QString>

class QWidget;

namespace evolcusto::host {

enum class MessageKind { Error, Warning, Information };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the text and returns when the user has closed it. parent may be null.
    virtual void showMessage(MessageKind kind, const QString& text, QWidget* parent) = 0;
};

// The sink in use; the default shows a QMessageBox. The sink is not owned; nullptr restores the default.
void setMessageSink(MessageSink* sink);
MessageSink& messageSink();

// Shows the text as an error; with abort true then throws EAbort.
void MensErro(const QString& text, bool abort);

} // namespace evolcusto::host

/*
 * Remembers the sink it replaces and puts it back on destruction, so nested recorders must go in
 * reverse order of creation; messages are kept in the order shown.
 */
#include "RecordingMessageSink.h"

namespace qtsupport {

RecordingMessageSink::RecordingMessageSink() : m_previous(&evolcusto::host::messageSink()) {
    evolcusto::host::setMessageSink(this);
}

RecordingMessageSink::~RecordingMessageSink() {
    evolcusto::host::setMessageSink(m_previous);
}

void RecordingMessageSink::showMessage(evolcusto::host::MessageKind kind, const QString& text, QWidget*) {
    m_messages.push_back({kind, text});
}

QStringList RecordingMessageSink::texts() const {
    QStringList out;
    for (const auto& m : m_messages)
        out.append(m.text);
    return out;
}

} // namespace qtsupport

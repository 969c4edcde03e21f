#pragma once
// A message sink for tests: records every message and returns as if the user had closed the box.
// Installed for its lifetime (the previous sink comes back when it goes).

#include "host/services/MessageSink.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qtsupport {

struct RecordedMessage {
    evolcusto::host::MessageKind kind;
    QString text;
};

class RecordingMessageSink : public evolcusto::host::MessageSink {
public:
    RecordingMessageSink();
    ~RecordingMessageSink() override;

    void showMessage(evolcusto::host::MessageKind kind, const QString& text, QWidget* parent) override;

    const std::vector<RecordedMessage>& messages() const { return m_messages; }
    QStringList texts() const;
    // The last text shown, empty when none.
    QString last() const { return m_messages.empty() ? QString() : m_messages.back().text; }
    int count() const { return static_cast<int>(m_messages.size()); }
    void clear() { m_messages.clear(); }

private:
    std::vector<RecordedMessage> m_messages;
    evolcusto::host::MessageSink* m_previous;
};

} // namespace qtsupport

#pragma once
// The batch mode's steps, one table entry each: the step's name and what it does against the real screens
// (one row in stepTable() and one function per step). A step that cannot run throws BatchError; a message
// a handler shows is recorded, not a failure.

#include "hostapp/BatchScript.h"
#include "hostapp/ModuleLoader.h"

#include "host/services/MessageSink.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <vector>

namespace evolcusto::hostapp {

// Records every message instead of showing a box, and returns as if the user had closed it.
class RecordingSink : public evolcusto::host::MessageSink {
public:
    void showMessage(evolcusto::host::MessageKind kind, const QString& text, QWidget* parent) override;
    // The messages since the last call, in the order shown.
    QJsonArray takeMessages();

private:
    QJsonArray m_messages;
};

struct BatchContext {
    ModuleLoader& module;
    RecordingSink& sink;
    QTextStream& out;
    // The last list a lookup step offered (or its empty-list message); empty before the first lookup.
    QJsonObject lastLookup;
};

using StepFunction = void (*)(BatchContext& context, const BatchStep& step);

struct StepKind {
    const char* name;
    StepFunction run;
};

const std::vector<StepKind>& stepTable();
QStringList stepNames();
// Runs one step by its table entry.
void runStep(BatchContext& context, const BatchStep& step);

// The dump line: every screen with its window state, focused control and named controls, the messages
// since the last dump, the screen-wide cursor, the last lookup list offered, and every lookup query and
// client dataset of the screens (open, record count, current row).
QJsonObject dumpState(BatchContext& context);

} // namespace evolcusto::hostapp

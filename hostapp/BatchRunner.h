#pragma once
// Runs a parsed batch script inside the application's event loop, one step per turn of the loop, so that
// what a step posts (a deferred close, a repaint) has happened before the next one. A step that opens a
// modal screen finds the following steps running inside that screen's loop; a step that waits in a local
// loop of its own (a server call) is waited for. The first step that cannot run ends the application with
// exit code 3 and its reason on stderr; a script run to its end exits with 0.

#include "hostapp/BatchScript.h"
#include "hostapp/BatchSteps.h"

#include <QObject>
#include <QTextStream>

class QWidget;

namespace evolcusto::hostapp {

inline constexpr int kExitStepFailed = 3;

class BatchRunner : public QObject {
    Q_OBJECT
public:
    BatchRunner(std::vector<BatchStep> steps, ModuleLoader& module, QObject* parent = nullptr);
    ~BatchRunner() override;

    // Installs the recording message sink and schedules the first step.
    void start();

private:
    void runNext();
    void fail(const QString& reason);

    std::vector<BatchStep> m_steps;
    std::size_t m_next = 0;
    // Per running step (nested while a modal screen is open): the modal widget active when it began.
    std::vector<QWidget*> m_modalAtStart;
    bool m_failed = false;
    QTextStream m_out;
    RecordingSink m_sink;
    BatchContext m_context;
};

} // namespace evolcusto::hostapp

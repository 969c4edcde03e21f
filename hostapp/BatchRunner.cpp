#include "hostapp/BatchRunner.h"

#include "host/services/Exceptions.h"
#include "host/services/MessageSink.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace evolcusto::hostapp {

namespace {
// How often a waiting step is looked at again; only a scheduling interval, nothing waits on it.
constexpr int kPollMs = 10;
} // namespace

BatchRunner::BatchRunner(std::vector<BatchStep> steps, ModuleLoader& module, QObject* parent)
    : QObject(parent), m_steps(std::move(steps)), m_out(stdout), m_context{module, m_sink, m_out, {}} {}

BatchRunner::~BatchRunner() {
    evolcusto::host::setMessageSink(nullptr);
}

void BatchRunner::start() {
    evolcusto::host::setMessageSink(&m_sink);
    QTimer::singleShot(0, this, &BatchRunner::runNext);
}

void BatchRunner::runNext() {
    if (m_failed)
        return;
    if (!m_modalAtStart.empty() && QApplication::activeModalWidget() == m_modalAtStart.back()) {
        // The running step waits in a local loop of its own (a server call): the next step waits for it.
        QTimer::singleShot(kPollMs, this, &BatchRunner::runNext);
        return;
    }
    // Screens closed by the previous step are really gone before this one looks for controls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_next >= m_steps.size()) {
        QCoreApplication::exit(0);
        return;
    }
    const BatchStep& step = m_steps[m_next++];
    // Scheduled first: if this step opens a modal screen, the next one runs inside the screen's loop.
    m_modalAtStart.push_back(QApplication::activeModalWidget());
    QTimer::singleShot(0, this, &BatchRunner::runNext);
    try {
        runStep(m_context, step);
    } catch (const BatchError& e) {
        fail(e.message()); // names the step itself
    } catch (const evolcusto::host::EAbort&) {
        // The message was shown (recorded); the step ended as a user's action would.
    } catch (const evolcusto::host::Exception& e) {
        m_sink.showMessage(evolcusto::host::MessageKind::Error, e.Message(), nullptr);
    } catch (const std::exception& e) {
        fail(QStringLiteral("passo %1 (%2): %3")
                 .arg(step.number)
                 .arg(step.name, QString::fromLocal8Bit(e.what())));
    }
    m_modalAtStart.pop_back();
}

void BatchRunner::fail(const QString& reason) {
    m_failed = true;
    std::fprintf(stderr, "evolcusto-host: o roteiro parou: %s\n", qPrintable(reason));
    std::fflush(stderr);
    QCoreApplication::exit(kExitStepFailed);
}

} // namespace evolcusto::hostapp

#pragma once
// What a job lets escape is written to the call log, like every other server message, instead of taking
// its thread down; shared by the worker pool and the inline calls, so that both fail the same way.

#include <exception>

namespace evolcusto::appserver::logging {
class CallLog;
}

namespace evolcusto::appserver::workers {

/// One line "tarefa interrompida: WHAT" in `log`. Never throws: a line that cannot be written is lost.
void reportEscapedJobFailure(logging::CallLog& log, const std::exception_ptr& failure) noexcept;

} // namespace evolcusto::appserver::workers

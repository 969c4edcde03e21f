#include "appserver/workers/JobFailure.h"

#include "appserver/logging/CallLog.h"

#include <stdexcept>
#include <string>

namespace evolcusto::appserver::workers {

void reportEscapedJobFailure(logging::CallLog& log, const std::exception_ptr& failure) noexcept {
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            log.note(std::string("tarefa interrompida: ") + e.what());
        } catch (...) {
            log.note("tarefa interrompida por exceção desconhecida");
        }
    } catch (...) {
        // The line itself could not be made (no memory): the thread goes on without it.
    }
}

} // namespace evolcusto::appserver::workers

#include "appserver/main/Answering.h"

#include "appserver/jsonrpc/Wire.h"
#include "appserver/seam/Errors.h"

#include <exception>
#include <string>

namespace evolcusto::appserver::main {

void Answering::run(const std::shared_ptr<Answering>& self, db::Database& db, workers::WorkerPool& pool,
                    const jsonrpc::Dispatcher& dispatcher, logging::CallLog& log) {
    Answering& a = *self;
    net::RpcAnswer answer;
    // The dispatcher answers every failure of a call itself; what still escapes it (e.g. no memory to
    // build the answer) is logged and answered as an internal fault.
    try {
        if (!a.m_answer) {
            a.m_answer =
                dispatcher.begin(a.m_request.body, a.m_request.authorization, a.m_request.clientAddress);
            a.m_request.body = std::string(); // parsed: the text is no longer needed
        }
        while (!dispatcher.step(*a.m_answer, db))
            if (pool.hasWaiting()) {
                pool.post([self, &pool, &dispatcher, &log](db::Database& next) {
                    run(self, next, pool, dispatcher, log);
                });
                return;
            }
        answer = jsonrpc::Dispatcher::answer(*a.m_answer);
    } catch (const std::exception& e) {
        log.note(std::string("falha ao responder: ") + e.what());
        answer = jsonrpc::errorBody(seam::errc::internal, jsonrpc::Dispatcher::kGenericInternal);
    }
    a.m_reply(std::move(answer));
}

} // namespace evolcusto::appserver::main

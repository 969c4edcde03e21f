#pragma once
// Answers one request on the thread of a call slot (a worker, or a network thread running it inline),
// taking turns: the calls of a batch run one at a time, and while other requests wait for a worker the
// rest of the batch goes back to the worker pool's queue, behind them, after each call. So a connection
// sending long batches holds a worker for one call at a time, not for its whole batch, and the calls of
// other connections are answered in between.

#include "appserver/jsonrpc/Dispatcher.h"
#include "appserver/logging/CallLog.h"
#include "appserver/net/HttpServer.h"
#include "appserver/workers/WorkerPool.h"

#include <memory>

namespace evolcusto::appserver::main {

class Answering {
public:
    Answering(net::RpcRequest request, net::ReplyFn reply)
        : m_request(std::move(request)), m_reply(std::move(reply)) {}

    /// Runs calls of the request with `db` until it is answered, or until other requests wait for a
    /// worker, when its rest is posted to `pool` (where it runs again, on whichever worker takes it).
    static void run(const std::shared_ptr<Answering>& self, db::Database& db, workers::WorkerPool& pool,
                    const jsonrpc::Dispatcher& dispatcher, logging::CallLog& log);

    /// Parses the request (once: a parsed one is kept) and answers whether it is one quick read (Dispatcher::onlyQuickRead),
    /// which the network thread that read it may run itself. False when it could not be parsed here: run()
    /// then tries again and answers the failure.
    bool quickRead(const jsonrpc::Dispatcher& dispatcher);

private:
    void begin(const jsonrpc::Dispatcher& dispatcher);

    net::RpcRequest m_request;
    net::ReplyFn m_reply;
    std::shared_ptr<jsonrpc::Dispatcher::Request> m_answer; // begun at the first run
};

} // namespace evolcusto::appserver::main

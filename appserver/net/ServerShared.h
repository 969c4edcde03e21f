#pragma once
// State shared by the listener and every connection: the limits, the TLS context (none: plain HTTP), where
// calls go, and the shutdown flag with the list of live connections that stop() walks. Internal to net/.

#include "appserver/net/HttpServer.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace evolcusto::appserver::net {

class Connection;

struct ServerShared {
    // Spelled out: clang 14 (the fuzz and sanitizer build) has no parenthesised aggregate initialisation.
    ServerShared(HttpLimits limits, std::shared_ptr<boost::asio::ssl::context> tls, RequestHandler handler,
                 logging::CallLog& log, HealthHandler health)
        : limits(limits), tls(std::move(tls)), handler(std::move(handler)), log(log),
          health(std::move(health)) {}

    HttpLimits limits;
    std::shared_ptr<boost::asio::ssl::context> tls;
    RequestHandler handler;
    logging::CallLog& log;
    HealthHandler health; // empty: /health is an unknown path

    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> live{0}; // connections open now
    std::mutex sessionsMutex;
    std::vector<std::weak_ptr<Connection>> sessions;

    void track(const std::shared_ptr<Connection>& s);
    /// Asks every live connection to close once it has nothing in flight.
    void closeAll();
};

} // namespace evolcusto::appserver::net

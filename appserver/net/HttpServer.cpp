#include "appserver/net/HttpServer.h"

#include "appserver/logging/CallLog.h"
#include "appserver/net/HttpSession.h"
#include "appserver/net/ServerShared.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>

#include <algorithm>

namespace evolcusto::appserver::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

void ServerShared::track(const std::shared_ptr<Connection>& s) {
    std::lock_guard lock(sessionsMutex);
    std::erase_if(sessions, [](const auto& w) { return w.expired(); });
    sessions.push_back(s);
}

void ServerShared::closeAll() {
    std::vector<std::shared_ptr<Connection>> live;
    {
        std::lock_guard lock(sessionsMutex);
        for (auto& w : sessions)
            if (auto s = w.lock())
                live.push_back(std::move(s));
    }
    for (auto& s : live)
        s->closeIfIdle();
}

class HttpServer::Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(asio::io_context& ioc, const tcp::endpoint& endpoint, std::shared_ptr<ServerShared> shared)
        : m_ioc(ioc), m_acceptor(asio::make_strand(ioc)), m_shared(std::move(shared)) {
        m_acceptor.open(endpoint.protocol());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(endpoint);
        m_acceptor.listen(asio::socket_base::max_listen_connections);
    }

    tcp::endpoint localEndpoint() const { return m_acceptor.local_endpoint(); }

    void run() { do_accept(); }

    void stop() {
        asio::dispatch(m_acceptor.get_executor(), [self = shared_from_this()] {
            beast::error_code ec;
            self->m_acceptor.close(ec);
        });
    }

private:
    void do_accept() {
        // Each connection gets its own strand: its handlers never run concurrently.
        m_acceptor.async_accept(asio::make_strand(m_ioc),
                                beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
    }

    void on_accept(beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !m_acceptor.is_open())
            return;
        if (ec) {
            m_shared->log.note("conexão recusada: " + ec.message());
        } else if (!m_shared->stopping) {
            if (m_shared->tls)
                start<TlsHttpSession>(std::move(socket));
            else
                start<PlainHttpSession>(std::move(socket));
        }
        if (!m_shared->stopping)
            do_accept();
    }

    template <class Session> void start(tcp::socket&& socket) {
        auto session = std::make_shared<Session>(std::move(socket), m_shared);
        m_shared->track(session);
        session->run();
    }

    asio::io_context& m_ioc;
    tcp::acceptor m_acceptor;
    std::shared_ptr<ServerShared> m_shared;
};

HttpServer::HttpServer(asio::io_context& ioc, const tcp::endpoint& endpoint, HttpLimits limits,
                       RequestHandler handler, logging::CallLog& log, std::shared_ptr<asio::ssl::context> tls,
                       HealthHandler health)
    : m_shared(std::make_shared<ServerShared>(ioc, limits, std::move(tls), std::move(handler), log,
                                              std::move(health))),
      m_listener(std::make_shared<Listener>(ioc, endpoint, m_shared)) {}

HttpServer::~HttpServer() = default;

tcp::endpoint HttpServer::localEndpoint() const {
    return m_listener->localEndpoint();
}

void HttpServer::start() {
    m_listener->run();
}

void HttpServer::stop() {
    m_shared->stopping = true;
    m_listener->stop();
    m_shared->closeAll();
}

} // namespace evolcusto::appserver::net

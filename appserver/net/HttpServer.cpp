#include "appserver/net/HttpServer.h"

#include "appserver/logging/CallLog.h"
#include "appserver/net/HttpSession.h"
#include "appserver/net/NetworkThreads.h"
#include "appserver/net/ServerShared.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace evolcusto::appserver::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

void ServerShared::track(const std::shared_ptr<Connection>& s) {
    std::lock_guard lock(sessionsMutex);
    // Entries of finished connections are dropped here, on the next accept, so the list does not
    // grow with every connection ever served.
    std::erase_if(sessions, [](const auto& w) { return w.expired(); });
    sessions.push_back(s);
}

void ServerShared::closeAll() {
    std::vector<std::shared_ptr<Connection>> live;
    {
        // Strong references are collected under the lock and used after it is released:
        // closeIfIdle() may run its work inline, and no session code should run while the mutex is
        // held. A session that has already ended fails to lock and is skipped.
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
    /// Answers where the next accepted connection lives.
    using Place = std::function<ConnectionSeat()>;

    Listener(asio::io_context& ioc, Place place, const tcp::endpoint& endpoint,
             std::shared_ptr<ServerShared> shared)
        : m_place(std::move(place)), m_protocol(endpoint.protocol()), m_acceptor(ioc),
          m_pause(m_acceptor.get_executor()), m_shared(std::move(shared)) {
        m_acceptor.open(endpoint.protocol());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(endpoint);
        m_acceptor.listen(asio::socket_base::max_listen_connections);
    }

    tcp::endpoint localEndpoint() const { return m_acceptor.local_endpoint(); }

    void run() { do_accept(); }

    void stop() {
        // The acceptor and timer are touched on the strand alone here, since stop() may come from
        // another thread. Closing completes a pending accept with operation_aborted.
        asio::dispatch(m_acceptor.get_executor(), [self = shared_from_this()] {
            beast::error_code ec;
            self->m_acceptor.close(ec);
            self->m_pause.cancel();
        });
    }

private:
    // While the connections are at their limit, or the process is out of file descriptors, the listener
    // waits this long before it looks again: the clients wait in the listen queue meanwhile.
    static constexpr std::chrono::milliseconds kFullPause{50};
    static constexpr std::chrono::milliseconds kOutOfDescriptorsPause{500};

    void do_accept() {
        // live rises in the session's constructor and falls in its destructor. With a limit of
        // 512, the connection that makes it 512 is served, and the next pass through here pauses.
        // One accept is outstanding at a time, so the limit is not overshot.
        if (m_shared->live.load() >= m_shared->limits.maxConnections) {
            if (!m_full)
                m_shared->log.note("limite de " + std::to_string(m_shared->limits.maxConnections) +
                                   " conexões atingido: novas conexões aguardam");
            m_full = true;
            return pause(kFullPause);
        }
        m_full = false;
        m_acceptor.async_accept(beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
    }

    void pause(std::chrono::milliseconds howLong) {
        m_pause.expires_after(howLong);
        m_pause.async_wait([self = shared_from_this()](beast::error_code ec) {
            // A timer that had already fired when it was cancelled still reports success, hence
            // the extra checks.
            if (!ec && !self->m_shared->stopping && self->m_acceptor.is_open())
                self->do_accept();
        });
    }

    // Compared by value in the system category: no error_condition (whose virtual comparison the
    // sanitizer build cannot follow across Boost's header-only categories).
    static bool outOfResources(beast::error_code ec) {
        const int v = ec.value();
        return ec.category() == boost::system::system_category() &&
               (v == EMFILE || v == ENFILE || v == ENOBUFS || v == ENOMEM);
    }

    void on_accept(beast::error_code ec, tcp::socket socket) {
        // An accept can complete successfully just before the close; its socket is then dropped,
        // which closes it.
        if (ec == asio::error::operation_aborted || !m_acceptor.is_open())
            return;
        if (ec && outOfResources(ec)) {
            // Accepting again at once would fail again at once: one log line, then a pause.
            if (!m_starved)
                m_shared->log.note("conexão recusada: " + ec.message() + "; nova tentativa em " +
                                   std::to_string(kOutOfDescriptorsPause.count()) + " ms");
            m_starved = true;
            if (!m_shared->stopping)
                pause(kOutOfDescriptorsPause);
            return;
        }
        m_starved = false;
        if (ec) {
            m_shared->log.note("conexão recusada: " + ec.message());
        } else if (!m_shared->stopping) {
            place(std::move(socket));
        }
        if (!m_shared->stopping)
            do_accept();
    }

    // The connection moves to the context it will live on, chosen now that it has arrived. No strand: each
    // context is run by one thread (NetworkThreads; the single-context constructor asks the same of its
    // caller), which alone keeps a connection's handlers from running at the same time, and an answer from
    // a worker is posted to that thread (HttpSession::dispatch).
    void place(tcp::socket&& accepted) {
        ConnectionSeat seat = m_place();
        tcp::socket socket(seat.context);
        beast::error_code ec;
        const auto handle = accepted.release(ec);
        if (!ec) {
            socket.assign(m_protocol, handle, ec);
            if (ec)
                ::close(handle);
        }
        if (ec) {
            m_shared->log.note("conexão recusada: " + ec.message());
            return;
        }
        if (m_shared->tls)
            start<TlsHttpSession>(std::move(socket), std::move(seat.hold));
        else
            start<PlainHttpSession>(std::move(socket), std::move(seat.hold));
    }

    template <class Session> void start(tcp::socket&& socket, std::shared_ptr<void> seat) {
        auto session = std::make_shared<Session>(std::move(socket), m_shared, std::move(seat));
        // Tracked before it runs, so that a shutdown can find it from its first operation on.
        // After this function returns, the handlers queued by run() keep the session alive.
        m_shared->track(session);
        session->run();
    }

    Place m_place;
    tcp m_protocol;
    tcp::acceptor m_acceptor;
    asio::steady_timer m_pause;
    std::shared_ptr<ServerShared> m_shared;
    bool m_full = false;    // at the connection limit (logged once per episode)
    bool m_starved = false; // out of file descriptors (logged once per episode)
};

HttpServer::HttpServer(asio::io_context& ioc, const tcp::endpoint& endpoint, HttpLimits limits,
                       RequestHandler handler, logging::CallLog& log, std::shared_ptr<asio::ssl::context> tls,
                       HealthHandler health)
    : m_shared(
          std::make_shared<ServerShared>(limits, std::move(tls), std::move(handler), log, std::move(health))),
      m_listener(std::make_shared<Listener>(
          ioc,
          [&ioc] {
              // Every connection shares the one context, so there is no place to hold and the seat
              // is null.
              return ConnectionSeat{ioc, nullptr};
          },
          endpoint, m_shared)) {}

HttpServer::HttpServer(NetworkThreads& threads, const tcp::endpoint& endpoint, HttpLimits limits,
                       RequestHandler handler, logging::CallLog& log, std::shared_ptr<asio::ssl::context> tls,
                       HealthHandler health)
    : m_shared(
          std::make_shared<ServerShared>(limits, std::move(tls), std::move(handler), log, std::move(health))),
      m_listener(std::make_shared<Listener>(
          threads.context(0), [&threads] { return threads.seat(); }, endpoint, m_shared)) {}

HttpServer::~HttpServer() = default;

tcp::endpoint HttpServer::localEndpoint() const {
    // When bound to port 0, this gives the port the system picked.
    return m_listener->localEndpoint();
}

void HttpServer::start() {
    // Call once: a second call would start another accept loop sharing the same timer and flags.
    m_listener->run();
}

void HttpServer::stop() {
    // The flag goes up before the sessions are listed. A session tracked too late for closeAll()
    // then sees it in do_read() and closes itself.
    m_shared->stopping = true;
    m_listener->stop();
    m_shared->closeAll();
}

} // namespace evolcusto::appserver::net

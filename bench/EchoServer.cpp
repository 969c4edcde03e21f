/*
 * Accepts loopback connections and answers HTTP requests with either their own body or a generated
 * JSON document of the size named in the target. The accept loop runs on the first I/O context and
 * hands each socket to a context in turn; from there a session alternates one read and one write
 * on that context's single thread, so its state needs no lock. A session lives only as long as a
 * pending handler holds it. Shutting down stops every context before joining the threads.
 */
#include "bench/EchoServer.h"

#include "bench/CpuPinning.h"

#include <boost/asio/executor_work_guard.hpp>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

namespace evolcusto::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The fixed head (101 bytes) and end (3) make 104 the smallest result, whatever is asked. For 300
// bytes, three 59-byte rows fit; dropping the last comma leaves 277, and 20 spaces plus the end
// make 300.
std::string packetLikeBody(std::size_t bytes) {
    std::string body =
        R"({"jsonrpc":"2.0","id":1,"result":{"fields":[{"name":"DTCUSTOAP","type":"datetime","size":0}],"rows":[)";
    const std::string row = R"(["2025-01-01",12.3456789,12.3456789,12.3456789,12.3456789],)";
    const std::string end = "]}}";
    while (body.size() + row.size() + end.size() <= bytes)
        body += row;
    // JSON allows no comma after the last element; with no rows the body ends in a bracket and
    // stays as it is.
    if (body.back() == ',')
        body.pop_back();
    // The rest as whitespace between the rows and the end, which JSON allows: the size is exact.
    if (body.size() + end.size() < bytes)
        body.append(bytes - body.size() - end.size(), ' ');
    body += end;
    return body;
}

namespace {

constexpr std::size_t kBodyLimit = std::size_t{16} * 1024 * 1024;
constexpr std::size_t kReadBuffer = std::size_t{64} * 1024;
constexpr std::chrono::seconds kTimeout{30};

class EchoSession : public std::enable_shared_from_this<EchoSession> {
public:
    explicit EchoSession(tcp::socket&& socket) : m_stream(std::move(socket)) {
        m_buffer.reserve(kReadBuffer);
    }

    void run() {
        // The accept handler runs on the first context's thread, while this socket may belong to
        // another context, so the first read is moved to the socket's own executor.
        asio::dispatch(m_stream.get_executor(),
                       beast::bind_front_handler(&EchoSession::doRead, shared_from_this()));
    }

private:
    void doRead() {
        // A Beast parser serves a single message, so each request gets a new one; the buffer is
        // kept, as it may already hold bytes of the next request.
        m_parser.emplace();
        m_parser->body_limit(kBodyLimit);
        m_stream.expires_after(kTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         beast::bind_front_handler(&EchoSession::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t) {
        if (ec)
            return close();
        auto request = m_parser->release();
        m_response = {};
        m_response.version(request.version());
        m_response.result(http::status::ok);
        m_response.set(http::field::content_type, "application/json");
        m_response.keep_alive(request.keep_alive());
        constexpr std::string_view sized = "/echo/";
        const std::string_view target = request.target();
        if (target.substr(0, sized.size()) == sized) {
            const std::size_t bytes = std::strtoull(std::string(target.substr(sized.size())).c_str(), nullptr, 10);
            if (m_answer.size() != bytes)
                m_answer = packetLikeBody(bytes);
            // Copied, not moved, so that the next request for the same size finds the document
            // ready and costs no rebuilding.
            m_response.body() = m_answer;
        } else {
            m_response.body() = std::move(request.body());
        }
        // Sets Content-Length from the body, so it has to follow the body's assignment. The
        // response is a member because it must outlive the asynchronous write.
        m_response.prepare_payload();
        m_stream.expires_after(kTimeout);
        http::async_write(m_stream, m_response,
                          beast::bind_front_handler(&EchoSession::onWrite, shared_from_this()));
    }

    void onWrite(beast::error_code ec, std::size_t) {
        if (ec || !m_response.keep_alive())
            return close();
        doRead();
    }

    void close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    http::response<http::string_body> m_response;
    std::string m_answer; ///< the last sized answer, kept while the size asked for stays the same
};

} // namespace

// The cost server's network shape (appserver/net/NetworkThreads.h): one I/O context per thread, run by that
// thread alone, the connections dealt among them as they are accepted, the listener on the first; each
// thread pinned to the server's cores when the run names them (CpuPinning.h).
struct EchoServer::Impl {
    // The acceptor is built on the first context, so contexts must stay declared before it. The
    // first accept is queued before any thread starts, which leaves next to the first context's
    // thread afterwards.
    explicit Impl(int threads) : contexts(makeContexts(threads)), acceptor(*contexts.front()) {
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
        doAccept();
        for (auto& ioc : contexts)
            workers.emplace_back([&ioc] {
                const ThreadPin pin(kServerCpus);
                // Without the guard, run() would return at once on a context that has no
                // connection yet, and sockets dealt to it later would never be served.
                const auto work = asio::make_work_guard(*ioc);
                ioc->run();
            });
    }

    ~Impl() {
        for (auto& ioc : contexts)
            ioc->stop();
        for (auto& t : workers)
            t.join();
    }

    void doAccept() {
        // With three contexts, successive connections go to 0, 1, 2 and then 0 again.
        asio::io_context& seat = *contexts[next++ % contexts.size()];
        acceptor.async_accept(seat, [this](beast::error_code ec, tcp::socket socket) {
            if (ec)
                return;
            std::make_shared<EchoSession>(std::move(socket))->run();
            doAccept();
        });
    }

    static std::vector<std::unique_ptr<asio::io_context>> makeContexts(int threads) {
        std::vector<std::unique_ptr<asio::io_context>> out;
        // At least one context is made even for zero or a negative count, because the acceptor
        // needs a first one and the dealing divides by their number.
        for (int i = 0; i < std::max(1, threads); ++i)
            out.push_back(std::make_unique<asio::io_context>(1));
        return out;
    }

    std::vector<std::unique_ptr<asio::io_context>> contexts;
    tcp::acceptor acceptor;
    std::size_t next = 0;
    std::vector<std::thread> workers;
};

EchoServer::EchoServer(int threads) : m_impl(std::make_unique<Impl>(threads)) {}

EchoServer::~EchoServer() = default;

unsigned short EchoServer::port() const {
    return m_impl->acceptor.local_endpoint().port();
}

} // namespace evolcusto::bench

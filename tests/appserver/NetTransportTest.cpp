// The transport on its own, over a real socket: it hands each call's body and authorization to the
// request handler, answers with whatever the handler replies from another thread, and a stop still
// answers the call in flight. Linked with the transport library only: no database, no dispatcher.

#include "appserver/logging/CallLog.h"
#include "appserver/net/HttpServer.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace evolcusto::appserver::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using namespace std::chrono_literals;

// An HttpServer on a free loopback port with one I/O thread; the log goes to a scratch file.
class Running {
public:
    explicit Running(RequestHandler handler)
        : m_logFile(std::tmpfile()), m_log(m_logFile),
          m_server(m_ioc, {asio::ip::make_address("127.0.0.1"), 0}, HttpLimits{}, std::move(handler), m_log) {
        m_server.start();
        m_io = std::thread([this] { m_ioc.run(); });
    }
    ~Running() {
        m_server.stop();
        if (m_io.joinable())
            m_io.join();
        std::fclose(m_logFile);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    unsigned short port() const { return m_server.localEndpoint().port(); }
    void stop() { m_server.stop(); }
    /// Joins the I/O thread: returns once the io_context has run out of work.
    void join() { m_io.join(); }

private:
    asio::io_context m_ioc;
    std::FILE* m_logFile;
    logging::CallLog m_log;
    HttpServer m_server;
    std::thread m_io;
};

http::response<http::string_body> post(unsigned short port, const RpcRequest& call) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(20s);
    stream.connect({asio::ip::make_address("127.0.0.1"), port});
    http::request<http::string_body> req{http::verb::post, kRpcEndpoint, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!call.authorization.empty())
        req.set(http::field::authorization, call.authorization);
    req.body() = call.body;
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    return res;
}

TEST(NetTransport, HandsBodyAndAuthorizationToTheHandlerAndSendsBackItsAnswer) {
    std::mutex mutex;
    std::vector<RpcRequest> seen;
    std::vector<std::thread> repliers;
    Running server([&](RpcRequest request, ReplyFn reply) {
        std::lock_guard lock(mutex);
        seen.push_back(request);
        // The answer comes from another thread, as a worker's would.
        repliers.emplace_back([request = std::move(request), reply = std::move(reply)] {
            reply(request.body == "only notifications" ? RpcAnswer{}
                                                       : RpcAnswer{"answer to " + request.body});
        });
    });

    const struct Case {
        const char* body;
        const char* authorization;
        http::status status;
        const char* answer;
    } cases[] = {
        {"first call", "Bearer abc.def", http::status::ok, "answer to first call"},
        {"second call", "", http::status::ok, "answer to second call"},
        {"only notifications", "Bearer x", http::status::no_content, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto res = post(server.port(), {c.body, c.authorization});
        EXPECT_EQ(res.result(), c.status);
        EXPECT_EQ(res.body(), c.answer);
        if (c.status == http::status::ok) {
            EXPECT_EQ(res[http::field::content_type], "application/json");
        }
    }

    std::lock_guard lock(mutex);
    for (auto& t : repliers)
        t.join();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].body, cases[i].body);
        EXPECT_EQ(seen[i].authorization, cases[i].authorization);
    }
}

TEST(NetTransport, StopStillAnswersTheCallInFlightThenTheLoopEnds) {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<ReplyFn> pending;
    Running server([&](const RpcRequest&, ReplyFn reply) {
        std::lock_guard lock(mutex);
        pending = std::move(reply);
        arrived.notify_all();
    });

    auto answer = std::async(std::launch::async, [&] { return post(server.port(), {"slow call", ""}); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, 20s, [&] { return pending.has_value(); }));
    }
    server.stop();
    // The call is still running: the loop must not end before it is answered.
    EXPECT_EQ(answer.wait_for(200ms), std::future_status::timeout);
    (*pending)(RpcAnswer{"late answer"});
    pending.reset();

    const auto res = answer.get();
    EXPECT_EQ(res.result(), http::status::ok);
    EXPECT_EQ(res.body(), "late answer");
    EXPECT_FALSE(res.keep_alive());
    server.join();
}

} // namespace
} // namespace evolcusto::appserver::net

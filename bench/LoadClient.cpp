/*
 * Drives a fixed set of HTTP connections in a closed loop and measures what they achieve. runLoad
 * builds one shared request, opens the connections, sets the deadline and runs one I/O context per
 * thread; each Connection then cycles through doWrite, onWrite and onRead until stop. A context
 * runs out of work when its last connection stops, which lets its thread finish. Results are read
 * only after all threads have joined.
 */
#include "bench/LoadClient.h"

#include "bench/CpuPinning.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace evolcusto::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

std::uint64_t LoadResult::total() const {
    return std::accumulate(perConnection.begin(), perConnection.end(), std::uint64_t{0});
}

std::uint64_t LoadResult::minPerConnection() const {
    return perConnection.empty() ? 0 : *std::min_element(perConnection.begin(), perConnection.end());
}

std::uint64_t LoadResult::maxPerConnection() const {
    return perConnection.empty() ? 0 : *std::max_element(perConnection.begin(), perConnection.end());
}

namespace {

// The calling thread's user + system CPU time so far.
double threadCpuSeconds() {
    // RUSAGE_THREAD covers the calling thread alone, so both readings of a difference must be
    // taken on the thread being measured. A failed call reads as 0.
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0)
        return 0;
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What all connections of one run share: the request, the deadline and the failure record.
struct Run {
    // Held by reference, so the caller's plan must outlive the run. Members are initialized by
    // position in runLoad, so their order matters.
    const LoadSpec& plan;
    // Complete before the first connection starts and not changed afterwards, since connections on
    // several threads send it at the same time.
    http::request<http::string_body> request;
    Clock::time_point deadline;
    std::atomic<std::uint64_t> failures{0};
    std::mutex failureMutex;
    std::string firstFailure;
    std::atomic<std::int64_t> lastAnswerNs{0};

    // Called from any client thread: the count is atomic, while the text needs the mutex. Only the
    // first non-empty description is kept.
    void fail(std::string what) {
        failures.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard lock(failureMutex);
        if (firstFailure.empty())
            firstFailure = std::move(what);
    }
};

// Kept alive by the shared pointer captured in each pending handler. Only one operation is pending
// at a time, so a connection needs no lock of its own.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::io_context& ioc, Run& run, std::uint64_t& count)
        : m_stream(ioc), m_run(run), m_count(count) {
        m_buffer.reserve(std::size_t{64} * 1024);
    }

    void connect(const tcp::resolver::results_type& endpoints) {
        m_stream.connect(endpoints);
        // Turns off Nagle's algorithm, which could hold back small writes and add delay to the
        // measured calls.
        m_stream.socket().set_option(tcp::no_delay(true));
    }

    // Only queues the first write; nothing is sent until a thread runs the context.
    void start() {
        asio::post(m_stream.get_executor(), [self = shared_from_this()] { self->doWrite(); });
    }

private:
    void doWrite() {
        http::async_write(
            m_stream, m_run.request,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onWrite(ec); });
    }

    void onWrite(beast::error_code ec) {
        if (ec)
            return stop("write: " + ec.message());
        // A parser handles a single message, so each answer gets a new one, while the buffer is
        // kept because it may hold bytes read past the previous message.
        m_parser.emplace();
        // An answer over 256 MiB ends the connection with a read error.
        m_parser->body_limit(std::uint64_t{256} * 1024 * 1024);
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    // A read error ends the connection, but a bad status or a refused body only counts as a
    // failure and the loop goes on. plan.accept can be called from several threads at once.
    void onRead(beast::error_code ec) {
        if (ec)
            return stop("read: " + ec.message());
        const auto& response = m_parser->get();
        if (response.result() != http::status::ok)
            m_run.fail("HTTP " + std::to_string(response.result_int()) + ": " +
                       response.body().substr(0, 300));
        else if (m_run.plan.accept && !m_run.plan.accept(response.body()))
            m_run.fail("answer refused: " + response.body().substr(0, 300));
        else
            ++m_count;
        const auto now = Clock::now();
        // The deadline is checked only after an answer, so a call begun just before it is still
        // finished and counted. A server that declines keep-alive ends this connection early
        // without a failure.
        if (now >= m_run.deadline || !response.keep_alive())
            return stop({});
        doWrite();
    }

    void stop(std::string failure) {
        if (!failure.empty())
            m_run.fail(std::move(failure));
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        // Keeps the latest stop time over all connections, failed ones included; runLoad takes it
        // as the end of the window.
        auto last = m_run.lastAnswerNs.load();
        while (ns > last && !m_run.lastAnswerNs.compare_exchange_weak(last, ns)) {
        }
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    }

    beast::tcp_stream m_stream;
    Run& m_run;
    std::uint64_t& m_count;
    beast::flat_buffer m_buffer;
    std::optional<http::response_parser<http::string_body>> m_parser;
};

} // namespace

LoadResult runLoad(const LoadSpec& plan) {
    Run run{plan, {}, {}, {}, {}, {}, {}};
    run.request.method(http::verb::post);
    run.request.target(plan.target);
    run.request.version(11);
    run.request.set(http::field::host, plan.host + ":" + std::to_string(plan.port));
    run.request.set(http::field::content_type, "application/json");
    if (!plan.authorization.empty())
        run.request.set(http::field::authorization, plan.authorization);
    run.request.keep_alive(true);
    run.request.body() = plan.body;
    // Sets Content-Length from the body, so it has to follow the body assignment.
    run.request.prepare_payload();

    LoadResult result;
    // Connections hold references to these elements, so the vector must not be resized during the
    // run.
    result.perConnection.assign(static_cast<std::size_t>(plan.connections), 0);

    // One I/O context per thread, the connections dealt round-robin: the threads share nothing but the
    // run's counters, so adding threads adds client capacity.
    const int threadCount = std::max(1, plan.threads);
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    contexts.reserve(static_cast<std::size_t>(threadCount));
    for (int i = 0; i < threadCount; ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    tcp::resolver resolver(*contexts.front());
    const auto endpoints = resolver.resolve(plan.host, std::to_string(plan.port));
    std::vector<std::shared_ptr<Connection>> connections;
    for (int i = 0; i < plan.connections; ++i) {
        // With 10 connections and 4 threads, the contexts get 3, 3, 2 and 2.
        auto& ioc = *contexts[static_cast<std::size_t>(i % threadCount)];
        auto c = std::make_shared<Connection>(ioc, run, result.perConnection[static_cast<std::size_t>(i)]);
        // Blocks until connected and throws on failure, before any client thread exists.
        c->connect(endpoints);
        connections.push_back(std::move(c));
    }

    const auto start = Clock::now();
    run.deadline = start + plan.duration;
    for (auto& c : connections)
        c->start();
    // Leaves the queued handlers as the only owners, so each connection is destroyed once it has
    // no handler left.
    connections.clear();

    std::vector<double> cpu(static_cast<std::size_t>(threadCount), 0.0);
    // Each thread writes only its own cpu slot, and the slots are summed after the joins.
    const auto drive = [&contexts, &cpu](std::size_t i) {
        const ThreadPin pin(kClientCpus);
        const double before = threadCpuSeconds();
        contexts[i]->run();
        cpu[i] = threadCpuSeconds() - before;
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < contexts.size(); ++i)
        threads.emplace_back(drive, i);
    // The calling thread serves context 0, so only threadCount - 1 threads are created.
    drive(0);
    for (auto& t : threads)
        t.join();
    result.clientCpuSeconds = std::accumulate(cpu.begin(), cpu.end(), 0.0);
    result.clientThreads = threadCount;

    const auto startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    // Both values count from the same steady clock's epoch, so their difference is the window,
    // including the time calls ran past the deadline.
    result.seconds = static_cast<double>(run.lastAnswerNs.load() - startNs) / 1e9;
    result.failures = run.failures.load();
    result.firstFailure = run.firstFailure;
    return result;
}

} // namespace evolcusto::bench

#pragma once
// The loopback load client: N keep-alive HTTP/1.1 connections, each sending one POST, waiting for its
// answer and sending the next, driven by `threads` threads in this process, each with its own I/O context
// and its share of the connections (no lock between them). It is the same client for the cost server and
// for the echo server, so their calls per second compare directly; the CPU time its threads used is
// measured per thread, apart from any server running in the same process, so a reader sees whether the
// client was the limit (CPU near threads x window) rather than the server.
//
// A caller may rely on: every connection is open before the clock starts; a call counts only when its
// answer is HTTP 200 and `accept` (when set) takes its body; anything else counts as a failure, and the
// first failure's description is kept; the measured window ends when the last connection has had its
// last answer after `duration` ran out, so no call in flight is dropped from the count.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace evolcusto::bench {

struct LoadSpec {
    std::string host = "127.0.0.1";
    unsigned short port = 0;
    std::string target = "/";
    std::string body;
    std::string authorization; ///< the Authorization header's value; none when empty
    int connections = 1;
    int threads = 2;
    std::chrono::milliseconds duration{1000};
    std::function<bool(const std::string& body)> accept;
};

struct LoadResult {
    std::vector<std::uint64_t> perConnection; ///< answers accepted on each connection
    std::uint64_t failures = 0;
    std::string firstFailure;
    double seconds = 0; ///< from the start signal to the last answer
    double clientCpuSeconds = 0; ///< user + system CPU of the client's threads over the window
    int clientThreads = 0;

    std::uint64_t total() const;
    std::uint64_t minPerConnection() const;
    std::uint64_t maxPerConnection() const;
    double callsPerSecond() const { return seconds > 0 ? static_cast<double>(total()) / seconds : 0; }
};

/// Opens the connections, runs the load for `plan.duration`, closes them. Throws when a connection
/// cannot be opened.
LoadResult runLoad(const LoadSpec& plan);

} // namespace evolcusto::bench

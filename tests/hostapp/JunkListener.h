#pragma once
// A TCP listener on 127.0.0.1 that answers every connection with fixed bytes and closes it: a "server"
// that speaks no JSON-RPC, for the host application's error paths.

#include <atomic>
#include <string>
#include <thread>

namespace hostapptest {

class JunkListener {
public:
    explicit JunkListener(std::string answer);
    ~JunkListener();
    JunkListener(const JunkListener&) = delete;
    JunkListener& operator=(const JunkListener&) = delete;

    int port() const { return m_port; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    void serve();
    std::string m_answer;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

} // namespace hostapptest

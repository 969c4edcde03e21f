/*
 * Listens on a loopback port and lets a background thread send the same bytes to the clients it
 * accepts. The constructor binds before it starts the thread, so the port is known and connectable
 * once it returns. closedPort uses the same socket setup only to obtain a port number and then
 * lets it go.
 */
#include "JunkListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace hostapptest {

namespace {

int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to pick a free port; getsockname below reads back which one it chose.
    addr.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0)
        throw std::runtime_error("JunkListener: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

JunkListener::JunkListener(std::string answer) : m_answer(std::move(answer)) {
    m_fd = listenOnLoopback(m_port);
    m_thread = std::thread([this] { serve(); });
}

JunkListener::~JunkListener() {
    m_stop = true;
    // The thread still polls m_fd until it ends, so the join has to come before the close.
    m_thread.join();
    ::close(m_fd);
}

void JunkListener::serve() {
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The 50 ms limit makes an idle loop come back to check m_stop, which keeps the destructor
        // from waiting for a client.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client < 0)
            continue;
        // Read what the client sends first, so the answer is not a reset before the request.
        char buffer[4096];
        pollfd c{client, POLLIN, 0};
        if (::poll(&c, 1, 2000) > 0)
            (void)::recv(client, buffer, sizeof buffer, 0);
        (void)::send(client, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }
}

int closedPort() {
    int port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

} // namespace hostapptest

#include "site/http_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace site {

namespace {

using Clock = std::chrono::steady_clock;

thread_local Clock::time_point t_requestStart;

void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    // A dual-stack socket shows IPv4 clients as ::ffff:a.b.c.d; the limits count them as IPv4.
    if (ip.rfind("::ffff:", 0) == 0 && ip.find('.') != std::string::npos)
        ip.erase(0, 7);
    port = std::atoi(service);
}

// A connection's socket under a request budget (see the header).
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(int sock, const ConnectionLimits& limits)
        : m_sock(sock)
        , m_limits(limits) {}

    void startRequest() {
        m_waited = Clock::duration::zero();
        m_transferred = 0;
        m_read = 0;
        t_requestStart = Clock::now();
    }

    // Whether another request comes within the keep-alive time (bytes may already be buffered).
    bool nextRequestArrives(const std::atomic<socket_t>& listening) {
        if (m_offset < m_size)
            return true;
        const auto end = Clock::now() + m_limits.keepAlive;
        while (listening != INVALID_SOCKET) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0)
                return false;
            // Short slices, so a stopping server does not wait for idle connections.
            pollfd pfd{m_sock, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, int(std::min<std::int64_t>(left.count(), 250)));
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

    bool is_readable() const override { return m_offset < m_size || ready(POLLIN); }
    bool is_writable() const override { return ready(POLLOUT); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_offset < m_size) {
            const size_t n = std::min(size, m_size - m_offset);
            std::memcpy(ptr, m_buffer + m_offset, n);
            m_offset += n;
            return ssize_t(n);
        }
        if (m_read >= m_limits.maxRequestBytes)
            return -1;
        // Small reads (httplib reads header lines a byte at a time) go through the buffer.
        const bool direct = size >= sizeof m_buffer;
        char* target = direct ? ptr : m_buffer;
        const size_t want =
            std::min(direct ? size : sizeof m_buffer, m_limits.maxRequestBytes - m_read);
        for (;;) {
            if (!wait(POLLIN))
                return -1;
            const ssize_t n = ::recv(m_sock, target, want, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0)
                return n;
            m_read += size_t(n);
            m_transferred += n;
            if (direct)
                return n;
            m_size = size_t(n);
            m_offset = std::min(size, m_size);
            std::memcpy(ptr, m_buffer, m_offset);
            return ssize_t(m_offset);
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        for (;;) {
            if (!wait(POLLOUT))
                return -1;
            const ssize_t n = ::send(m_sock, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n > 0)
                m_transferred += n;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, length, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, length, ip, port);
    }
    socket_t socket() const override { return m_sock; }

private:
    bool ready(short events) const {
        pollfd pfd{m_sock, events, 0};
        return ::poll(&pfd, 1, int(m_limits.ioTimeout.count())) > 0;
    }

    // Waits until the socket is ready, within one read's or write's time and within what is left
    // of the request's budget; the time is charged to the request.
    bool wait(short events) {
        const auto allowance =
            std::chrono::seconds(m_limits.slowClientSeconds) +
            std::chrono::milliseconds(m_transferred * 1000 / m_limits.minBytesPerSecond);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(allowance - m_waited);
        if (left.count() <= 0)
            return false;
        const auto timeout = std::min(left, m_limits.ioTimeout);
        pollfd pfd{m_sock, events, 0};
        const auto start = Clock::now();
        int ready = 0;
        do {
            ready = ::poll(&pfd, 1, int(std::max<std::int64_t>(timeout.count(), 1)));
        } while (ready < 0 && errno == EINTR);
        m_waited += Clock::now() - start;
        return ready > 0;
    }

    int m_sock;
    const ConnectionLimits& m_limits;
    char m_buffer[4096];
    size_t m_offset = 0;
    size_t m_size = 0;
    Clock::duration m_waited{};
    std::int64_t m_transferred = 0;
    size_t m_read = 0;
};

} // namespace

HttpServer::HttpServer(const ConnectionLimits& limits)
    : m_limits(limits) {
    set_payload_max_length(limits.maxRequestBytes);
}

int HttpServer::bindListening(const std::string& host, int port) {
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound > 0 && ::listen(svr_sock_, SOMAXCONN) != 0)
        return -1;
    return bound;
}

Clock::time_point HttpServer::requestStart() {
    return t_requestStart;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    // An answer goes out as headers and body in two writes; without this the body waits for the
    // client's delayed acknowledgement (40 ms).
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    GuardedStream stream(sock, m_limits);
    bool ok = false;
    for (int left = m_limits.requestsPerConnection; left > 0; --left) {
        if (!stream.nextRequestArrives(svr_sock_))
            break;
        stream.startRequest();
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed)
            break;
    }
    // A client still sending (the rest of a refused 9 MB upload) would get a reset on close,
    // and a reset can swallow the answer it has not read yet. So: end our side, take what it
    // still sends for a moment, then close.
    ::shutdown(sock, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + m_limits.lingerTime;
    size_t drained = 0;
    char sink[16 * 1024];
    while (drained < m_limits.maxRequestBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd pfd{sock, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&pfd, 1, int(left.count())) <= 0)
            break;
        const ssize_t n = ::recv(sock, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0)
            break;
        drained += size_t(n);
    }
    ::close(sock);
    return ok;
}

} // namespace site

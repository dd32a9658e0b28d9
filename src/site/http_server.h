#pragma once
// cpp-httplib's server with the connection handling a public site needs. httplib limits each
// read and write to a few seconds but not a whole request, so a client sending one byte a second
// would hold a thread for hours. Here every request has a budget: it may make the site wait
// `slowClientSeconds` plus the time its bytes need at 8 KB/s, and read at most maxRequestBytes;
// past either the connection is closed.
#include <chrono>
#include <cstdint>
#include <httplib.h>

namespace site {

struct ConnectionLimits {
    int slowClientSeconds = 10;
    std::int64_t minBytesPerSecond = 8 * 1024;
    size_t maxRequestBytes = 9 * 1024 * 1024;
    std::chrono::milliseconds ioTimeout{5000}; // one read or write
    std::chrono::milliseconds keepAlive{5000}; // between two requests of one connection
    int requestsPerConnection = 100;
    std::chrono::milliseconds lingerTime{2000}; // at most, reading what a closed client still sends
};

class HttpServer : public httplib::Server {
public:
    explicit HttpServer(const ConnectionLimits& limits);

    // Binds to host:port (any free port for 0) and returns the port, or -1. Debian's httplib
    // listens with a backlog of 5: a burst of clients overflows it while the site is busy, and
    // the kernel drops their handshakes (each waits a second or more to try again) or falls
    // back to SYN cookies. So the socket listens again with the system's maximum queue.
    int bindListening(const std::string& host, int port);

    // When the request on the calling thread began (its first byte), for the access log.
    static std::chrono::steady_clock::time_point requestStart();

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits m_limits;
};

} // namespace site

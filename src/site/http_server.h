#pragma once
// The site's HTTP server: one thread waits on every connection through Boost.Asio (epoll), so
// an idle, slow or half-sent connection costs a socket and a few kilobytes, never a thread. A
// request is read there as its bytes come (request_reader); once it is whole, its work runs on
// the worker pool, and the answer goes back out through the waiting thread.
//
// What a client can hold is capped: connections from one address (an IPv6 client by its /64)
// and in all; the bytes of request bodies held at once; every request has a budget: it may make
// the site wait `slowClientSeconds` plus the time its bytes need at 8 KB/s, past which it is cut
// off; a connection that sends nothing is closed after the keep-alive time.
#include "site/request_reader.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <httplib.h>
#include <memory>
#include <string>

namespace site {

struct ConnectionLimits {
    int slowClientSeconds = 10;
    std::int64_t minBytesPerSecond = 8 * 1024;
    std::chrono::milliseconds keepAlive{5000}; // before a request's first byte
    int requestsPerConnection = 100;
    std::chrono::milliseconds lingerTime{2000}; // at most, reading what a closed client still sends
    int connections = 16384;
    int connectionsPerAddress = 256;
    // Bodies of uploads being received, at most, in all (a body is held until it is answered).
    size_t bodyBytesInFlight = 256 * 1024 * 1024;
    RequestLimits request;
};

class HttpServer {
public:
    struct Hooks {
        // Runs a job on the worker pool.
        std::function<void(std::function<void()>)> post;
        // The answer to a whole request; on a worker thread.
        std::function<void(httplib::Request&, httplib::Response&)> serve;
        // Fills in an answer the server gives by itself (status set: 400, 408, 413, 416, 503...);
        // on the server's thread, so it must not wait.
        std::function<void(const httplib::Request&, httplib::Response&)> refusal;
        // Each answer, with the milliseconds from its first byte to its answer.
        std::function<void(const httplib::Request&, const httplib::Response&, double)> log;
        // Which requests may carry a picture-sized body.
        RequestReader::UploadCheck isUpload;
        // Peers that may open any number of connections (a trusted proxy speaks for many).
        std::function<bool(const std::string& peer)> unlimited;
        // Added to every answer that does not set them itself.
        httplib::Headers defaultHeaders;
    };

    HttpServer(const ConnectionLimits& limits, Hooks hooks);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds host:port (any free port for 0) and listens; the port, or -1 with the reason in
    // *problem. Another program on the port is never shared with, unless reusePort.
    int bind(const std::string& host, int port, bool reusePort, QString* problem);
    // Serves until stop(); the answers under way are finished first.
    void run();
    // From any thread, any number of times.
    void stop();

private:
    struct Impl;
    class Connection;
    std::unique_ptr<Impl> d;
};

} // namespace site

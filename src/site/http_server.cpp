/*
 * Accepts connections on one thread, gathers each request from its bytes, has it answered by a
 * worker job and writes the answer back. Impl holds what the connections share: the io_context,
 * the counts per address, the set of live connections and the bytes reserved for bodies. A
 * Connection moves through its phases by asynchronous reads, writes and one timer, and its
 * handlers keep it alive. Just the serve and log hooks run in the posted job, whose result returns
 * through asio::post, so the shared state needs no lock. bind() must succeed before run(), and
 * stop() posts its work to the same thread.
 */
#include "site/http_server.h"

#include "site/byte_ranges.h"
#include "site/client_address.h"

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace site {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The phrase for the status line. A code without a case still gets a valid line with "Unknown",
// since clients go by the number. The strings are literals, so the pointer never dangles.
const char* reason(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

// The peer as the limits and the log see it: IPv4 clients of a dual-stack socket as IPv4.
std::string peerAddress(const tcp::socket& socket, int* port) {
    // A client may be gone before it is looked at. The error-code form then gives an empty string
    // and leaves *port as the caller set it, where the other form would throw on the server's
    // thread.
    boost::system::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error)
        return {};
    *port = peer.port();
    asio::ip::address address = peer.address();
    // Mapped addresses share their first 96 bits, so if they were counted by /64 like other IPv6
    // clients, they would all fall under one key and one limit.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

// The most of a streamed body a connection asks its provider for at once. A larger value means
// more memory per connection and longer turns on the server's thread.
constexpr size_t ChunkBytes = 64 * 1024;

} // namespace

// The state behind HttpServer. The connections hold a plain reference to it, so it must outlive
// them and the jobs they post.
struct HttpServer::Impl {
    Impl(const ConnectionLimits& l, Hooks h)
        : limits(l)
        , hooks(std::move(h)) {}

    ConnectionLimits limits;
    Hooks hooks;
    // Declared before the acceptor and the timers, which are built on it: they are then
    // constructed after it and destroyed before it.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
    asio::steady_timer stopDeadline{io};
    // Keeps io.run() from returning when no socket or timer operation is pending, as can happen
    // while a request is with a worker. Set in run(), dropped when the server ends.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    // The server's thread alone touches these.
    std::unordered_map<std::string, int> perAddress;
    // Plain pointers that own nothing: start() adds one and close() takes it out. Its size is also
    // the count checked against the limit for all connections.
    std::unordered_set<Connection*> live;
    // The sum of all m_reserved values. headersArrived() adds to it and releaseBody() subtracts
    // the same amount.
    size_t bodyBytes = 0;
    bool stopping = false;

    void accept();
    void admit(tcp::socket socket);
    void closeIdle();
    // Called from close() for the last connection to go, and from stop() itself for the case where
    // none was open, when no close() would follow.
    void stopWhenDrained() {
        if (stopping && live.empty()) {
            work.reset();
            io.stop();
        }
    }
};

// One client's socket from admission to close. No container owns it: each pending handler and
// posted job holds a shared_ptr from shared_from_this(), and the object dies with the last of
// them.
class HttpServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Impl& server, tcp::socket socket, std::string peer, int port, std::string key)
        : m_server(server)
        , m_socket(std::move(socket))
        , m_timer(server.io)
        , m_peer(std::move(peer))
        , m_port(port)
        , m_key(std::move(key)) {}

    // Must be called on an object already held by a shared_ptr, as arming the timer and reading
    // both use shared_from_this(). From here on close() has to run, or the counts stay raised.
    void start() {
        m_server.live.insert(this);
        waitForRequest();
    }

    // Idle between requests, or still reading one whose bytes are late: closed at once.
    bool closeIfWaiting() {
        // An answer being worked on or written is left to finish, and a lingering connection ends
        // by its own short deadline.
        if (m_phase != Phase::Idle && m_phase != Phase::Reading)
            return false;
        close();
        return true;
    }

private:
    // The usual round is Idle, Reading, Serving, Writing and back to Idle. A refusal goes to
    // Writing without the serve hook, and a last answer leads through Lingering to Closed, which
    // is final.
    enum class Phase { Idle, Reading, Serving, Writing, Lingering, Closed };

    void waitForRequest() {
        m_phase = Phase::Idle;
        m_reader.reset();
        m_continued = false;
        // A client may send its next request without waiting for the answer. Those bytes already
        // sit in m_pending, and a read here could wait for more that never come.
        if (!m_pending.empty()) { // the next request is here already
            beginRequest();
            return process();
        }
        arm(Clock::now() + m_server.limits.keepAlive);
        read();
    }

    void beginRequest() {
        m_phase = Phase::Reading;
        m_started = Clock::now();
        // Bytes left over from the previous read count towards this request's time. After an idle
        // wait this is 0 and onRead() adds the new bytes, so none is counted twice.
        m_transferred = std::int64_t(m_pending.size());
        m_reader.emplace(m_server.limits.request, m_server.hooks.isUpload);
    }

    // The time of a request's reading or writing: the slow-client allowance plus what its bytes
    // need at the minimum rate, from its start.
    Clock::time_point budgetEnd(Clock::time_point start) const {
        const ConnectionLimits& l = m_server.limits;
        // With the defaults, 64 KB earn 65536 * 1000 / 8192 = 8000 ms, so the end is 18 s after
        // the start. A client sending a steady 1 KB/s gains only an eighth of a second per second
        // and is cut off after about 11.4 s.
        return start + std::chrono::seconds(l.slowClientSeconds) +
               std::chrono::milliseconds(m_transferred * 1000 / l.minBytesPerSecond);
    }

    // One timer per connection; a new deadline replaces the old, and a late wake of the old
    // one is told apart by the generation.
    void arm(Clock::time_point deadline) {
        // Cancelling cannot call back a handler that is already queued. The handler carries the
        // number it was armed with and does nothing if arm(), serve(), refuse() or close() has
        // raised the counter since; that is also why it can ignore its error code.
        const unsigned generation = ++m_generation;
        m_timer.expires_at(deadline);
        m_timer.async_wait([self = shared_from_this(), generation](boost::system::error_code) {
            if (generation == self->m_generation)
                self->timedOut();
        });
    }

    void timedOut() {
        switch (m_phase) {
        case Phase::Idle:
        case Phase::Writing:
        case Phase::Lingering:
            return close();
        // A request has begun, so the client is told why it ends. In the phases above there is no
        // unanswered request, and closing is enough.
        case Phase::Reading:
            return refuse(408);
        case Phase::Serving:
        case Phase::Closed:
            return;
        }
    }

    void read() {
        m_socket.async_read_some(asio::buffer(m_buffer),
                                 [self = shared_from_this()](boost::system::error_code error,
                                                             size_t n) { self->onRead(error, n); });
    }

    void onRead(boost::system::error_code error, size_t n) {
        // close() cancels the pending read, but its handler still runs. It must not touch the
        // reader or the counts again.
        if (m_phase == Phase::Closed)
            return;
        if (error || n == 0)
            return close();
        if (m_phase == Phase::Lingering)
            return drain(n);
        if (m_phase == Phase::Idle)
            beginRequest();
        m_pending.append(m_buffer.data(), n);
        m_transferred += std::int64_t(n);
        process();
    }

    void process() {
        // Taken before feed(), so that headersArrived() runs once per request, on the call that
        // completes the header, even if the same bytes also hold the whole body.
        const bool hadHeader = m_reader->headerDone();
        const size_t used = m_reader->feed(m_pending.data(), m_pending.size());
        // What the reader did not use stays for the next feed() or, once this request is done, for
        // the next request.
        m_pending.erase(0, used);
        if (m_reader->refusal() != 0)
            return refuse(m_reader->refusal());
        if (!hadHeader && m_reader->headerDone() && !headersArrived())
            return;
        if (m_reader->done())
            return serve();
        // The deadline is worked out anew from the request's start with the bytes received so far.
        // Sending slowly therefore never resets the allowance; it only earns the time its bytes
        // are worth.
        arm(budgetEnd(m_started));
        read();
    }

    // Reserves room for the body; false when the answer has been given instead.
    bool headersArrived() {
        // What the body may grow to: its declared length, or the limit of a chunked one.
        const size_t limit = m_reader->bodyLimit();
        // A chunked body declares no length, so it reserves the whole limit.
        const size_t body = std::min(limit, m_reader->declaredLength().value_or(limit));
        if (limit > m_server.limits.request.smallBody && body > 0) {
            // The full size is reserved before the body comes, so bodies let in cannot together
            // outgrow the cap halfway. With the default 256 MB, 28 uploads of 9 MB take 252 MB,
            // and a 29th would make 261 MB and gets a 503.
            if (m_server.bodyBytes + body > m_server.limits.bodyBytesInFlight) {
                refuse(503);
                return false;
            }
            m_reserved = body;
            m_server.bodyBytes += body;
        }
        // Comes after the reservation: a client that asks first is told to send its body only when
        // there is room for it.
        if (m_reader->expectsContinue() && !m_continued) {
            m_continued = true;
            // A line of 25 bytes on a socket that has sent nothing yet: the kernel takes it.
            static const char line[] = "HTTP/1.1 100 Continue\r\n\r\n";
            boost::system::error_code ignored;
            asio::write(m_socket, asio::buffer(line, sizeof line - 1), ignored);
        }
        return true;
    }

    // Clearing m_reserved makes a second call subtract nothing, so onWritten(), linger() and
    // close() can each call it without knowing what ran before.
    void releaseBody() {
        m_server.bodyBytes -= m_reserved;
        m_reserved = 0;
    }

    void serve() {
        m_phase = Phase::Serving;
        ++m_generation; // no deadline while the site works on it
        m_timer.cancel();
        auto req = std::make_shared<httplib::Request>();
        const bool keepAlive = m_reader->keepAlive();
        if (!m_reader->take(*req))
            return refuse(m_reader->refusal());
        // With the default of 100, the 99th request may still keep the connection (99 < 100), and
        // the answer to the 100th closes it.
        m_keepAlive = keepAlive && ++m_served < m_server.limits.requestsPerConnection;
        req->remote_addr = m_peer;
        req->remote_port = m_port;
        auto res = std::make_shared<httplib::Response>();
        Impl& server = m_server;
        // The job may touch the request, the answer and the hooks, but not the connection's other
        // members, which belong to the server's thread; that is why m_started is copied. `self` is
        // there to keep the connection alive until respond() has been posted.
        server.hooks.post([self = shared_from_this(), req, res, started = m_started, &server] {
            server.hooks.serve(*req, *res);
            if (server.hooks.log)
                server.hooks.log(
                    *req, *res,
                    std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            asio::post(server.io, [self, req, res] { self->respond(*req, res); });
        });
    }

    // An answer the server gives by itself; the connection ends after it.
    void refuse(int status) {
        ++m_generation;
        m_timer.cancel();
        m_keepAlive = false;
        httplib::Request req;
        // A refusal can come before the header is complete. The hooks then get a request with an
        // empty method, target and path.
        if (m_reader && m_reader->headerDone()) {
            req.method = std::string(m_reader->method());
            req.target = std::string(m_reader->target());
            req.path = req.target.substr(0, req.target.find('?'));
        }
        req.remote_addr = m_peer;
        auto res = std::make_shared<httplib::Response>();
        res->status = status;
        if (m_server.hooks.refusal)
            m_server.hooks.refusal(req, *res);
        if (m_server.hooks.log)
            m_server.hooks.log(
                req, *res,
                std::chrono::duration<double, std::milli>(Clock::now() - m_started).count());
        respond(req, res);
    }

    // The part of the body a Range asks for, when the answer is a whole 200 of a known size.
    void applyRange(const httplib::Request& req, httplib::Response& res, std::uint64_t size) {
        // If-Range makes the part depend on a validator that is not compared here, so such a
        // request gets the whole body, which HTTP allows.
        if ((req.method != "GET" && req.method != "HEAD") || res.status != 200 ||
            !req.has_header("Range") || req.has_header("If-Range"))
            return;
        const ByteRange range = ByteRange::of(req.get_header_value("Range"), size);
        if (range.kind == ByteRange::Kind::Whole)
            return;
        if (range.kind == ByteRange::Kind::Unsatisfiable) {
            // Replacing the whole answer drops its headers, body and provider, so nothing of the
            // file goes out with the 416.
            res = httplib::Response();
            res.status = 416;
            if (m_server.hooks.refusal)
                m_server.hooks.refusal(req, res);
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        // For a body of 1000 bytes with first 200 and length 300, the header reads "bytes
        // 200-499/1000". Its last position is inclusive, while m_bodyEnd is 500, one past the end.
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + '-' +
                                            std::to_string(range.first + range.length - 1) + '/' +
                                            std::to_string(size));
        m_bodyFirst = range.first;
        m_bodyEnd = range.first + range.length;
    }

    void respond(const httplib::Request& req, std::shared_ptr<httplib::Response> res) {
        if (m_phase == Phase::Closed)
            return;
        // Decided before the head is built, so that the Connection header tells the client the
        // truth. onWritten() looks at `stopping` again, as stop() may come during the writing.
        if (m_server.stopping)
            m_keepAlive = false;
        m_phase = Phase::Writing;
        m_response = std::move(res);
        httplib::Response& r = *m_response;
        const bool provider = bool(r.content_provider_);
        const std::uint64_t size = provider ? r.content_length_ : r.body.size();
        m_bodyFirst = 0;
        m_bodyEnd = size;
        applyRange(req, r, size);
        // Asked again after applyRange(), because a 416 has no provider even when the first answer
        // had one.
        m_streaming = bool(r.content_provider_);
        // The bounds above came from the size of the answer that was replaced; the refusal's own
        // body sets them now.
        if (r.status == 416) {
            m_bodyFirst = 0;
            m_bodyEnd = r.body.size();
        }
        const bool head = req.method == "HEAD";
        std::string& out = m_head;
        out.clear();
        out += "HTTP/1.1 " + std::to_string(r.status) + ' ' + reason(r.status) + "\r\n";
        for (const auto& [name, value] : m_server.hooks.defaultHeaders)
            if (!r.has_header(name.c_str()))
                out += name + ": " + value + "\r\n";
        // These two headers are written below from the real bounds and the keep-alive decision. A
        // second copy from the handler could contradict them and make the client misjudge where
        // the answer ends.
        for (const auto& [name, value] : r.headers)
            if (name != "Content-Length" && name != "Connection")
                out += name + ": " + value + "\r\n";
        if (provider)
            out += "Accept-Ranges: bytes\r\n";
        out += "Content-Length: " + std::to_string(m_bodyEnd - m_bodyFirst) + "\r\n";
        out += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        // One budget covers the whole answer, streamed pieces included, and is not renewed per
        // piece. A 1 MB body gets about 138 s by default: 128 s for its bytes and the 10 s
        // allowance.
        m_transferred = std::int64_t(out.size() + (m_bodyEnd - m_bodyFirst));
        arm(budgetEnd(Clock::now()));
        // Comes after Content-Length is written: a HEAD answer states the length a GET would have,
        // but sends no body.
        if (head) {
            m_bodyEnd = m_bodyFirst;
            m_streaming = false;
        }
        // A streamed body starts once the head is out: onWritten() then asks for the first piece.
        if (m_streaming || m_bodyEnd == m_bodyFirst)
            return write({asio::buffer(m_head)});
        write({asio::buffer(m_head),
               asio::buffer(r.body.data() + m_bodyFirst, size_t(m_bodyEnd - m_bodyFirst))});
        m_bodyFirst = m_bodyEnd;
    }

    // Asio copies the list of buffers but not the bytes they point to. m_head, m_chunk and the
    // answer's body must stay unchanged until onWritten() runs.
    void write(std::vector<asio::const_buffer> buffers) {
        m_buffers = std::move(buffers);
        asio::async_write(m_socket, m_buffers,
                          [self = shared_from_this()](boost::system::error_code error, size_t) {
                              self->onWritten(error);
                          });
    }

    void onWritten(boost::system::error_code error) {
        if (m_phase == Phase::Closed)
            return;
        if (error)
            return close();
        if (m_streaming && m_bodyFirst < m_bodyEnd)
            return nextChunk();
        // The reservation lasts until the answer is out, since the request's body may be held that
        // long.
        releaseBody();
        m_response.reset();
        if (m_keepAlive && !m_server.stopping)
            return waitForRequest();
        linger();
    }

    // The next piece of a streamed body, read by the answer's own provider.
    void nextChunk() {
        m_chunk.clear();
        httplib::DataSink sink;
        // The provider is called on the server's thread, so a slow one delays every connection. It
        // gets positions in the whole body, also for a range.
        sink.write = [this](const char* data, size_t size) {
            m_chunk.append(data, size);
            return true;
        };
        sink.is_writable = [] { return true; };
        // A body of 150000 bytes goes out as 65536, 65536 and 18928.
        const size_t want = size_t(std::min<std::uint64_t>(ChunkBytes, m_bodyEnd - m_bodyFirst));
        // Content-Length has already been sent, so a body that falls short cannot become an error
        // answer. Closing early is how the client learns that it is incomplete.
        if (!m_response->content_provider_(size_t(m_bodyFirst), want, sink) || m_chunk.empty())
            return close();
        // A provider may write more than it was asked for. The surplus is cut, or the body would
        // run past the announced length.
        if (m_chunk.size() > want)
            m_chunk.resize(want);
        m_bodyFirst += m_chunk.size();
        write({asio::buffer(m_chunk)});
    }

    // A client still sending (the rest of a refused 9 MB upload) would get a reset on close,
    // and a reset can swallow the answer it has not read yet. So: end our side, take what it
    // still sends for a moment, then close.
    void linger() {
        m_phase = Phase::Lingering;
        releaseBody();
        boost::system::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_send, ignored);
        m_drained = 0;
        arm(Clock::now() + m_server.limits.lingerTime);
        read();
    }

    void drain(size_t n) {
        m_drained += n;
        // Two limits end the lingering: this one on the bytes, and the timer set in linger(),
        // which reads do not renew.
        if (m_drained > m_server.limits.request.uploadBody)
            return close();
        read();
    }

    void close() {
        // The counts below must go down once per connection, however many paths lead here.
        if (m_phase == Phase::Closed)
            return;
        m_phase = Phase::Closed;
        ++m_generation;
        releaseBody();
        boost::system::error_code ignored;
        m_timer.cancel();
        m_socket.close(ignored);
        // The entry is removed at zero, so the map holds addresses with open connections and does
        // not grow with each one ever seen.
        if (!m_key.empty() && --m_server.perAddress[m_key] <= 0)
            m_server.perAddress.erase(m_key);
        m_server.live.erase(this);
        m_server.stopWhenDrained();
    }

    Impl& m_server;
    tcp::socket m_socket;
    asio::steady_timer m_timer;
    std::string m_peer;
    int m_port;
    std::string m_key; // counted under it, or empty
    Phase m_phase = Phase::Idle;
    unsigned m_generation = 0;
    std::array<char, 16 * 1024> m_buffer;
    std::string m_pending; // read and not yet used
    std::optional<RequestReader> m_reader;
    Clock::time_point m_started = Clock::now();
    std::int64_t m_transferred = 0;
    size_t m_reserved = 0;
    size_t m_drained = 0;
    int m_served = 0;
    bool m_keepAlive = false;
    bool m_continued = false;
    // The answer being written.
    std::shared_ptr<httplib::Response> m_response;
    std::string m_head;
    std::string m_chunk;
    std::vector<asio::const_buffer> m_buffers;
    std::uint64_t m_bodyFirst = 0;
    std::uint64_t m_bodyEnd = 0;
    bool m_streaming = false;
};

void HttpServer::Impl::accept() {
    acceptor.async_accept(io, [this](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || stopping)
            return;
        if (error) {
            // Out of descriptors (or memory): try again in a moment instead of spinning.
            acceptPause.expires_after(std::chrono::milliseconds(100));
            acceptPause.async_wait([this](boost::system::error_code e) {
                // stop() cancels this timer, and the wait then ends with an error. Without the
                // check it would try to accept on a closed acceptor.
                if (!e)
                    accept();
            });
            return;
        }
        admit(std::move(socket));
        accept();
    });
}

void HttpServer::Impl::admit(tcp::socket socket) {
    int port = 0;
    std::string peer = peerAddress(socket, &port);
    boost::system::error_code ignored;
    std::string key;
    // The key stays empty for a peer without a limit of its own. Such a connection is not counted
    // per address but still counts towards the total.
    if (!hooks.unlimited || !hooks.unlimited(peer))
        key = addressKey(peer);
    const bool full = int(live.size()) >= limits.connections ||
                      (!key.empty() && perAddress[key] >= limits.connectionsPerAddress);
    if (full) {
        // The look-up above creates an entry of 0 for a new address. When the total is what is
        // full, that entry would stay behind, as no connection will ever close under it.
        if (!key.empty() && perAddress[key] == 0)
            perAddress.erase(key);
        // A short answer the kernel takes at once, then the socket goes.
        static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                   "Retry-After: 5\r\nConnection: close\r\n\r\n";
        // A blocking send could hold up the one thread that serves every connection. If the kernel
        // will not take the answer at once, the client goes without it.
        socket.non_blocking(true, ignored);
        socket.send(asio::buffer(busy, sizeof busy - 1), 0, ignored);
        socket.close(ignored);
        return;
    }
    socket.set_option(tcp::no_delay(true), ignored);
    // Paired with the decrement in close(), which uses the key handed to the connection here.
    if (!key.empty())
        ++perAddress[key];
    auto connection =
        std::make_shared<Connection>(*this, std::move(socket), std::move(peer), port, key);
    connection->start();
}

void HttpServer::Impl::closeIdle() {
    // closeIfWaiting() takes the connection out of `live`, so the set is walked on a copy.
    const std::vector<Connection*> connections(live.begin(), live.end());
    for (Connection* connection : connections)
        connection->closeIfWaiting();
}

HttpServer::HttpServer(const ConnectionLimits& limits, Hooks hooks)
    : d(std::make_unique<Impl>(limits, std::move(hooks))) {}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& host, int port, bool reusePort, QString* problem) {
    boost::system::error_code error;
    const asio::ip::address address = asio::ip::make_address(host, error);
    const tcp::endpoint endpoint(address, std::uint16_t(port));
    // Each failure after this point leaves through here, so the acceptor is closed whenever -1 is
    // returned.
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        boost::system::error_code ignored;
        d->acceptor.close(ignored);
        return -1;
    };
    if (error)
        return fail(QStringLiteral("Не IP-адрес: %1").arg(QString::fromStdString(host)));
    d->acceptor.open(endpoint.protocol(), error);
    if (error)
        return fail(QString::fromLocal8Bit(error.message().c_str()));
    // SO_REUSEADDR lets a restarted site take its port while old connections linger; it does
    // not let two programs listen on one port. SO_REUSEPORT would, so only when asked.
    d->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (reusePort)
        d->acceptor.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true),
                               error);
    d->acceptor.bind(endpoint, error);
    if (error == asio::error::address_in_use)
        return fail(QStringLiteral("Адрес %1:%2 уже занят: наверное, там уже работает сайт или "
                                   "другая программа. Остановите ее или выберите другой порт "
                                   "(--port).")
                        .arg(QString::fromStdString(host))
                        .arg(port));
    if (error)
        return fail(QStringLiteral("Не удалось занять адрес %1:%2 (%3)")
                        .arg(QString::fromStdString(host))
                        .arg(port)
                        .arg(QString::fromLocal8Bit(error.message().c_str())));
    // The system's longest queue: a burst of clients while the site is busy waits in it
    // instead of losing its handshakes.
    d->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error)
        return fail(QString::fromLocal8Bit(error.message().c_str()));
    // Asked from the socket, since for port 0 the system has chosen the number. Clients can
    // already connect and wait in the queue before run() starts to accept them.
    return d->acceptor.local_endpoint().port();
}

void HttpServer::run() {
    // Comes before io.run(), which would otherwise be free to return as soon as it ran out of
    // handlers. The call blocks, and the calling thread becomes the server's thread.
    d->work.emplace(d->io.get_executor());
    d->accept();
    d->io.run();
}

void HttpServer::stop() {
    // Returns at once; the return of run() is the sign that the server has ended. The handler uses
    // a plain pointer to Impl, so the HttpServer must live until then.
    asio::post(d->io, [impl = d.get()] {
        // A repeated call changes nothing, so it cannot push the 30 s deadline further away.
        if (impl->stopping)
            return;
        impl->stopping = true;
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        impl->acceptPause.cancel();
        impl->closeIdle();
        // Answers under way get a while to finish; then the server ends regardless.
        impl->stopDeadline.expires_after(std::chrono::seconds(30));
        impl->stopDeadline.async_wait([impl](boost::system::error_code error) {
            if (!error) {
                impl->work.reset();
                impl->io.stop();
            }
        });
        impl->stopWhenDrained();
    });
}

} // namespace site

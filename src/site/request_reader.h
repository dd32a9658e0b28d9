#pragma once
// One request read from the bytes of a connection, as they come: Beast's parser takes the start
// line, the headers and the body (by Content-Length or chunked), and refuses what is ambiguous
// (two different lengths, a length beside chunked); then the request is given to the handlers in
// the form they read: the path, the query's and a form's parameters, the parts of a multipart
// form. Nothing here waits or touches a socket, so a fuzzer drives it as a connection would.
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <functional>
#include <httplib.h>
#include <optional>
#include <string>
#include <string_view>

namespace site {

struct RequestLimits {
    size_t headerBytes = 16 * 1024;
    size_t targetBytes = 8 * 1024;
    size_t smallBody = 64 * 1024;                    // the forms of the pages
    size_t uploadBody = 8 * 1024 * 1024 + 64 * 1024; // an 8 MB picture with its form
    size_t formParts = 64;
};

class RequestReader {
public:
    // Which requests may carry a picture: decided from the method and the path, before the body.
    using UploadCheck = std::function<bool(std::string_view method, std::string_view path)>;

    RequestReader(const RequestLimits& limits, UploadCheck isUpload);

    // Takes bytes of the connection; how many it used (what follows a whole request belongs to
    // the next). Bytes that do not finish the headers are kept by the caller and given again
    // with more, as Beast's parser wants them.
    size_t feed(const char* data, size_t size);

    bool headerDone() const { return m_parser.is_header_done(); }
    bool done() const { return m_parser.is_done() && m_status == 0; }
    // The status to refuse the request with (400, 413, 414, 431, 501), or 0.
    int refusal() const { return m_status; }
    // Whether the client waits for "100 Continue" before its body.
    bool expectsContinue() const;
    // The largest body this request may have, once its headers are read.
    size_t bodyLimit() const { return m_bodyLimit; }
    // The Content-Length, when the body has one.
    std::optional<size_t> declaredLength() const {
        const auto length = m_parser.content_length();
        return length ? std::optional<size_t>(size_t(*length)) : std::nullopt;
    }
    bool keepAlive() const { return m_parser.get().keep_alive(); }
    std::string_view method() const;
    std::string_view target() const;

    // The whole request for the handlers; false (refusal() says why) when its form cannot be
    // read. Once.
    bool take(httplib::Request& req);

private:
    void headersRead();

    RequestLimits m_limits;
    UploadCheck m_isUpload;
    boost::beast::http::request_parser<boost::beast::http::string_body> m_parser;
    size_t m_bodyLimit = 0;
    int m_status = 0;
};

// The boundary of a multipart form's Content-Type, or nothing.
std::optional<std::string> multipartBoundary(std::string_view contentType);
// The parts of a multipart/form-data body by their names; false unless it is a whole form of at
// most maxParts parts.
bool parseMultipart(std::string_view body, std::string_view boundary, size_t maxParts,
                    httplib::MultipartFormDataMap& parts);

} // namespace site

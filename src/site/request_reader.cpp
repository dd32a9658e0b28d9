/*
 * Turns the bytes of one connection into one httplib request, or into a status to refuse it with.
 * feed() drives the parser step by step; as soon as the headers are complete, headersRead() judges
 * them and sets the body's own limit. Any failure is kept in m_status, after which feed() uses no
 * more bytes and done() stays false. Once done() is true, take() moves the message out and sorts
 * its body into parameters, parts or plain text.
 */
#include "site/request_reader.h"

#include "site/text_view.h"

#include <algorithm>
#include <boost/beast/http/error.hpp>
#include <cctype>

namespace site {

namespace http = boost::beast::http;

namespace {

// The value of name="..." in a part's Content-Disposition: up to the next quote, as browsers and
// the program write it (a Windows path keeps its backslashes).
std::optional<std::string> quotedParameter(std::string_view header, std::string_view name) {
    // The opening quote is part of what is sought, so an unquoted value counts as missing.
    const std::string wanted = std::string(name) + "=\"";
    size_t at = 0;
    while ((at = header.find(wanted, at)) != std::string_view::npos) {
        // A whole parameter name: "filename" must not be found inside "xfilename".
        const bool whole =
            at == 0 || header[at - 1] == ';' || header[at - 1] == ' ' || header[at - 1] == '\t';
        const size_t start = at + wanted.size();
        if (whole) {
            const size_t end = header.find('"', start);
            if (end == std::string_view::npos)
                return std::nullopt;
            return std::string(header.substr(start, end - start));
        }
        // Goes on behind a false hit: in filename="a.jpg"; name="f" the search for name first hits
        // the end of "filename", then finds the real one.
        at = start;
    }
    return std::nullopt;
}

} // namespace

RequestReader::RequestReader(const RequestLimits& limits, UploadCheck isUpload)
    : m_limits(limits)
    , m_isUpload(std::move(isUpload)) {
    m_parser.header_limit(std::uint32_t(limits.headerBytes));
    // Beast checks a declared length against this as the headers end, before headersRead()
    // can tell what the request is: the largest any request may have, then its own.
    m_parser.body_limit(std::max(limits.smallBody, limits.uploadBody));
    // Not eager, the parser stops after the headers even when body bytes follow in the same
    // buffer. That lets headersRead() set the body limit before any of the body is read.
    m_parser.eager(false);
}

std::string_view RequestReader::method() const {
    // The view points into the parser's message: it must not be used after take() has moved that
    // message out.
    const auto view = m_parser.get().method_string();
    return {view.data(), view.size()};
}

std::string_view RequestReader::target() const {
    const auto view = m_parser.get().target();
    return {view.data(), view.size()};
}

bool RequestReader::expectsContinue() const {
    const auto expect = m_parser.get()[http::field::expect];
    return startsWithNoCase(std::string_view(expect.data(), expect.size()), "100-continue");
}

// Called once by feed(), when the headers become complete. The first fault sets the status and
// ends the checks.
void RequestReader::headersRead() {
    const auto& message = m_parser.get();
    if (target().size() > m_limits.targetBytes) {
        m_status = 414;
        return;
    }
    // A transfer coding other than chunked alone would leave the body's end unknown.
    if (message.count(http::field::transfer_encoding) != 0 && !m_parser.chunked()) {
        m_status = 501;
        return;
    }
    // Still percent-encoded, unlike the path take() gives the handlers. Without a '?' it is the
    // whole target.
    const std::string_view path = target().substr(0, target().find('?'));
    m_bodyLimit =
        m_isUpload && m_isUpload(method(), path) ? m_limits.uploadBody : m_limits.smallBody;
    // Holds a chunked body to the limit as it comes, since it declares no length.
    m_parser.body_limit(m_bodyLimit);
    const auto length = m_parser.content_length();
    // The constructor's wider limit has let this length through. A 100 KB form passes that one but
    // exceeds the default 64 KB for forms, so it is refused before its body is read.
    if (length && *length > m_bodyLimit)
        m_status = 413;
}

size_t RequestReader::feed(const char* data, size_t size) {
    size_t used = 0;
    // One put() may stop after a single element, such as the headers or a chunk, so it is repeated
    // while bytes remain.
    while (m_status == 0 && !m_parser.is_done() && used < size) {
        const bool hadHeader = m_parser.is_header_done();
        boost::system::error_code error;
        const size_t n = m_parser.put(boost::asio::const_buffer(data + used, size - used), error);
        used += n;
        // Not a failure: the request is just incomplete, and the bytes not counted in the result
        // must come again with more.
        if (error == http::error::need_more) {
            // The start line alone past its limit: a long address, not long headers.
            if (!hadHeader && !m_parser.is_header_done()) {
                const std::string_view seen(data, size);
                const size_t lineEnd = seen.find('\n');
                // With the default limits, more than 8256 bytes without a line end give 414.
                // Otherwise the header limit would end the request later as 431.
                if (lineEnd == std::string_view::npos && size > m_limits.targetBytes + 64)
                    m_status = 414;
            }
            break;
        }
        if (error) {
            m_status = error == http::error::body_limit     ? 413
                       : error == http::error::header_limit ? 431
                                                            : 400;
            break;
        }
        // hadHeader was read before put(), so this holds only on the pass that finished the
        // headers.
        if (!hadHeader && m_parser.is_header_done())
            headersRead();
        if (n == 0 && !m_parser.is_done() && m_parser.is_header_done() && used == size)
            break;
    }
    return used;
}

// Call it only after done(): the parser's message is moved out. After false, req is partly filled
// and must not reach a handler.
bool RequestReader::take(httplib::Request& req) {
    auto message = m_parser.release();
    req.method = std::string(message.method_string());
    req.target = std::string(message.target());
    req.version = message.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
    const size_t question = req.target.find('?');
    // Split before decoding, so an encoded question mark stays in the path: "/a%3Fb?x=1" gives the
    // path "/a?b" and x=1. The false keeps a plus sign in the path as it is.
    req.path = httplib::detail::decode_url(req.target.substr(0, question), false);
    if (question != std::string::npos)
        httplib::detail::parse_query_text(req.target.substr(question + 1), req.params);
    for (const auto& field : message)
        req.headers.emplace(std::string(field.name_string()), std::string(field.value()));
    const std::string contentType = req.get_header_value("Content-Type");
    std::string& body = message.body();
    if (startsWithNoCase(contentType, "application/x-www-form-urlencoded")) {
        // Form fields join the query's parameters in one map, and req.body stays empty, as it does
        // for a multipart form.
        httplib::detail::parse_query_text(body, req.params);
    } else if (startsWithNoCase(contentType, "multipart/form-data")) {
        const std::optional<std::string> boundary = multipartBoundary(contentType);
        if (!boundary || !parseMultipart(body, *boundary, m_limits.formParts, req.files)) {
            m_status = 400;
            return false;
        }
    } else {
        req.body = std::move(body);
    }
    return true;
}

std::optional<std::string> multipartBoundary(std::string_view contentType) {
    size_t at = 0;
    while ((at = contentType.find(';', at)) != std::string_view::npos) {
        std::string_view parameter = trimmed(contentType.substr(at + 1));
        parameter = parameter.substr(0, parameter.find(';'));
        // Steps past this semicolon, or the next search would find it again without end.
        at += 1;
        if (!startsWithNoCase(parameter, "boundary="))
            continue;
        std::string_view value = trimmed(parameter.substr(9));
        // The size check keeps a lone quote from passing as a pair, where size() - 2 would wrap
        // round.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // RFC 2046: 1 to 70 characters.
        if (value.empty() || value.size() > 70)
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

bool parseMultipart(std::string_view body, std::string_view boundary, size_t maxParts,
                    httplib::MultipartFormDataMap& parts) {
    const std::string delimiter = "--" + std::string(boundary);
    // The line break before a delimiter belongs to the delimiter, not to the part's content.
    const std::string between = "\r\n" + delimiter;
    // Anything before the first delimiter is a preamble that nobody reads.
    size_t at = body.find(delimiter);
    // The first delimiter must open the body or follow a line break; at < 2 keeps at - 2 from
    // wrapping.
    if (at == std::string_view::npos || (at != 0 && (at < 2 || body.substr(at - 2, 2) != "\r\n")))
        return false;
    at += delimiter.size();
    for (;;) {
        // After a delimiter, "--" closes the form and whatever follows is ignored; a line break
        // opens another part; anything else makes the form invalid.
        if (body.substr(at, 2) == "--")
            return true;
        if (body.substr(at, 2) != "\r\n" || parts.size() >= maxParts)
            return false;
        at += 2;
        const size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string_view::npos)
            return false;
        httplib::MultipartFormData part;
        std::optional<std::string> name;
        std::string_view headers = body.substr(at, headersEnd - at);
        while (!headers.empty()) {
            const size_t lineEnd = headers.find("\r\n");
            const std::string_view line = headers.substr(0, lineEnd);
            // The last header line has no line break within this range, so the rest becomes empty
            // and the loop ends.
            headers = lineEnd == std::string_view::npos ? std::string_view()
                                                        : headers.substr(lineEnd + 2);
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                return false;
            const std::string_view key = trimmed(line.substr(0, colon));
            const std::string_view value = trimmed(line.substr(colon + 1));
            // The prefix together with the exact length makes a whole-name comparison that ignores
            // case.
            if (startsWithNoCase(key, "content-disposition") && key.size() == 19) {
                if (!startsWithNoCase(value, "form-data"))
                    return false;
                name = quotedParameter(value, "name");
                part.filename = quotedParameter(value, "filename").value_or(std::string());
            } else if (startsWithNoCase(key, "content-type") && key.size() == 12) {
                part.content_type = std::string(value);
            }
        }
        if (!name)
            return false;
        const size_t contentStart = headersEnd + 4;
        const size_t contentEnd = body.find(between, contentStart);
        // No delimiter after the content means a form cut short. Parts read before it remain in
        // the map.
        if (contentEnd == std::string_view::npos)
            return false;
        part.name = *name;
        part.content = std::string(body.substr(contentStart, contentEnd - contentStart));
        // The key is copied before the part is moved, because a pair builds its first member
        // first. Parts of the same name are all kept and count toward maxParts.
        parts.emplace(part.name, std::move(part));
        at = contentEnd + between.size();
    }
}

} // namespace site

/*
 * Fills httplib's answers and reads what visitors send. Each answer helper sets the status, the
 * cache rule and the body, so a handler calls one of them once per response. The readers turn
 * unusable input into a single value, empty, nullopt, nullptr or 0, which the handler must check
 * before going on.
 */
#include "site/http_util.h"

#include <QList>
#include <QStringDecoder>

namespace site::http {

void text(httplib::Response& res, int status, const QString& text) {
    res.status = status;
    res.set_header("Cache-Control", cache::Never);
    const QByteArray body = text.toUtf8() + '\n';
    res.set_content(body.constData(), size_t(body.size()), "text/plain; charset=utf-8");
}

void html(httplib::Response& res, int status, const QByteArray& page, const char* cacheControl) {
    res.status = status;
    res.set_header("Cache-Control", cacheControl);
    res.set_content(page.constData(), size_t(page.size()), "text/html; charset=utf-8");
}

void json(httplib::Response& res, const QByteArray& body) {
    res.status = 200;
    res.set_header("Cache-Control", cache::Revalidate);
    res.set_content(body.constData(), size_t(body.size()), "application/json");
}

void bytes(httplib::Response& res, const QByteArray& body, const char* contentType,
           const char* cacheControl) {
    res.status = 200;
    res.set_header("Cache-Control", cacheControl);
    res.set_content(body.constData(), size_t(body.size()), contentType);
}

QByteArray cookie(const httplib::Request& req, const char* name) {
    // The equals sign belongs to the prefix, so a search for "id" does not stop at "id2=7". The
    // first match wins.
    const QByteArray wanted = QByteArray(name) + '=';
    for (size_t i = 0, n = req.get_header_value_count("Cookie"); i < n; ++i) {
        const QByteArray header = QByteArray::fromStdString(req.get_header_value("Cookie", i));
        for (const QByteArray& part : header.split(';')) {
            const QByteArray item = part.trimmed();
            if (item.startsWith(wanted))
                return item.mid(wanted.size());
        }
    }
    return {};
}

std::string cookieHeader(const char* name, const QByteArray& value, int maxAgeSeconds,
                         bool secure) {
    // The value is written as given, so it must hold no semicolon. A Max-Age of 0 makes the
    // browser drop the cookie.
    std::string header = std::string(name) + '=' + value.toStdString() +
                         "; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(maxAgeSeconds);
    if (secure)
        header += "; Secure";
    return header;
}

std::optional<std::string> single(const httplib::Request& req, const std::string& key) {
    if (req.get_param_value_count(key) != 1)
        return std::nullopt;
    return req.get_param_value(key);
}

const httplib::MultipartFormData* singlePart(const httplib::Request& req, const std::string& name) {
    if (req.files.count(name) != 1)
        return nullptr;
    // Points into the request, so it must not outlive it.
    return &req.files.find(name)->second;
}

std::optional<QString> visitorText(const std::string& raw, int maxChars, bool multiLine) {
    // Stateless makes a sequence cut off at the end an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(raw.data(), qsizetype(raw.size())));
    if (decoder.hasError())
        return std::nullopt;
    // Forms send line ends as CR LF; a CR left alone is refused below.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n' && multiLine)
            continue;
        // C0, DEL, C1, and the marks that turn text around or hide it.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) ||
            (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF)
            return std::nullopt;
    }
    text = text.trimmed();
    // Counts UTF-16 units, so an emoji usually takes two or more.
    if (text.isEmpty() || text.size() > maxChars)
        return std::nullopt;
    return text;
}

qint64 positiveNumber(const std::string& text) {
    // Eighteen nines still fit in 64 bits, so the sum below cannot overflow. "042" gives 42; "0"
    // looks the same as a refusal.
    if (text.empty() || text.size() > 18)
        return 0;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace site::http

#pragma once
// Small pieces every handler uses: answers of each kind, cookies, single-valued parameters, and
// the one gate for text a visitor sent.
#include <QByteArray>
#include <QString>
#include <httplib.h>
#include <optional>

namespace site::http {

namespace cache {
inline constexpr const char* Never = "no-store";
inline constexpr const char* Revalidate = "no-cache";
inline constexpr const char* Hour = "public, max-age=3600";
inline constexpr const char* Day = "public, max-age=86400";
// Addressed by its content's hash: it can never change.
inline constexpr const char* Forever = "public, max-age=31536000, immutable";
} // namespace cache

// A short Russian text (the program shows it to the parent): "text/plain; charset=utf-8".
void text(httplib::Response& res, int status, const QString& text);
void html(httplib::Response& res, int status, const QByteArray& page,
          const char* cacheControl = cache::Revalidate);
void json(httplib::Response& res, const QByteArray& body);
void bytes(httplib::Response& res, const QByteArray& body, const char* contentType,
           const char* cacheControl);

// A cookie's value, or an empty string.
QByteArray cookie(const httplib::Request& req, const char* name);
// "name=value; HttpOnly; SameSite=Strict; Max-Age=...", Secure when the visitor came by https.
std::string cookieHeader(const char* name, const QByteArray& value, int maxAgeSeconds, bool secure);

// A query or form parameter that must come once: nullopt when it is missing or repeated.
std::optional<std::string> single(const httplib::Request& req, const std::string& key);

// A part of a multipart form that must come once, else nullptr.
const httplib::MultipartFormData* singlePart(const httplib::Request& req, const std::string& name);

// Text a visitor typed: valid UTF-8, no control characters (line ends only where multiLine),
// trimmed, not empty and at most maxChars long; nullopt otherwise.
std::optional<QString> visitorText(const std::string& raw, int maxChars, bool multiLine = false);

// A positive number of at most 18 digits, else 0.
qint64 positiveNumber(const std::string& text);

} // namespace site::http

#pragma once
// The two requests that send a child's work: the announcement (a GET naming the file, the child
// and the age) and the upload (a multipart form holding the JPEG).
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

namespace online {

inline const QByteArray UserAgent =
    QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)");
inline const QByteArray AcceptLanguage = QByteArrayLiteral("ru");

// site + "/write_image.php?filename=...&rebenok=...&vozrast=...": every value UTF-8 and
// percent-encoded, so spaces, "&", "+", "=" and Cyrillic arrive as typed.
QUrl announceUrl(const QUrl& site, const QString& fileName, const QString& childName,
                 const QString& age);
QUrl uploadUrl(const QUrl& site);

// Either request: the user agent, the accepted language, redirects followed (never from https
// down to plain http).
QNetworkRequest makeRequest(const QUrl& url);

struct MultipartForm {
    QByteArray boundary;
    QByteArray contentType; // "multipart/form-data; boundary=..."
    QByteArray body;
};

// One part: field "filename", the file's own name (never the local folder, which would tell the
// site the user's account name), type image/jpeg, the bytes of the file. The boundary is drawn
// again while it occurs in the file.
MultipartForm uploadForm(const QString& fileName, const QByteArray& jpeg);
// The same with a given boundary.
QByteArray uploadFormBody(const QByteArray& boundary, const QString& fileName,
                          const QByteArray& jpeg);

} // namespace online

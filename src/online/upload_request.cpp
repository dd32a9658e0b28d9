/*
 * Builds the addresses, headers and body of the announcement and the upload; nothing is sent here.
 * uploadForm picks a boundary the JPEG does not contain and has uploadFormBody frame the bytes
 * with it, so content type and body always carry the same boundary.
 */
#include "online/upload_request.h"

#include "online/site.h"

#include <QRandomGenerator>

namespace online {

namespace {

// For example "a&b c" becomes "a%26b%20c", so a value cannot end its own parameter or start
// another.
QByteArray encoded(const QString& value) {
    return QUrl::toPercentEncoding(value); // UTF-8; only letters, digits and "-._~" stay as is
}

} // namespace

QUrl announceUrl(const QUrl& site, const QString& fileName, const QString& childName,
                 const QString& age) {
    QUrl url = sitePage(site, page::Announce);
    const QByteArray query = "filename=" + encoded(fileName) + "&rebenok=" + encoded(childName) +
                             "&vozrast=" + encoded(age);
    // The values are already encoded; strict parsing takes the query as it is and does not try to
    // mend percent signs.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QUrl uploadUrl(const QUrl& site) {
    return sitePage(site, page::Upload);
}

QNetworkRequest makeRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    request.setRawHeader("Accept-Language", AcceptLanguage);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A longer chain of redirects ends the request with an error, so a redirect loop cannot go on
    // for good.
    request.setMaximumRedirectsAllowed(10);
    return request;
}

QByteArray uploadFormBody(const QByteArray& boundary, const QString& fileName,
                          const QByteArray& jpeg) {
    // The name is ours (letters, digits, ".jpg"); quotes and line ends are dropped all the
    // same, so no name could break out of its header.
    QByteArray name = fileName.toUtf8();
    name.replace('"', "").replace('\r', "").replace('\n', "");
    QByteArray body;
    body.reserve(jpeg.size() + 256);
    // The delimiter in the body is the boundary with two more dashes in front; the last one also
    // has two behind it, which ends the form.
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"filename\"; filename=\"" + name + "\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n";
    body += jpeg;
    // The line break before the closing delimiter belongs to the delimiter, so the receiver gets
    // the JPEG bytes without it.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

MultipartForm uploadForm(const QString& fileName, const QByteArray& jpeg) {
    static const char Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    MultipartForm form;
    do {
        // The fixed start has 21 characters and the random tail 24, 45 together, below the 70 that
        // multipart allows.
        form.boundary = "----RaskraskaBoundary";
        // sizeof counts the terminating zero, so 1 is taken off and the index stays within the 62
        // letters and digits.
        for (int i = 0; i < 24; ++i)
            form.boundary += Chars[QRandomGenerator::global()->bounded(int(sizeof(Chars) - 1))];
    } while (jpeg.contains(form.boundary));
    form.contentType = "multipart/form-data; boundary=" + form.boundary;
    form.body = uploadFormBody(form.boundary, fileName, jpeg);
    return form;
}

} // namespace online

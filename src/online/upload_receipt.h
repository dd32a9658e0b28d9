#pragma once
// The parent's receipt for a sent work. Our site answers an upload with the work's own page,
// opened by a secret that only the sender gets ("Страница работы: w/ID?k=SECRET", relative to
// the site's address): there the parent sees whether the work is shown yet, and can remove it.
// The program shows the address when the work is sent and keeps it beside the picture in the
// upload folder. A site that names no page (an older one) gives no receipt; the sending has
// succeeded all the same.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace online {

// The address of the work's page in the upload's answer: only a line of our site's own form,
// so nothing else a site writes can become an address the program shows. Empty when there is
// none.
QUrl receiptFromAnswer(const QUrl& site, const QByteArray& contentType, const QByteArray& body);

// The receipt beside the picture: the picture's name with ".html", a small page that opens in
// any browser, with the link to the work's page and to the gallery. Written as a whole (never
// through a link at that name); its path, or empty when it could not be written.
QString writeReceipt(const QString& picturePath, const QUrl& site, const QUrl& page,
                     qint64 sentAtSeconds);

// What the success box says: the sentence of every sending, that an adult checks the work
// before it shows, with the gallery's address; and the receipt, when there is one.
QString sentMessage(const QUrl& site, const QUrl& receipt, const QString& receiptFile);

} // namespace online

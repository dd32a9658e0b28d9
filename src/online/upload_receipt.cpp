/*
 * Takes the work's page address out of the site's answer, saves it as an HTML file beside the
 * picture and words the success message. receiptFromAnswer() comes first; its result goes to
 * writeReceipt(), and both the address and the resulting file path go to sentMessage(). An empty
 * value at either step means there is no receipt, and the message simply leaves that part out.
 */
#include "online/upload_receipt.h"

#include "core/file_replacer.h"
#include "online/site.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

namespace online {

namespace {

const QString ReceiptLine = QStringLiteral("Страница работы: ");

QUrl galleryOf(const QUrl& site) {
    return sitePage(site, page::ChildrensWorks);
}

// Full encoding turns Cyrillic in a path into percent escapes, so the file and the message show
// the same plain ASCII address.
QString shown(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QUrl receiptFromAnswer(const QUrl& site, const QByteArray& contentType, const QByteArray& body) {
    if (!contentType.trimmed().toLower().startsWith("text/plain"))
        return {};
    // Stateless decoding counts a character cut off at the end as an error instead of waiting for
    // more bytes.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is converted to QString, so hasError() has to be
    // asked after this line.
    const QString text = decode(body);
    if (decode.hasError())
        return {};
    // The work's number and its secret of 32 hexadecimal digits, nothing else.
    static const QRegularExpression receipt(
        QRegularExpression::anchoredPattern(QStringLiteral("w/([0-9]{1,18})\\?k=([0-9a-f]{32})")));
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.startsWith(ReceiptLine))
            continue;
        const QRegularExpressionMatch match = receipt.match(line.mid(ReceiptLine.size()));
        // The first line with the prefix decides: if the rest of it is malformed, later lines are
        // not tried.
        if (!match.hasMatch())
            return {};
        QUrl page = sitePage(site, QStringLiteral("/w/") + match.captured(1));
        page.setQuery(QStringLiteral("k=") + match.captured(2));
        return isOnSite(site, page) ? page : QUrl();
    }
    return {};
}

QString writeReceipt(const QString& picturePath, const QUrl& site, const QUrl& page,
                     qint64 sentAtSeconds) {
    if (page.isEmpty())
        return {};
    const QFileInfo picture(picturePath);
    // The receipt takes the picture's folder and base name: "abc.jpg" gives "abc.html".
    const QString path =
        picture.dir().filePath(picture.completeBaseName() + QStringLiteral(".html"));
    const QString when = QLocale(QLocale::Russian)
                             .toString(QDateTime::fromSecsSinceEpoch(sentAtSeconds),
                                       QStringLiteral("d MMMM yyyy, HH:mm"));
    const QString receipt = shown(page).toHtmlEscaped(),
                  gallery = shown(galleryOf(site)).toHtmlEscaped();
    // All four values go into one arg() call, which fills the markers in a single pass. In chained
    // calls, a "%20" inside an encoded address or a "%3" in a file name could be taken for a
    // marker.
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
            "<meta name=\"referrer\" content=\"no-referrer\"><title>Работа отправлена на сайт"
            "</title></head><body>\n<h1>Работа отправлена на сайт</h1>\n"
            "<p>Рисунок %1 отправлен %2.</p>\n"
            "<p>Он появится в <a href=\"%3\">работах детей</a>, когда его проверит взрослый.</p>\n"
            "<p>Страница работы: <a href=\"%4\">%4</a><br>Там видно, показан ли рисунок, и там его "
            "можно удалить с сайта. Адрес страницы открывает ее любому: не показывайте его "
            "посторонним.</p>\n</body></html>\n")
            .arg(picture.fileName().toHtmlEscaped(), when, gallery, receipt);
    return core::FileReplacer::write(path, html.toUtf8()) ? path : QString();
}

QString sentMessage(const QUrl& site, const QUrl& receipt, const QString& receiptFile) {
    // Each address on a line of its own: the box wraps long lines, and an address broken in
    // two is hard to read out or type.
    QString text = QStringLiteral("Рисунок успешно закачен на сайт!\nОн появится в работах детей, "
                                  "когда его проверит взрослый:\n%1")
                       .arg(shown(galleryOf(site)));
    // Without a page address the saved file is not mentioned either, even if a path was passed.
    if (receipt.isEmpty())
        return text;
    text += QStringLiteral("\nПосмотреть, показан ли он, или удалить его с сайта можно на его "
                           "странице:\n%1")
                .arg(shown(receipt));
    // The page may be known although its file could not be written; the message then gives the
    // address alone.
    if (!receiptFile.isEmpty())
        text += QStringLiteral("\nАдрес страницы сохранен рядом с рисунком:\n%1")
                    .arg(QDir::toNativeSeparators(receiptFile));
    return text;
}

} // namespace online

/*
 * Turns the state of a network reply into short phrases for messages. They carry no closing full
 * stop, since callers build them into sentences of their own.
 */
#include "online/network_failure.h"

#include "core/plain_text.h"

#include <QNetworkReply>

namespace online {

QString shownHost(const QNetworkReply& reply) {
    return core::plainLine(reply.url().host(), 60);
}

// Errors without a case of their own, timeouts among them, get the general phrase with the host.
// The redirect phrase leaves the host out.
QString connectionFailure(const QNetworkReply& reply) {
    const QString host = shownHost(reply);
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("сайт перенаправил запрос по неверному адресу");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("нет связи с сайтом %1: он не принимает соединения").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("нет связи с сайтом %1: такой адрес не найден").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("нет связи с сайтом %1: он прервал соединение").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("нет связи с сайтом %1: не удалось установить защищённое соединение")
            .arg(host);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("нет связи с сайтом %1 через прокси-сервер").arg(host);
    default:
        return QStringLiteral("нет связи с сайтом %1").arg(host);
    }
}

int httpStatus(const QNetworkReply& reply) {
    // A missing attribute is an invalid QVariant, which toInt() turns into 0.
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString shownDuration(int ms) {
    // Only exact minutes are shown as minutes: 120000 gives 2 minutes, but 90000 gives 90 seconds.
    if (ms >= 60000 && ms % 60000 == 0)
        return QStringLiteral("%1 мин").arg(ms / 60000);
    // Rounds up, so 1500 ms shows as 2 seconds and a short limit never as 0.
    return QStringLiteral("%1 с").arg((ms + 999) / 1000);
}

} // namespace online

/*
 * Judges the connection from what the computer itself knows: no request goes to the target, so
 * true does not promise that the site will answer.
 */
#include "online/connection.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QNetworkInterface>

namespace online {

namespace {

bool isLoopback(const QUrl& target) {
    const QString host = target.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool someInterfaceIsUp() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool isConnected(const QUrl& target) {
    if (isLoopback(target))
        return true;
    // Loaded once; the backend keeps its report current from then on.
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (loaded && QNetworkInformation::instance()) {
        const auto reach = QNetworkInformation::instance()->reachability();
        // Only Disconnected means no; a reach limited to the local network still counts as
        // connected. Unknown falls through to the interfaces.
        if (reach != QNetworkInformation::Reachability::Unknown)
            return reach != QNetworkInformation::Reachability::Disconnected;
    }
    return someInterfaceIsUp();
}

} // namespace online

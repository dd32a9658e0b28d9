/*
 * Turns typed or received text into http or https addresses and decides which belong to the site.
 * A base cleaned by siteFromSetting() has no final slash, so sitePage() appends a path that begins
 * with one, while siteFolder() adds the slash that relative addresses need. An empty QUrl stands
 * for a refused address throughout.
 */
#include "online/site.h"

namespace online {

QUrl siteFromSetting(const QString& setting, const QString& fallback) {
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    const bool ok =
        url.isValid() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
    if (ok) {
        QUrl site = url.adjusted(QUrl::StripTrailingSlash);
        if (site.path() == QLatin1String("/"))
            site.setPath(QString());
        return site;
    }
    // The second call has an empty fallback, so a bad fallback ends in an empty address instead of
    // endless recursion.
    return fallback.isEmpty() ? QUrl() : siteFromSetting(fallback, QString());
}

QUrl webAddressFromSetting(const QString& setting) {
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    const bool ok =
        url.isValid() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        !url.host().isEmpty() && url.userInfo().isEmpty();
    return ok ? url : QUrl();
}

QUrl webAddressUnder(const QUrl& site, const QString& address) {
    const QUrl given(address.trimmed(), QUrl::StrictMode);
    if (!given.isValid() || given.isEmpty())
        return {};
    return webAddressFromSetting(site.resolved(given).toString(QUrl::FullyEncoded));
}

bool isOnSite(const QUrl& site, const QUrl& address) {
    if (address.host().isEmpty() || address.host().compare(site.host(), Qt::CaseInsensitive) != 0)
        return false;
    const auto usualPort = [](const QUrl& url) {
        return url.scheme() == QLatin1String("https") ? 443 : 80;
    };
    const int sitePort = site.port(usualPort(site)), port = address.port(usualPort(address));
    if (address.scheme() == site.scheme())
        return port == sitePort;
    return site.scheme() == QLatin1String("http") && address.scheme() == QLatin1String("https") &&
           port == 443;
}

QUrl siteFolder(const QUrl& site) {
    QUrl folder = site;
    // Encoded text with StrictMode keeps "%2F" an escape; decoded, it would become a real slash.
    if (!folder.path().endsWith(QLatin1Char('/')))
        folder.setPath(folder.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::StrictMode);
    return folder;
}

QUrl sitePage(const QUrl& site, const QString& path) {
    QUrl url = site;
    url.setPath(site.path(QUrl::FullyEncoded) + path, QUrl::StrictMode);
    return url;
}

} // namespace online

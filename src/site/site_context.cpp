/*
 * Holds what the handlers share and decides whose request it is. Forwarded headers count only when
 * the peer itself is on the list of trusted proxies; otherwise the peer's address stands.
 */
#include "site/site_context.h"

#include "site/client_address.h"
#include "site/worker_pool.h"

#include <QDateTime>
#include <QHostAddress>

namespace site {

// m_options must stay declared before the shelf and the cache, which are built from it. The
// widening to qint64 comes before the multiplication: 4096 MB is 4294967296 bytes, too many for an
// int.
SiteContext::SiteContext(SiteOptions options)
    : m_options(std::move(options))
    , m_shelf(m_options.packFolder)
    , m_pictures(qint64(m_options.pictureCacheMegabytes) * 1024 * 1024) {}

Store& SiteContext::store() {
    return WorkerPool::store();
}

qint64 SiteContext::now() const {
    return QDateTime::currentSecsSinceEpoch();
}

Group SiteContext::siteItself() const {
    Group group;
    group.uploadsPerHour = m_options.uploadsPerHour;
    return group;
}

bool SiteContext::fromTrustedProxy(const httplib::Request& req) const {
    // The peer is written in QHostAddress's own form, as the option parser wrote the list, so two
    // spellings of one IPv6 address match.
    return !m_options.trustedProxies.isEmpty() &&
           m_options.trustedProxies.contains(
               QHostAddress(QString::fromStdString(req.remote_addr)).toString());
}

QString SiteContext::clientAddress(const httplib::Request& req) const {
    const QString peer = QString::fromStdString(req.remote_addr);
    // The header test also guards the index below: with no such header, the count minus one would
    // wrap round.
    if (!fromTrustedProxy(req) || !req.has_header("X-Forwarded-For"))
        return peer;
    // The proxy appends the address it saw; anything before it the client may have written.
    const QString forwarded =
        QString::fromStdString(
            req.get_header_value("X-Forwarded-For",
                                 req.get_header_value_count("X-Forwarded-For") - 1))
            .section(QLatin1Char(','), -1)
            .trimmed();
    // Text that is no IP address, such as "unknown" or a name, falls back to the proxy's own
    // address.
    const QHostAddress address(forwarded);
    return address.isNull() ? peer : address.toString();
}

QString SiteContext::clientKey(const httplib::Request& req) const {
    return addressKey(clientAddress(req));
}

bool SiteContext::viaHttps(const httplib::Request& req) const {
    return fromTrustedProxy(req) && req.get_header_value("X-Forwarded-Proto") == "https";
}

} // namespace site

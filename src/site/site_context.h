#pragma once
// What every handler of the site shares: the options, the pack shelf, the clock, and who the
// client is.
#include "site/group.h"
#include "site/pack_shelf.h"
#include "site/picture_cache.h"
#include "site/site_options.h"

#include <httplib.h>

namespace site {

class Store;

class SiteContext {
public:
    explicit SiteContext(SiteOptions options);

    const SiteOptions& options() const { return m_options; }
    PackShelf& shelf() { return m_shelf; }
    PictureCache& pictures() { return m_pictures; }
    // The store of the thread serving the request.
    Store& store();
    // Seconds since 1970.
    qint64 now() const;
    // The site's own gallery at its root, with the limits of the options.
    Group siteItself() const;

    // The client's address: the peer's, or when the peer is a trusted proxy, the address it
    // reports last in X-Forwarded-For.
    QString clientAddress(const httplib::Request& req) const;
    // Who the client is for the limits: its address, an IPv6 one by its /64.
    QString clientKey(const httplib::Request& req) const;
    // Whether the visitor reached the site over https (a trusted proxy says so).
    bool viaHttps(const httplib::Request& req) const;

private:
    bool fromTrustedProxy(const httplib::Request& req) const;

    SiteOptions m_options;
    PackShelf m_shelf;
    PictureCache m_pictures;
};

} // namespace site

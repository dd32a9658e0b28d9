#pragma once
// The product web site: its base address (a setting) and the pages the program opens on it.
#include <QString>
#include <QUrl>

namespace online {

// Used while the settings name no site of their own.
inline const QString DefaultSiteAddress = QStringLiteral("https://raskraska.zorbello.ru");

// The base address from a setting: an http or https address of a host, with nothing but an
// optional path after it. Anything else (another scheme, a query, user names) would send the
// child's work or the browser somewhere no one meant, so it gives the fallback instead.
QUrl siteFromSetting(const QString& setting, const QString& fallback = DefaultSiteAddress);

// Any http or https address of a host (a download may carry a query); empty for anything else.
QUrl webAddressFromSetting(const QString& setting);

// An address the site gives (a pack, a picture, a download): relative ones are under the site;
// anything but an http or https address of a host gives empty.
QUrl webAddressUnder(const QUrl& site, const QString& address);

// Whether an address is on the site's own host: the same host and port, in the same scheme or
// moved up from http to https on its usual port. What the site lists and where it sends a request
// on must be there, so a list cannot send the program to fetch from anyone else.
bool isOnSite(const QUrl& site, const QUrl& address);

// A page under the site: the base address and the path, with no query part.
QUrl sitePage(const QUrl& site, const QString& path);

// The site's address as a folder, with its final slash ("https://site/g/k7m2qa9x/"): what the
// addresses our site lists (packs, their pictures) are relative to, a group's address too.
QUrl siteFolder(const QUrl& site);

// The pages the program links to.
namespace page {
inline const QString Home;
inline const QString ChildrensWorks = QStringLiteral("/baby.php");
inline const QString SendPages = QStringLiteral("/raski.php");
inline const QString Pages = QStringLiteral("/raskraski.php");
inline const QString Announce = QStringLiteral("/write_image.php");
inline const QString Upload = QStringLiteral("/get_image.php");
inline const QString VersionNotice = QStringLiteral("/version.json");
} // namespace page

} // namespace online

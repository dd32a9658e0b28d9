#pragma once
// The pages for families: the home page, the children's works ("/baby.php", a page of its own
// for each work), the page packs ("/raskraski.php", "/packs.json" for programs), the form for a
// parent's drawing ("/raski.php") and the new-version notice ("/version.json").
#include "site/pack_shelf.h"
#include "site/store.h"

#include <QByteArray>
#include <QList>
#include <httplib.h>

namespace site {

class SiteContext;

namespace family {

inline constexpr int WorksPerPage = 24;
inline constexpr int MaxTitleChars = 60;

// The settings behind /version.json.
namespace key {
inline const QString Version = QStringLiteral("version");
inline const QString VersionDate = QStringLiteral("version_date");
inline const QString VersionChanges = QStringLiteral("version_changes");
inline const QString Download = QStringLiteral("download");
} // namespace key

QByteArray homePage(const QList<Work>& latest);
QByteArray galleryPage(const QList<Work>& works, int page, bool hasNext);
QByteArray workPage(const Work& work);
QByteArray packsPage(const QList<PackInfo>& packs);
QByteArray drawingForm(const QString& problem = QString(), const QString& title = QString());
QByteArray drawingThanks(const QString& title);
// A page saying why something is not there or not accepted.
QByteArray messagePage(const QString& title, const QString& text);

// What programs read: the packs with their addresses relative to the site's address.
QByteArray packsJson(const QList<PackInfo>& packs);
// Empty when the site's owner has not set a version.
QByteArray versionJson(const QString& version, const QString& date, const QString& changes,
                       const QString& download);

void route(httplib::Server& server, SiteContext& context);

} // namespace family
} // namespace site

#pragma once
// The pages for families: the home page, the children's works ("/baby.php", a page of its own
// for each work), the page packs ("/raskraski.php", "/packs.json" for programs), the form for a
// parent's drawing ("/raski.php") and the new-version notice ("/version.json"). The handlers
// parse, check and call the store; what the pages look like is in family_views.
#include "site/router.h"
#include <QString>

namespace site {

class SiteContext;

namespace family {

// The settings behind /version.json.
namespace key {
inline const QString Version = QStringLiteral("version");
inline const QString VersionDate = QStringLiteral("version_date");
inline const QString VersionChanges = QStringLiteral("version_changes");
inline const QString Download = QStringLiteral("download");
} // namespace key

void route(Router& router, SiteContext& context);

} // namespace family
} // namespace site

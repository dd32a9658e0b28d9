#pragma once
// The two requests the desktop program sends with a child's work, taken exactly as it sends
// them: the announcement (GET /write_image.php?filename=&rebenok=&vozrast=) and the upload
// (POST /get_image.php, a multipart form with the JPEG in the field "filename"). Each answers 200
// with a short text, or a 4xx with a short Russian reason the program can show the parent.
#include "site/router.h"
#include <QString>

namespace site {

class SiteContext;

namespace program {

inline constexpr int MaxNameChars = 60;
inline constexpr int MaxAgeChars = 20;

// Ten letters or digits of the Latin alphabet and ".jpg": the names the program makes.
bool isUploadName(const QString& name);

void route(Router& router, SiteContext& context);

} // namespace program
} // namespace site

#pragma once
// The two requests the desktop program sends with a child's work, taken exactly as it sends
// them: the announcement (GET /write_image.php?filename=&rebenok=&vozrast=) and the upload
// (POST /get_image.php, a multipart form with the JPEG in the field "filename"), at the root or
// under a group's address. Each answers 200 with a short text, or a 4xx with a short Russian
// reason the program can show the parent. The upload's answer also names the work's own page
// with its secret, the parent's receipt: a second line "Страница работы: w/ID?k=SECRET",
// relative to the address the program sent to.
#include "site/router.h"
#include <QString>

namespace site {

class SiteContext;

namespace program {

inline constexpr int MaxNameChars = 60;
inline constexpr int MaxAgeChars = 20;
// The secret of a work's page: 16 random bytes, 32 hexadecimal digits.
inline constexpr int ReceiptBytes = 16;
inline constexpr const char* ReceiptLine = "Страница работы: ";

// "w/ID?k=SECRET": the work's own page, relative to the site's (or the group's) address.
QString receiptAddress(qint64 id, const QByteArray& secret);

// Ten letters or digits of the Latin alphabet and ".jpg": the names the program makes.
bool isUploadName(const QString& name);

void route(Router& router, SiteContext& context);

} // namespace program
} // namespace site

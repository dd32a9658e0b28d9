// The site's reading of a JPEG's markers on any bytes, before a decoder sees them: what it says
// of the shape, and the picture alone it keeps. Properties: the kept picture is a JPEG of the
// same shape, no larger than what came with our header, and keeping it again changes nothing.
#include "check.h"
#include "site/jpeg_shape.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const site::JpegShape shape = site::JpegShape::of(bytes);
    const QByteArray kept = site::JpegShape::pictureOnly(bytes);
    if (kept.isEmpty())
        return 0;
    check(shape.verdict == site::JpegShape::Verdict::Fine);
    check(kept.startsWith("\xff\xd8\xff\xe0") && kept.endsWith("\xff\xd9"));
    check(kept.size() <= bytes.size() + 20);
    const site::JpegShape again = site::JpegShape::of(kept);
    check(again.verdict == site::JpegShape::Verdict::Fine && again.width == shape.width &&
          again.height == shape.height && again.scans == shape.scans &&
          again.progressive == shape.progressive);
    check(site::JpegShape::pictureOnly(kept) == kept);
    return 0;
}

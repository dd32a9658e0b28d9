#pragma once
// JPEG pictures through libjpeg-turbo's own API, straight into an RGB32 buffer of the page
// allocator: about twice as fast as Qt's reader, and able to reduce the picture while it
// decodes (by 1/8 to 8/8, in eighths).
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <climits>

namespace canvas {

struct JpegPicture {
    enum class Status {
        Ok,
        OtherColours, // CMYK or YCCK, which libjpeg-turbo does not turn into RGB
        Damaged,
        TooLarge, // even the smallest reduction passes PageLoader::MaxDecodedBytes
    };
    Status status = Status::Damaged;
    QImage image; // Format_RGB32, when Ok
    QSize full;   // the picture's own size, when known
};

// Decodes at the smallest of the decoder's quick scales (1/8, 1/4, 1/2, 1) whose longer side is
// at least `leastSide`, among those within PageLoader::MaxDecodedBytes; else at the smallest of
// its other eighths that reaches it; where none does, at the largest within. So leastSide =
// INT_MAX decodes at full size wherever that fits.
// `quick`: the decoder's faster, coarser steps (the colours' half-size planes doubled by
// repeating, not by blending neighbours; the fast inverse DCT), for a photo that is reduced and
// smoothed after.
JpegPicture decodeJpeg(const QByteArray& bytes, int leastSide = INT_MAX, bool quick = false);

} // namespace canvas

#include "canvas/jpeg_decoder.h"

#include "canvas/page_loader.h"
#include "canvas/raster_buffer.h"

#include <QSysInfo>
#include <algorithm>
#include <turbojpeg.h>

namespace canvas {

namespace {

struct Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor() {
        if (handle)
            tjDestroy(handle);
    }
};

QSize scaled(QSize full, tjscalingfactor f) {
    return {TJSCALED(full.width(), f), TJSCALED(full.height(), f)};
}

// Whether libjpeg-turbo turns the blocks back at this scale with its vector code: 1/8, 1/4, 1/2
// and 1. The other eighths take plain loops, which cost more than decoding at the next quick
// scale up and reducing after (a 1600 x 1203 photo: 7.9 ms at 6/8, 5.5 ms whole).
bool quickScale(tjscalingfactor f) {
    return f.denom > 0 && 8 % f.denom == 0 &&
           (f.num * 8 / f.denom & (f.num * 8 / f.denom - 1)) == 0;
}

// The scale decodeJpeg() decodes at; 0/0 when even the smallest passes the memory limit.
tjscalingfactor chooseScale(QSize full, int leastSide) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor largest{0, 0}, enough{0, 0}, quick{0, 0};
    auto below = [](tjscalingfactor a, tjscalingfactor b) { // a < b
        return qint64(a.num) * b.denom < qint64(b.num) * a.denom;
    };
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        const QSize size = scaled(full, f);
        if (f.num > f.denom || !PageLoader::fitsMemory(size))
            continue;
        if (!largest.num || below(largest, f))
            largest = f;
        if (std::max(size.width(), size.height()) < leastSide)
            continue;
        if (!enough.num || below(f, enough))
            enough = f;
        if (quickScale(f) && (!quick.num || below(f, quick)))
            quick = f;
    }
    return quick.num ? quick : enough.num ? enough : largest;
}

} // namespace

JpegPicture decodeJpeg(const QByteArray& bytes, int leastSide, bool quick) {
    JpegPicture result;
    Decompressor jpeg;
    if (!jpeg.handle)
        return result;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    const bool header = tjDecompressHeader3(jpeg.handle, data, size, &width, &height, &subsampling,
                                            &colourSpace) == 0;
    if (!header || width <= 0 || height <= 0)
        return result;
    result.full = QSize(width, height);
    if (colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK) {
        result.status = JpegPicture::Status::OtherColours;
        return result;
    }
    const tjscalingfactor scale = chooseScale(result.full, leastSide);
    const QSize decode = scale.num ? scaled(result.full, scale) : QSize();
    QImage decoded = decode.isEmpty() ? QImage() : allocateImage(decode);
    if (decoded.isNull()) {
        result.status = JpegPicture::Status::TooLarge;
        return result;
    }
    // Format_RGB32 is 0xffRRGGBB in native order. The BGRA/ARGB layouts are BGRX/XRGB with the
    // fourth byte set to 0xff (in the X layouts it is left undefined).
    const int pixelFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRA : TJPF_ARGB;
    // A warning (a file cut short, stray bytes after the picture) still gives a whole picture,
    // as Qt's reader gives it; only an error refuses. LIMITSCANS stops a progressive file of
    // endless scans.
    const int flags = TJFLAG_LIMITSCANS | (quick ? TJFLAG_FASTUPSAMPLE | TJFLAG_FASTDCT : 0);
    if (tjDecompress2(jpeg.handle, data, size, decoded.bits(), decode.width(),
                      int(decoded.bytesPerLine()), decode.height(), pixelFormat, flags) != 0 &&
        tjGetErrorCode(jpeg.handle) != TJERR_WARNING)
        return result;
    result.status = JpegPicture::Status::Ok;
    result.image = std::move(decoded);
    return result;
}

} // namespace canvas

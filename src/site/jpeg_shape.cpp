#include "site/jpeg_shape.h"

namespace site {

namespace {

int word(QByteArrayView bytes, qsizetype at) {
    return (uchar(bytes[at]) << 8) | uchar(bytes[at + 1]);
}

bool isFrame(uchar marker) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

// One walk over the segments for both readings: each segment with its marker (a scan with its
// coded data after it) is handed to `keep`. The verdict of the markers.
template <typename Keep> static JpegShape walk(QByteArrayView bytes, Keep keep);

JpegShape JpegShape::of(QByteArrayView bytes) {
    return walk(bytes, [](uchar, QByteArrayView) {});
}

QByteArray JpegShape::pictureOnly(QByteArrayView bytes) {
    // Version 1.1, no unit, a 1:1 aspect, no thumbnail.
    static const char jfif[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00"
                               "\x00";
    QByteArray out(jfif, sizeof jfif - 1);
    out.reserve(bytes.size() + 32);
    bool adobe = false;
    const JpegShape shape = walk(bytes, [&](uchar marker, QByteArrayView segment) {
        // The tables, the frame, the restart interval and the scans: what the picture is.
        if (marker == 0xDB || marker == 0xC4 || marker == 0xDD || isFrame(marker) || marker == 0xDA)
            out += segment;
        adobe = adobe || marker == 0xEE;
    });
    if (shape.verdict != Verdict::Fine || adobe)
        return {};
    return out + QByteArray("\xFF\xD9", 2);
}

template <typename Keep> static JpegShape walk(QByteArrayView bytes, Keep keep) {
    using Verdict = JpegShape::Verdict;
    JpegShape shape;
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8 ||
        uchar(bytes[2]) != 0xFF)
        return shape;
    shape.verdict = Verdict::Damaged;
    bool framed = false;
    qsizetype at = 2;
    while (at < bytes.size()) {
        if (uchar(bytes[at]) != 0xFF)
            return shape; // a segment must follow another directly
        while (at < bytes.size() && uchar(bytes[at]) == 0xFF)
            ++at; // fill bytes
        if (at >= bytes.size())
            return shape;
        const uchar marker = uchar(bytes[at++]);
        if (marker == 0xD9) { // the end of the picture
            if (framed && shape.scans > 0)
                shape.verdict = Verdict::Fine;
            return shape;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue; // markers without a length
        if (marker == 0x00 || marker == 0xD8 || at + 2 > bytes.size())
            return shape;
        const int length = word(bytes, at);
        if (length < 2 || at + length > bytes.size())
            return shape;
        const QByteArrayView segment = bytes.sliced(at + 2, length - 2);
        const qsizetype start = at - 2;
        at += length;
        if (isFrame(marker)) {
            if (framed || segment.size() < 6)
                return shape;
            framed = true;
            shape.progressive = marker == 0xC2;
            shape.height = word(segment, 1);
            shape.width = word(segment, 3);
            const int precision = uchar(segment[0]);
            const int components = uchar(segment[5]);
            if (marker > 0xC2 || precision != 8 || (components != 1 && components != 3)) {
                shape.verdict = Verdict::Unsupported;
                return shape;
            }
            // A height of 0 is given later in a DNL marker, which nobody writes but attackers.
            if (shape.width == 0 || shape.height == 0)
                return shape;
            keep(marker, bytes.sliced(start, at - start));
            continue;
        }
        if (marker != 0xDA) {
            if (!isFrame(marker))
                keep(marker, bytes.sliced(start, at - start));
            continue;
        }
        if (!framed)
            return shape;
        ++shape.scans;
        // The scan's coded data runs to the next marker: a 0xFF not followed by 0x00 (a coded
        // 0xFF) or by a restart marker.
        while (at + 1 < bytes.size()) {
            if (uchar(bytes[at]) == 0xFF) {
                const uchar next = uchar(bytes[at + 1]);
                if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF)
                    break;
            }
            ++at;
        }
        if (at + 1 >= bytes.size())
            return shape; // cut short inside a scan
        keep(marker, bytes.sliced(start, at - start));
    }
    return shape;
}

} // namespace site

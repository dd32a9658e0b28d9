#pragma once
// What a JPEG file says of itself, read from its markers without decoding a pixel: the kind of
// frame, its size and precision, and how many scans the picture is drawn in. A progressive
// picture is decoded once per scan, so a small file of thousands of scans costs seconds of a
// core; the shape tells before the decoder starts.
#include <QByteArray>
#include <QByteArrayView>

namespace site {

struct JpegShape {
    enum class Verdict {
        Fine,
        NotJpeg,     // does not start as a JPEG
        Damaged,     // the markers do not hold together, or end before the picture does
        Unsupported, // 12-bit, lossless, arithmetic or hierarchical: not what cameras and
                     // our program write
    };
    Verdict verdict = Verdict::NotJpeg;
    int width = 0;
    int height = 0;
    int scans = 0;
    bool progressive = false;

    static JpegShape of(QByteArrayView bytes);

    // The picture alone, as a JPEG: its tables, frame and scans as they are, under a plain
    // JFIF header of ours; no metadata segment of the sender's (APPn, comments, a JFIF
    // thumbnail) and nothing after the picture's end. Empty unless the markers hold together,
    // or when an Adobe segment says how to read the colours (it must then be decoded anew).
    static QByteArray pictureOnly(QByteArrayView bytes);
};

} // namespace site

#pragma once
// What a picture sent to the site becomes before it is kept: checked (its markers first, then
// every scan read by the decoder), stripped of everything of the sender's file but the picture
// (a child's colour JPEG is kept as it came, less its metadata; anything else is decoded and
// encoded again), and a small copy made for the lists.
#include "site/store.h"

#include <QByteArrayView>
#include <QImage>
#include <functional>

namespace site {

class PictureMaker {
public:
    static constexpr int MaxSide = 4096;
    static constexpr qint64 MaxBytes = 8LL * 1024 * 1024;
    static constexpr int ThumbSide = 320;
    // Line drawings are kept at most this large: the program fits a page to its window anyway.
    static constexpr int DrawingSide = 2000;
    static constexpr int JpegQuality = 85;
    static constexpr int ThumbQuality = 80;
    // A progressive JPEG is decoded once per scan. Cameras and editors write up to a dozen; a
    // picture may have at most MaxScans, and its pixels times its scans at most DecodeWork (a
    // 4096 x 4096 picture of 12 scans, about 200 ms of one core here).
    static constexpr int MaxScans = 32;
    static constexpr qint64 DecodeWork = 4096LL * 4096 * 12;

    enum class Refusal { None, TooLarge, TooComplex, NotPicture, Unsupported, Damaged };
    struct Result {
        Refusal refusal = Refusal::None;
        Picture picture;
    };

    // A child's work: a JPEG, stored as a JPEG of the same size with nothing of its sender's
    // file but the picture.
    static Result fromJpeg(QByteArrayView bytes);
    // A parent's line drawing (PNG or JPEG): lines made pure black, so the page fills as the
    // program's own pages do; stored as PNG.
    static Result fromDrawing(QByteArrayView bytes);

    // The size of a picture fitted inside side x side, never enlarged.
    static QSize fitted(QSize size, int side);
    // An RGB32 image as a baseline JPEG (4:2:0), nothing but the picture.
    static QByteArray encodeJpeg(const QImage& rgb32, int quality);
    // An image as a PNG file; empty when it cannot be written.
    static QByteArray png(const QImage& image);

    // Whether a JPEG may be decoded at all, from its markers alone.
    static Refusal checkJpeg(QByteArrayView bytes);
    // The smallest size the decoder can reduce a picture to (1/8 to 1 of it) that still holds
    // `wanted`.
    static QSize decodedSize(QSize full, QSize wanted);

private:
    static Result refused(Refusal refusal);
    // A colour or grey JPEG of a size already checked: the picture alone kept, the small copy
    // decoded small. No image (and no refusal) when it must be decoded anew instead.
    static Result rewritten(QByteArrayView bytes, QSize size);
    // The picture and its small copy, each encoded as encode(image, small) says.
    static Result kept(const QImage& image,
                       const std::function<QByteArray(const QImage&, bool)>& encode);
};

} // namespace site

#include "library/photo_page.h"

#include "library/colour_edges.h"
#include "library/small_parts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace library {

namespace {

// The page's pixels from the lines (non-zero: black); returns how many are black.
qint64 paintPage(const cv::Mat& lines, QImage& page) {
    qint64 black = 0;
    for (int y = 0; y < lines.rows; ++y) {
        const uchar* m = lines.ptr<uchar>(y);
        auto* out = reinterpret_cast<quint32*>(page.scanLine(y));
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xFF000000u)),
                      colour = _mm_set1_epi32(0x00FFFFFF);
        for (; x + 16 <= lines.cols; x += 16) {
            const __m128i white =
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)), zero);
            black += 16 - std::popcount(unsigned(_mm_movemask_epi8(white)));
            const __m128i lo = _mm_unpacklo_epi8(white, white),
                          hi = _mm_unpackhi_epi8(white, white);
            const __m128i quads[4] = {_mm_unpacklo_epi16(lo, lo), _mm_unpackhi_epi16(lo, lo),
                                      _mm_unpacklo_epi16(hi, hi), _mm_unpackhi_epi16(hi, hi)};
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * k),
                                 _mm_or_si128(opaque, _mm_and_si128(quads[k], colour)));
        }
#endif
        for (; x < lines.cols; ++x) {
            out[x] = m[x] ? 0xFF000000u : 0xFFFFFFFFu;
            black += m[x] != 0;
        }
    }
    return black;
}

// The working pictures, kept from one page to the next on this thread (the dialog makes the
// page again at every step of its slider): freshly mapped memory costs a fault per 4 KB.
struct Scratch {
    cv::Mat colour, median, channels[4], lines;
};

// The photo as it comes from the decoder (Format_RGB32: B, G, R, 0xFF in memory), or with
// alpha: four bytes a pixel either way.
QImage asColours(const QImage& photo) {
    return photo.format() == QImage::Format_RGB32 || photo.format() == QImage::Format_ARGB32
               ? photo
               : photo.convertToFormat(QImage::Format_RGB32);
}

cv::Mat matOf(const QImage& rgb) {
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar*>(rgb.constBits()),
                   size_t(rgb.bytesPerLine()));
}

double reduction(cv::Size size) {
    return std::min(1.0, double(PhotoPage::MaxSide) / std::max(size.width, size.height));
}

bool needsReducing(cv::Size size) {
    return reduction(size) < 1.0;
}

cv::Size reducedSize(cv::Size size) {
    const double scale = reduction(size);
    return {std::max(1, int(size.width * scale)), std::max(1, int(size.height * scale))};
}

// The photo reduced to the working size before anything else is done, so no work goes into
// pixels the page does not keep. A decoded photo is at most twice the working size, where
// sampling between neighbours is as good as averaging under the smoothing that follows; a
// larger one is averaged by area. Into `out` as it is where it has the size already.
void reduce(const cv::Mat& source, cv::Mat& out) {
    cv::resize(source, out, reducedSize(source.size()), 0, 0,
               reduction(source.size()) > 0.5 ? cv::INTER_LINEAR : cv::INTER_AREA);
}

} // namespace

QImage PhotoPage::workingPhoto(const QImage& photo) {
    const QImage rgb = asColours(photo);
    const cv::Mat source = matOf(rgb);
    if (photo.isNull() || !needsReducing(source.size()))
        return rgb;
    const cv::Size size = reducedSize(source.size());
    QImage reduced(size.width, size.height, rgb.format());
    cv::Mat out = matOf(reduced);
    reduce(source, out);
    return reduced;
}

PhotoPage::Result PhotoPage::make(const QImage& photo, int detail) {
    Result result;
    if (photo.isNull())
        return result;
    detail = std::clamp(detail, LeastDetail, MostDetail);
    const double more = double(detail - LeastDetail) / (MostDetail - LeastDetail); // 0 .. 1

    thread_local Scratch work;
    const QImage rgb = asColours(photo);
    const cv::Mat source = matOf(rgb);
    cv::Mat colour = source;
    if (needsReducing(source.size())) {
        colour = work.colour;
        reduce(source, colour);
        work.colour = colour;
    }

    // At the working size, in colour: a change of colour counts as an edge as much as one of
    // brightness, so a blue box on a grey ground of the same lightness still has an outline.
    // Two 3 x 3 medians take the grain out and keep steps sharp; then each channel is smoothed
    // (less detail smooths harder: shading and texture inside the shapes make no lines), and at
    // each pixel the gradient of the channel that changes most is kept, as Canny does for a
    // colour picture.
    const double sigma = 1.5 * (1.6 - 0.8 * more);
    cv::medianBlur(colour, work.median, 3);
    cv::medianBlur(work.median, work.median, 3);
    // The four channels apart (OpenCV's own split, a tenth of a millisecond where picking three
    // of them took half of one); the fourth, alpha, is not used.
    cv::split(work.median, work.channels);
    cv::Mat planes[3] = {work.channels[0], work.channels[1], work.channels[2]};
    for (cv::Mat& plane : planes)
        cv::GaussianBlur(plane, plane, cv::Size(5, 5), sigma);

    // Edges with hysteresis: only strong edges start a line, which weak ones may continue. The
    // blur weakens a faint edge as well as the grain: with more detail the thresholds come down
    // to 72 % as well, so a strip 12 levels lighter than its ground still gets its outline at
    // the most detail, while grain of +-15 makes none.
    const double kept = 1 - 0.28 * more;
    const double high = (90 - 55 * more) * kept;
    cv::Mat& lines = work.lines;
    colourEdges(planes, high / 2, high, lines);
    // Broken outlines are joined (a closing), then thickened so the page's lines survive being
    // shown smaller and stay closed for a 4-connected fill.
    const int side = std::max(lines.cols, lines.rows);
    const int join = 2 * std::max(1, side / 400) + 1; // 5 px at the working size
    cv::morphologyEx(lines, lines, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(join, join)));
    cv::dilate(lines, lines, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));

    // Specks: short bits of line. Then areas a child cannot fill: they join the outline.
    const double area = double(lines.cols) * lines.rows;
    const int minSpeck = std::max(24, int(area * (0.00012 - 0.0001 * more)));
    dropSmallParts(lines.ptr<uchar>(), lines.cols, lines.rows, qsizetype(lines.step), 8, minSpeck,
                   true, 0);
    const int minArea = std::max(16, int(area * (0.0012 - 0.001 * more)));
    dropSmallParts(lines.ptr<uchar>(), lines.cols, lines.rows, qsizetype(lines.step), 4, minArea,
                   false, 255);

    result.page = QImage(lines.cols, lines.rows, QImage::Format_RGB32);
    const qint64 black = paintPage(lines, result.page);
    // All black (every area too small) is as useless as all white.
    result.blank = black == 0 || black == qint64(area);
    if (result.blank)
        result.page.fill(0xFFFFFFFFu);
    return result;
}

} // namespace library

#include "library/photo_page.h"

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
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace library {

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RASKRASKA_PHOTO_AVX2 1
// Sixteen bytes widened to sixteen 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i load16(const uchar* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sixteen pixels a step of steepestGradient's rows, from x while x + 17 <= w; returns where it
// stopped. The same sums as the eight-pixel loop below.
__attribute__((target("avx2"))) int steepestAvx2(const uchar* const (&rows)[3][3], short* X,
                                                 short* Y, int x, int w) {
    const __m256i zero = _mm256_setzero_si256();
    for (; x + 17 <= w; x += 16) {
        __m256i bestX = zero, bestY = zero, best = _mm256_set1_epi16(-1);
        for (int c = 0; c < 3; ++c) {
            const uchar* const* r = rows[c];
            const __m256i ul = load16(r[0] + x - 1), uc = load16(r[0] + x),
                          ur = load16(r[0] + x + 1);
            const __m256i ml = load16(r[1] + x - 1), mr = load16(r[1] + x + 1);
            const __m256i dl = load16(r[2] + x - 1), dc = load16(r[2] + x),
                          dr = load16(r[2] + x + 1);
            const __m256i gx = _mm256_add_epi16(
                _mm256_add_epi16(_mm256_sub_epi16(ur, ul), _mm256_sub_epi16(dr, dl)),
                _mm256_slli_epi16(_mm256_sub_epi16(mr, ml), 1));
            const __m256i gy = _mm256_sub_epi16(
                _mm256_add_epi16(_mm256_add_epi16(dl, dr), _mm256_slli_epi16(dc, 1)),
                _mm256_add_epi16(_mm256_add_epi16(ul, ur), _mm256_slli_epi16(uc, 1)));
            const __m256i m = _mm256_add_epi16(_mm256_abs_epi16(gx), _mm256_abs_epi16(gy));
            const __m256i take = _mm256_cmpgt_epi16(m, best);
            best = _mm256_max_epi16(m, best);
            bestX = _mm256_blendv_epi8(bestX, gx, take);
            bestY = _mm256_blendv_epi8(bestY, gy, take);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(X + x), bestX);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Y + x), bestY);
    }
    return x;
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

// The Sobel gradient (dx, dy) of the channel that changes most at each pixel (|dx| + |dy|, the
// first of equals), as Canny takes it for a colour picture; rows and columns past the edges
// repeat the edge's. One pass reads the three channels once.
void steepestGradient(const cv::Mat (&planes)[3], cv::Mat& dx, cv::Mat& dy) {
    const int w = planes[0].cols, h = planes[0].rows;
    dx.create(h, w, CV_16S);
    dy.create(h, w, CV_16S);
    // Sobel at x of one channel, from the rows above, at and below.
    auto at = [w](const uchar* up, const uchar* mid, const uchar* down, int x, int& gx, int& gy) {
        const int l = std::max(x - 1, 0), r = std::min(x + 1, w - 1);
        gx = (up[r] - up[l]) + 2 * (mid[r] - mid[l]) + (down[r] - down[l]);
        gy = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
    };
    for (int y = 0; y < h; ++y) {
        const uchar* rows[3][3];
        for (int c = 0; c < 3; ++c) {
            rows[c][0] = planes[c].ptr<uchar>(std::max(y - 1, 0));
            rows[c][1] = planes[c].ptr<uchar>(y);
            rows[c][2] = planes[c].ptr<uchar>(std::min(y + 1, h - 1));
        }
        auto* X = dx.ptr<short>(y);
        auto* Y = dy.ptr<short>(y);
        auto one = [&](int x) {
            int best = -1;
            for (int c = 0; c < 3; ++c) {
                int gx = 0, gy = 0;
                at(rows[c][0], rows[c][1], rows[c][2], x, gx, gy);
                if (std::abs(gx) + std::abs(gy) > best) {
                    best = std::abs(gx) + std::abs(gy);
                    X[x] = short(gx);
                    Y[x] = short(gy);
                }
            }
        };
        one(0);
        int x = 1;
#ifdef RASKRASKA_PHOTO_AVX2
        if (hasAvx2)
            x = steepestAvx2(rows, X, Y, x, w);
#endif
#ifdef __SSE2__
        // Eight pixels at a time; Sobel's values reach 4 * 255 each way, so they and the sums of
        // their sizes fit in 16 bits.
        const __m128i zero = _mm_setzero_si128();
        auto load = [&](const uchar* p) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        };
        auto size = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
        for (; x + 9 <= w; x += 8) {
            __m128i bestX = zero, bestY = zero, best = _mm_set1_epi16(-1);
            for (int c = 0; c < 3; ++c) {
                const uchar* const* r = rows[c];
                const __m128i ul = load(r[0] + x - 1), uc = load(r[0] + x), ur = load(r[0] + x + 1);
                const __m128i ml = load(r[1] + x - 1), mr = load(r[1] + x + 1);
                const __m128i dl = load(r[2] + x - 1), dc = load(r[2] + x), dr = load(r[2] + x + 1);
                const __m128i gx =
                    _mm_add_epi16(_mm_add_epi16(_mm_sub_epi16(ur, ul), _mm_sub_epi16(dr, dl)),
                                  _mm_slli_epi16(_mm_sub_epi16(mr, ml), 1));
                const __m128i gy =
                    _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(dl, dr), _mm_slli_epi16(dc, 1)),
                                  _mm_add_epi16(_mm_add_epi16(ul, ur), _mm_slli_epi16(uc, 1)));
                const __m128i m = _mm_add_epi16(size(gx), size(gy));
                const __m128i take = _mm_cmpgt_epi16(m, best);
                best = _mm_max_epi16(m, best);
                bestX = _mm_or_si128(_mm_and_si128(take, gx), _mm_andnot_si128(take, bestX));
                bestY = _mm_or_si128(_mm_and_si128(take, gy), _mm_andnot_si128(take, bestY));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(X + x), bestX);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Y + x), bestY);
        }
#endif
        for (; x < w; ++x)
            one(x);
    }
}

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
    cv::Mat colour, median, planes[3], dx, dy, lines;
};

} // namespace

PhotoPage::Result PhotoPage::make(const QImage& photo, int detail) {
    Result result;
    if (photo.isNull())
        return result;
    detail = std::clamp(detail, LeastDetail, MostDetail);
    const double more = double(detail - LeastDetail) / (MostDetail - LeastDetail); // 0 .. 1

    // The photo as it comes from the decoder (Format_RGB32: B, G, R, 0xFF in memory), reduced
    // to the working size before anything else is done, so no work goes into pixels the page
    // does not keep. A decoded photo is at most twice the working size, where sampling between
    // neighbours is as good as averaging under the smoothing that follows; a larger one is
    // averaged by area.
    const QImage rgb =
        photo.format() == QImage::Format_RGB32 || photo.format() == QImage::Format_ARGB32
            ? photo
            : photo.convertToFormat(QImage::Format_RGB32);
    const cv::Mat source(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar*>(rgb.constBits()),
                         size_t(rgb.bytesPerLine()));
    const double scale = std::min(1.0, double(MaxSide) / std::max(source.cols, source.rows));
    thread_local Scratch work;
    cv::Mat colour = source;
    if (scale < 1.0) {
        colour = work.colour;
        cv::resize(
            source, colour,
            cv::Size(std::max(1, int(source.cols * scale)), std::max(1, int(source.rows * scale))),
            0, 0, scale > 0.5 ? cv::INTER_LINEAR : cv::INTER_AREA);
        work.colour = colour;
    }

    // At the working size, in colour: a change of colour counts as an edge as much as one of
    // brightness, so a blue box on a grey ground of the same lightness still has an outline.
    // Two 3 x 3 medians take the grain out and keep steps sharp; then each channel is smoothed
    // (less detail smooths harder: shading and texture inside the shapes make no lines), and at
    // each pixel the gradient of the channel that changes most is kept, as Canny does for a
    // colour picture.
    const double sigma = 1.5 * (1.6 - 0.8 * more);
    cv::Mat &dx = work.dx, &dy = work.dy;
    cv::medianBlur(colour, work.median, 3);
    cv::medianBlur(work.median, work.median, 3);
    for (cv::Mat& plane : work.planes)
        plane.create(colour.size(), CV_8UC1);
    const int fromTo[] = {0, 0, 1, 1, 2, 2}; // one read of the colours for the three planes
    cv::mixChannels(&work.median, 1, work.planes, 3, fromTo, 3);
    for (cv::Mat& plane : work.planes)
        cv::GaussianBlur(plane, plane, cv::Size(5, 5), sigma);
    steepestGradient(work.planes, dx, dy);

    // Edges with hysteresis: only strong edges start a line, which weak ones may continue. The
    // blur weakens a faint edge as well as the grain: with more detail the thresholds come down
    // to 72 % as well, so a strip 12 levels lighter than its ground still gets its outline at
    // the most detail, while grain of +-15 makes none.
    const double kept = 1 - 0.28 * more;
    const double high = (90 - 55 * more) * kept;
    cv::Mat& lines = work.lines;
    cv::Canny(dx, dy, lines, high / 2, high, true);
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

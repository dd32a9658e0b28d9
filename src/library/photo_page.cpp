#include "library/photo_page.h"

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace library {

namespace {

// The components of `mask` (non-zero pixels) smaller than `minArea` are set to `value`.
// `connectivity` 4 for areas a fill sees, 8 for lines. Returns how many pixels changed.
qint64 dropSmall(cv::Mat& mask, int connectivity, int minArea, bool keepNonZero, uchar value) {
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(keepNonZero ? mask : (mask == 0), labels, stats,
                                                   centroids, connectivity, CV_32S);
    std::vector<uchar> small(size_t(n), 0);
    bool any = false;
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) < minArea)
            small[size_t(i)] = 1, any = true;
    if (!any)
        return 0;
    qint64 changed = 0;
    for (int y = 0; y < mask.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            if (small[size_t(l[x])]) {
                m[x] = value;
                ++changed;
            }
    }
    return changed;
}

} // namespace

PhotoPage::Result PhotoPage::make(const QImage& photo, int detail) {
    Result result;
    if (photo.isNull())
        return result;
    detail = std::clamp(detail, LeastDetail, MostDetail);
    const double more = double(detail - LeastDetail) / (MostDetail - LeastDetail); // 0 .. 1

    // At the working size, in colour: a change of colour counts as an edge as much as one of
    // brightness, so a blue box on a grey ground of the same lightness still has an outline.
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    const cv::Mat source(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                         size_t(rgb.bytesPerLine()));
    cv::Mat colour;
    const double scale = std::min(1.0, double(MaxSide) / std::max(source.cols, source.rows));
    if (scale < 1.0)
        cv::resize(
            source, colour,
            cv::Size(std::max(1, int(source.cols * scale)), std::max(1, int(source.rows * scale))),
            0, 0, cv::INTER_AREA);
    else
        colour = source.clone();

    // Smoothing that keeps edges: a median for the specks of noise, then a bilateral filter
    // that flattens shading and texture inside the shapes. Less detail smooths harder.
    cv::medianBlur(colour, colour, 5);
    cv::Mat smooth;
    cv::bilateralFilter(colour, smooth, 5, 20 + 50 * (1 - more), 3 + 3 * (1 - more));

    // Edges, on the channel that changes most at each pixel, with hysteresis: only strong
    // edges start a line, which weak ones may continue.
    const double high = 90 - 55 * more;
    cv::Mat lines;
    cv::Canny(smooth, lines, high / 2, high, 3, true);
    const cv::Mat& grey = lines; // the working size
    // Broken outlines are joined (a closing), then thickened so the page's lines survive being
    // shown smaller and stay closed for a 4-connected fill.
    const int side = std::max(grey.cols, grey.rows);
    const int join = 2 * std::max(1, side / 400) + 1; // 5 px at the working size
    cv::morphologyEx(lines, lines, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(join, join)));
    cv::dilate(lines, lines, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));

    // Specks: short bits of line. Then areas a child cannot fill: they join the outline.
    const double area = double(grey.cols) * grey.rows;
    const int minSpeck = std::max(24, int(area * (0.00012 - 0.0001 * more)));
    dropSmall(lines, 8, minSpeck, true, 0);
    const int minArea = std::max(16, int(area * (0.0012 - 0.001 * more)));
    dropSmall(lines, 4, minArea, false, 255);

    result.page = QImage(grey.cols, grey.rows, QImage::Format_RGB32);
    qint64 black = 0;
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* m = lines.ptr<uchar>(y);
        auto* out = reinterpret_cast<QRgb*>(result.page.scanLine(y));
        for (int x = 0; x < grey.cols; ++x) {
            out[x] = m[x] ? 0xFF000000u : 0xFFFFFFFFu;
            black += m[x] != 0;
        }
    }
    // All black (every area too small) is as useless as all white.
    result.blank = black == 0 || black == qint64(area);
    if (result.blank)
        result.page.fill(0xFFFFFFFFu);
    return result;
}

} // namespace library

#include "library/colour_edges.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QSize>
#include <QTest>
#include <opencv2/imgproc.hpp>

namespace {

// Three planes of a made-up photo: boxes of random colours, some differing from the ground in
// one channel only, with grain, smoothed a little as the page does.
void makePlanes(QSize size, quint32 seed, cv::Mat (&planes)[3]) {
    QRandomGenerator random(seed);
    cv::Mat colour(size.height(), size.width(), CV_8UC3, cv::Scalar(120, 130, 140));
    for (int k = 0; k < 12; ++k) {
        const int x = int(random.bounded(size.width())), y = int(random.bounded(size.height()));
        const int w = 1 + int(random.bounded(std::max(1, size.width() / 2)));
        const int h = 1 + int(random.bounded(std::max(1, size.height() / 2)));
        cv::Scalar c(120, 130, 140);
        c[int(random.bounded(3))] += int(random.bounded(81)) - 40; // one channel only
        if (k % 2)
            c = cv::Scalar(random.bounded(256), random.bounded(256), random.bounded(256));
        cv::rectangle(colour, cv::Rect(x, y, w, h), c, cv::FILLED);
    }
    cv::Mat grain(colour.size(), CV_8UC3);
    cv::randu(grain, 0, 24);
    colour += grain;
    if (size.width() > 4 && size.height() > 4)
        cv::GaussianBlur(colour, colour, cv::Size(3, 3), 0.8);
    cv::split(colour, planes);
}

// OpenCV's way: Sobel of each plane, the steepest kept, Canny from it with the L2 size.
cv::Mat cannyOfSteepest(const cv::Mat (&planes)[3], double low, double high) {
    cv::Mat dx, dy;
    for (int c = 0; c < 3; ++c) {
        cv::Mat gx, gy;
        cv::Sobel(planes[c], gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
        cv::Sobel(planes[c], gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
        if (c == 0) {
            dx = gx;
            dy = gy;
            continue;
        }
        for (int y = 0; y < dx.rows; ++y)
            for (int x = 0; x < dx.cols; ++x) {
                const auto size = [&](const cv::Mat& a, const cv::Mat& b) {
                    return std::abs(a.at<short>(y, x)) + std::abs(b.at<short>(y, x));
                };
                if (size(gx, gy) > size(dx, dy)) {
                    dx.at<short>(y, x) = gx.at<short>(y, x);
                    dy.at<short>(y, x) = gy.at<short>(y, x);
                }
            }
    }
    cv::Mat edges;
    cv::Canny(dx, dy, edges, low, high, true);
    return edges;
}

} // namespace

class TestColourEdges : public QObject {
    Q_OBJECT
private slots:
    // Pictures narrower than one step of the vector code, as wide as one and a few pixels
    // more, and wide ones with odd sizes; thresholds low and high, equal, swapped, fractional:
    // every pixel as OpenCV's Canny of the same gradient has it.
    void matchesOpenCvCanny_data() {
        QTest::addColumn<QSize>("size");
        for (const QSize size :
             {QSize(1, 1), QSize(1, 9), QSize(9, 1), QSize(5, 7), QSize(16, 16), QSize(17, 5),
              QSize(26, 3), QSize(33, 20), QSize(130, 97), QSize(301, 203)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }
    void matchesOpenCvCanny() {
        QFETCH(QSize, size);
        cv::Mat planes[3];
        makePlanes(size, quint32(size.width() * 1000 + size.height()), planes);
        const double thresholds[][2] = {{0, 10},   {20, 40},  {28.7, 57.4}, {45, 45},
                                        {150, 50}, {90, 260}, {400, 900}};
        for (const auto& t : thresholds) {
            cv::Mat ours;
            library::colourEdges(planes, t[0], t[1], ours);
            const cv::Mat theirs = cannyOfSteepest(planes, t[0], t[1]);
            QCOMPARE(ours.size(), theirs.size());
            if (size.width() > 30 && t[1] < 100) // the boxes have outlines to compare
                QVERIFY(cv::countNonZero(ours) > 0);
            QVERIFY2(cv::countNonZero(ours != theirs) == 0,
                     qPrintable(QString("thresholds %1, %2: %3 of %4 pixels differ")
                                    .arg(t[0])
                                    .arg(t[1])
                                    .arg(cv::countNonZero(ours != theirs))
                                    .arg(ours.total())));
        }
    }
};

RASKRASKA_TEST(TestColourEdges)
#include "test_colour_edges.moc"

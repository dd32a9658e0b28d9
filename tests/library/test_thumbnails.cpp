// The catalogue's small pictures: made from the page file, cached under the hash of its content,
// reused, and nothing for a file that is not a picture.
#include "library/thumbnail_cache.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// A 200 x 100 line drawing: a black frame and one black bar that marks its version.
QImage drawing(int version) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 100; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 200; ++x)
            if (x < 4 || x >= 196 || y < 4 || y >= 96 ||
                (x >= 20 * version && x < 20 * version + 20))
                line[x] = qRgb(0, 0, 0);
    }
    return image;
}

int cached(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
}

} // namespace

class TestThumbnails : public QObject {
    Q_OBJECT
private slots:
    void madeOnceThenTakenFromTheCache() {
        QTemporaryDir dir;
        const QString cache = dir.filePath("cache");
        const QString pageFile = dir.filePath("page.bmp");
        QVERIFY(drawing(1).save(pageFile, "BMP"));

        using Source = library::ThumbnailCache::Source;
        const auto first = library::ThumbnailCache(cache).thumbnail(pageFile, 96);
        QCOMPARE(first.source, Source::Made);
        QCOMPARE(first.image.size(), QSize(96, 48));
        QCOMPARE(cached(cache), 1);
        // The bar of version 1 shows dark in its place, the rest of the inside stays light.
        QVERIFY(qGray(first.image.pixel(14, 24)) < 100);
        QVERIFY(qGray(first.image.pixel(48, 24)) > 200);

        // The next start: the same picture, taken from the cache; the same content under another
        // name is the same thumbnail.
        const auto second = library::ThumbnailCache(cache).thumbnail(pageFile, 96);
        QCOMPARE(second.source, Source::Cache);
        QCOMPARE(second.image, first.image);
        QVERIFY(QFile::copy(pageFile, dir.filePath("copy.bmp")));
        QCOMPARE(library::ThumbnailCache(cache).thumbnail(dir.filePath("copy.bmp"), 96).source,
                 Source::Cache);
        // A larger screen asks for larger ones; a changed page gets a new one.
        QCOMPARE(library::ThumbnailCache(cache).thumbnail(pageFile, 192).image.size(),
                 QSize(192, 96));
        QVERIFY(drawing(3).save(pageFile, "BMP"));
        const auto changed = library::ThumbnailCache(cache).thumbnail(pageFile, 96);
        QCOMPARE(changed.source, Source::Made);
        QVERIFY(qGray(changed.image.pixel(14, 24)) > 200);
        QCOMPARE(cached(cache), 3);
    }

    // A page ten times the thumbnail's size: its 2-pixel outline stays a dark, unbroken line.
    void thinOutlinesStayDark() {
        QImage page(1000, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int y = 400; y < 402; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(page.scanLine(y)) + 100, 800, qRgb(0, 0, 0));
        const QImage thumb = library::ThumbnailCache::make(page, 96);
        QCOMPARE(thumb.size(), QSize(96, 76));
        int lightestAlong = 0;
        for (int x = 12; x < 86; ++x) {
            int column = 255;
            for (int y = 36; y < 41; ++y)
                column = qMin(column, qGray(thumb.pixel(x, y)));
            lightestAlong = qMax(lightestAlong, column);
        }
        QVERIFY2(lightestAlong < 110, qPrintable(QString::number(lightestAlong)));
        QCOMPARE(qGray(thumb.pixel(48, 10)), 255);
    }

    void aDamagedCacheFileIsMadeAgain() {
        QTemporaryDir dir;
        const QString pageFile = dir.filePath("page.png");
        QVERIFY(drawing(2).save(pageFile, "PNG"));
        const library::ThumbnailCache cache(dir.filePath("cache"));
        const QImage made = cache.thumbnail(pageFile, 64).image;
        const QString stored = QDir(dir.filePath("cache")).entryInfoList(QDir::Files)[0].filePath();
        QFile f(stored);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("broken");
        f.close();
        const auto again = cache.thumbnail(pageFile, 64);
        QCOMPARE(again.source, library::ThumbnailCache::Source::Made);
        QCOMPARE(again.image, made);
        QCOMPARE(library::ThumbnailCache(dir.filePath("cache")).thumbnail(pageFile, 64).source,
                 library::ThumbnailCache::Source::Cache);
    }

    void noPictureNoThumbnail_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::newRow("missing") << "gone.bmp" << QByteArray();
        QTest::newRow("not a picture") << "text.bmp" << QByteArray("hello, not a picture");
        QTest::newRow("cut off") << "cut.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("a folder") << "folder.bmp" << QByteArray("dir");
    }
    void noPictureNoThumbnail() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (content == "dir")
            QVERIFY(QDir().mkpath(path));
        else if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const auto result = library::ThumbnailCache(dir.filePath("cache")).thumbnail(path, 96);
        QVERIFY(result.image.isNull());
        QCOMPARE(result.source, library::ThumbnailCache::Source::None);
        QCOMPARE(cached(dir.filePath("cache")), 0);
    }
};

RASKRASKA_TEST(TestThumbnails)
#include "test_thumbnails.moc"

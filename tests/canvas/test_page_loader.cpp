#include "canvas/page_loader.h"
#include "canvas/palette16.h"
#include "core/error.h"
#include "test_registry.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

QSet<QRgb> coloursOf(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            colours.insert(row[x]);
    }
    return colours;
}

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& body) {
    QByteArray typed = QByteArray(type) + body;
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(body.size()), chunk.data());
    chunk += typed;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return chunk + crc;
}

// A few dozen bytes claiming a 60000 x 60000 RGB picture.
QByteArray hugePngHeader() {
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(60000), ihdr.data());
    qToBigEndian(quint32(60000), ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // truecolour
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           pngChunk("IEND", {});
}

} // namespace

class TestPageLoader : public QObject {
    Q_OBJECT
private slots:
    // Photos and drawings alike come out in at most 16 colours, all from the palette, on a white
    // page of the area's size; the extension decides the decoder, in any case.
    void sixteenPaletteColours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "noise.png" << QByteArray("png");
        QTest::newRow("jpeg, upper case") << "noise.JPEG" << QByteArray("jpeg");
        QTest::newRow("jpg") << "noise.jpg" << QByteArray("jpeg");
        QTest::newRow("bmp") << "noise.Bmp" << QByteArray("bmp");
    }
    void sixteenPaletteColours() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QImage noise(300, 200, QImage::Format_RGB32);
        auto* bits = reinterpret_cast<quint32*>(noise.bits());
        for (int i = 0; i < 300 * 200; ++i)
            bits[i] = 0xFF000000u | QRandomGenerator::global()->bounded(0x1000000);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QImageWriter writer(path, format);
        QVERIFY(writer.write(noise));

        const QImage page = canvas::PageLoader::load(path, QSize(180, 150));
        QCOMPARE(page.size(), QSize(180, 150));
        QCOMPARE(page.format(), QImage::Format_RGB32);
        const QSet<QRgb> colours = coloursOf(page);
        QVERIFY(colours.size() <= 16);
        QVERIFY(colours.size() > 8); // the noise really went through
        for (QRgb c : colours)
            QVERIFY(std::find(canvas::StandardPalette16.begin(), canvas::StandardPalette16.end(),
                              c) != canvas::StandardPalette16.end());
        // 300 x 200 into 160 x 130: reduced to 160 x 106, placed at (0, 12); the rest is white.
        QCOMPARE(page.pixel(50, 5), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(50, 140), qRgb(255, 255, 255));
    }

    // A missing file or no path gives a blank page; transparent parts of a picture are white.
    void blankAndTransparent_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty path") << QString();
        QTest::newRow("missing file") << "missing.png";
        QTest::newRow("transparent png") << "clear.png";
    }
    void blankAndTransparent() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QString path = name.isEmpty() ? QString() : dir.filePath(name);
        if (name == "clear.png") {
            QImage clear(50, 50, QImage::Format_ARGB32);
            clear.fill(Qt::transparent);
            QVERIFY(clear.save(path));
        }
        const QImage page = canvas::PageLoader::load(path, QSize(70, 60));
        QCOMPARE(page.size(), QSize(70, 60));
        QCOMPARE(coloursOf(page), QSet<QRgb>{qRgb(255, 255, 255)});
    }

    void hugePictureRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(hugePngHeader());
        file.close();
        try {
            canvas::PageLoader::load(path, QSize(883, 688));
            QFAIL("a 60000 x 60000 picture was not refused");
        } catch (const core::Error& e) {
            QVERIFY2(e.text().contains(QStringLiteral("слишком большая")), qPrintable(e.text()));
        }
    }

    // An 8000 x 6000 photo is over the decoder's memory limit at full size; it is decoded at a
    // reduced scale and comes out as the full-size picture would, but for JPEG noise at edges.
    void largeJpegLoads() {
        QImage picture(8000, 6000, QImage::Format_RGB888);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.fillRect(1000, 1000, 3000, 2000, QColor(255, 0, 0));
            painter.fillRect(5000, 500, 2000, 5000, QColor(0, 0, 255));
            painter.fillRect(0, 3990, 8000, 40, Qt::black);
            painter.fillRect(3990, 0, 40, 6000, Qt::black);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.jpg");
        QImageWriter writer(path, "jpeg");
        writer.setQuality(80);
        QVERIFY(writer.write(picture));

        const QSize area(883, 688);
        const QImage page = canvas::PageLoader::load(path, area);
        const QImage expected = canvas::PageLoader::compose(picture, picture.size(), area);
        QCOMPARE(page.size(), area);
        int differing = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                differing += page.pixel(x, y) != expected.pixel(x, y);
        QVERIFY2(differing < area.width() * area.height() / 200,
                 qPrintable(QString::number(differing)));
    }
};
RASKRASKA_TEST(TestPageLoader)
#include "test_page_loader.moc"

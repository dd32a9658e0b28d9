#include "art.h"
#include "canvas/flood_fill.h"
#include "canvas/page_loader.h"
#include "canvas/palette16.h"
#include "core/error.h"
#include "test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>
#include <turbojpeg.h>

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

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

enum class JpegKind { Colour, Greyscale, Cmyk, Progressive };

// A JPEG file of an RGB32 picture at quality 90, written by libjpeg-turbo so that the colour
// space and the scan layout are ours to choose. CMYK is stored the Adobe way (255 = no ink).
QByteArray jpegOf(const QImage& picture, JpegKind kind) {
    const int w = picture.width(), h = picture.height();
    const int channels = kind == JpegKind::Greyscale ? 1 : kind == JpegKind::Cmyk ? 4 : 3;
    std::vector<unsigned char> pixels(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        unsigned char* out = &pixels[size_t(y) * w * channels];
        for (int x = 0; x < w; ++x, out += channels) {
            if (kind == JpegKind::Greyscale) {
                out[0] = uchar(qGray(in[x]));
                continue;
            }
            out[0] = uchar(qRed(in[x]));
            out[1] = uchar(qGreen(in[x]));
            out[2] = uchar(qBlue(in[x]));
            if (kind == JpegKind::Cmyk)
                out[3] = 255;
        }
    }
    const int format = kind == JpegKind::Greyscale ? TJPF_GRAY
                       : kind == JpegKind::Cmyk    ? TJPF_CMYK
                                                   : TJPF_RGB;
    const int subsampling = kind == JpegKind::Greyscale ? TJSAMP_GRAY : TJSAMP_420;
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int ok = tjCompress2(handle, pixels.data(), w, 0, h, format, &jpeg, &size, subsampling,
                               90, kind == JpegKind::Progressive ? TJFLAG_PROGRESSIVE : 0);
    QByteArray bytes =
        ok == 0 ? QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size)) : QByteArray();
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

// The same JPEG claiming another size in its frame header (the data stays that of the small
// picture).
QByteArray withDeclaredSize(QByteArray jpeg, QSize size) {
    for (qsizetype i = 0; i + 9 < jpeg.size(); ++i)
        if (quint8(jpeg[i]) == 0xFF &&
            (quint8(jpeg[i + 1]) == 0xC0 || quint8(jpeg[i + 1]) == 0xC2)) {
            qToBigEndian(quint16(size.height()), jpeg.data() + i + 5);
            qToBigEndian(quint16(size.width()), jpeg.data() + i + 7);
            break;
        }
    return jpeg;
}

// A 40 x 60 picture (portrait, so its place does not depend on the landscape rule), white with
// a black square at (10, 20)-(29, 39). In a 60 x 80 area it lands 1:1 at (0, 20).
QImage squarePicture() {
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(10, 20, 20, 20, Qt::black);
    return picture;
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

    // Where a picture lands, to the pixel: the fit's first and last rows and columns, and
    // which source pixel each page pixel samples (the centre of its cell). Both pictures are
    // portrait, so the landscape rule does not enter.
    void pictureLandsExactly_data() {
        QTest::addColumn<QStringList>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("corner"); // top left of the expected crop of the page
        QTest::addColumn<QStringList>("expected");

        // 4 x 6 into 36 x 35 (H 15, W 16): enlarged 2.5 times to 10 x 15 at (3, 20); source
        // columns take 2, 3, 2, 3 page columns, source rows 2, 3, 2, 3, 2, 3 page rows.
        QTest::newRow("enlarged 2.5 times")
            << QStringList{"rgby", "g..b", "b..g", "y..r", "#..#", "rbg#"} << QSize(36, 35)
            << QPoint(0, 19)
            << QStringList{"..............", "...rrgggbbyyy.", "...rrgggbbyyy.", "...gg.....bbb.",
                           "...gg.....bbb.", "...gg.....bbb.", "...bb.....ggg.", "...bb.....ggg.",
                           "...yy.....rrr.", "...yy.....rrr.", "...yy.....rrr.", "...##.....###.",
                           "...##.....###.", "...rrbbbgg###.", "...rrbbbgg###.", "...rrbbbgg###."};

        // 8 x 20 into 30 x 30 (H 10, W 10): halved to 4 x 10 at (3, 20). Page pixel i samples
        // source pixel 2i + 1; every even row and column is yellow, so a shift shows.
        QTest::newRow("halved") << QStringList{"yyyyyyyy", "yrygyby#", "yyyyyyyy", "ygyby#yr",
                                               "yyyyyyyy", "yby#yryg", "yyyyyyyy", "y#yrygyb",
                                               "yyyyyyyy", "yrygyby#", "yyyyyyyy", "ygyby#yr",
                                               "yyyyyyyy", "yby#yryg", "yyyyyyyy", "y#yrygyb",
                                               "yyyyyyyy", "yrygyby#", "yyyyyyyy", "ygyby#yr"}
                                << QSize(30, 30) << QPoint(2, 19)
                                << QStringList{"......", ".rgb#.", ".gb#r.", ".b#rg.",
                                               ".#rgb.", ".rgb#.", ".gb#r.", ".b#rg.",
                                               ".#rgb.", ".rgb#.", ".gb#r."};
    }
    void pictureLandsExactly() {
        QFETCH(QStringList, picture);
        QFETCH(QSize, area);
        QFETCH(QPoint, corner);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("marks.bmp");
        QVERIFY(testing::fromArt(picture).save(path, "BMP"));

        const QImage page = canvas::PageLoader::load(path, area);
        QCOMPARE(page.size(), area);
        const QRect crop(corner, QSize(int(expected[0].size()), int(expected.size())));
        QCOMPARE(testing::toArt(page.copy(crop), "#.rgby"), expected);
        // Nothing of the picture outside the crop.
        int marked = 0;
        for (int y = 0; y < page.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x)
                marked += row[x] != qRgb(255, 255, 255) && !crop.contains(x, y);
        }
        QCOMPARE(marked, 0);
    }

    // A BMP stored top-down (negative height in its header) is as valid as the usual bottom-up
    // one and must give the same page, the right way up.
    void topDownBmpLoads() {
        const QImage picture = testing::fromArt({"rgby", "g..b", "b..g", "y..r", "#..#", "rbg#"});
        QByteArray bmp;
        QBuffer buffer(&bmp);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "BMP"));
        const quint32 offset = qFromLittleEndian<quint32>(bmp.constData() + 10);
        const qint32 height = qFromLittleEndian<qint32>(bmp.constData() + 22);
        const int bits = qFromLittleEndian<quint16>(bmp.constData() + 28);
        const int stride = (picture.width() * bits + 31) / 32 * 4;
        QCOMPARE(height, picture.height());
        QByteArray topDown = bmp.left(offset);
        qToLittleEndian<qint32>(-height, topDown.data() + 22);
        for (int row = height - 1; row >= 0; --row)
            topDown += bmp.mid(offset + row * stride, stride);

        QTemporaryDir dir;
        writeFile(dir.filePath("up.bmp"), bmp);
        writeFile(dir.filePath("down.bmp"), topDown);
        const QImage expected = canvas::PageLoader::load(dir.filePath("up.bmp"), {36, 35});
        QCOMPARE(canvas::PageLoader::load(dir.filePath("down.bmp"), {36, 35}), expected);
        QVERIFY(coloursOf(expected).size() > 2); // the picture is there, not a blank page
    }

    // A line drawing saved as JPEG by a camera or an editor: black 3-pixel lines on white at
    // quality 90, shown at half size. The line cores stay pure black and a fill inside a closed
    // shape stays inside. Decoding at a reduced scale smooths the lines into grey, and the
    // fill (which stops only at pure black) runs out through them.
    void jpegLineDrawingHoldsFills() {
        QImage drawing(600, 800, QImage::Format_RGB32);
        drawing.fill(Qt::white);
        {
            QPainter painter(&drawing);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(Qt::black, 3));
            painter.drawRect(100, 100, 400, 300);
            painter.drawEllipse(QPoint(300, 600), 150, 120);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("drawing.jpg");
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        QVERIFY(writer.write(drawing));

        // 600 x 800 into 340 x 420 (H 400, W 320): halved to 300 x 400 at (10, 20). Page pixel
        // (x, y) samples drawing pixel (2(x - 10) + 1, 2(y - 20) + 1).
        QImage page = canvas::PageLoader::load(path, QSize(340, 420));
        const QRgb black = qRgb(0, 0, 0);
        // Cores: rows 99 and 101 of the drawing (page rows 69, 70) along the top side, columns
        // 99 and 101 (page columns 59, 60) along the left side.
        for (int x = 65; x <= 255; ++x) {
            QCOMPARE(page.pixel(x, 69), black);
            QCOMPARE(page.pixel(x, 70), black);
        }
        for (int y = 75; y <= 215; ++y) {
            QCOMPARE(page.pixel(59, y), black);
            QCOMPARE(page.pixel(60, y), black);
        }

        const QRgb red = qRgb(255, 0, 0);
        QVERIFY(canvas::FloodFill::fill(page, QPoint(160, 150), black,
                                        canvas::FloodFill::Style::Border, {red, nullptr}));
        QVERIFY(canvas::FloodFill::fill(page, QPoint(160, 320), black,
                                        canvas::FloodFill::Style::Border, {red, nullptr}));
        // The rectangle spans page (60..259, 69..219); the ellipse lies within (85..235,
        // 259..381). Red anywhere else is a leak.
        const QRect rectangle(60, 69, 200, 151), ellipse(85, 259, 151, 123);
        int leaked = 0;
        for (int y = 0; y < page.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x)
                leaked += row[x] == red && !rectangle.contains(x, y) && !ellipse.contains(x, y);
        }
        QCOMPARE(leaked, 0);
        QCOMPARE(page.pixel(5, 5), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(160, 240), qRgb(255, 255, 255)); // between the two shapes
    }

    // JPEG files of every kind the decoders meet, hostile ones included: each gives the page,
    // or the Russian message for a damaged or a too large picture; none crashes or hangs.
    void jpegFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outcome"); // "square", "page", "damaged", "too large"
        const QImage square = squarePicture();
        const QByteArray colour = jpegOf(square, JpegKind::Colour);
        QTest::newRow("colour") << colour << "square";
        QTest::newRow("greyscale") << jpegOf(square, JpegKind::Greyscale) << "square";
        QTest::newRow("CMYK") << jpegOf(square, JpegKind::Cmyk) << "square";
        QTest::newRow("progressive") << jpegOf(square, JpegKind::Progressive) << "square";
        // A file cut in its picture data still gives the picture (libjpeg warns and ends it),
        // as Qt's reader does; one cut in its tables is damaged.
        QTest::newRow("cut in the picture data") << colour.chopped(40) << "page";
        QTest::newRow("cut in the tables") << colour.left(200) << "damaged";
        QTest::newRow("empty file") << QByteArray("") << "damaged";
        QTest::newRow("text") << QByteArray("not a picture") << "damaged";
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        square.save(&buffer, "PNG");
        QTest::newRow("PNG named .jpg") << png << "damaged";
        QTest::newRow("claims 65000 x 65000")
            << withDeclaredSize(colour, QSize(65000, 65000)) << "too large";
        // Past the memory limit at full size: decoded at 1/4, from data that runs out at once.
        QTest::newRow("claims 20000 x 15000")
            << withDeclaredSize(colour, QSize(20000, 15000)) << "page";
        QTest::newRow("claims 0 x 0") << withDeclaredSize(colour, QSize(0, 0)) << "damaged";
    }
    void jpegFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        QVERIFY(!bytes.isNull());
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.jpg");
        writeFile(path, bytes);
        const QSize area(60, 80);
        try {
            const QImage page = canvas::PageLoader::load(path, area);
            QVERIFY2(outcome == "square" || outcome == "page", "loaded but should be refused");
            QCOMPARE(page.size(), area);
            if (outcome == "square") {
                QCOMPARE(page.pixel(20, 50), qRgb(0, 0, 0));       // inside the square
                QCOMPARE(page.pixel(20, 25), qRgb(255, 255, 255)); // picture, above it
                QCOMPARE(page.pixel(35, 70), qRgb(255, 255, 255)); // picture, below right
                QCOMPARE(coloursOf(page), (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
            }
        } catch (const core::Error& e) {
            const QString expected = outcome == "damaged" ? QStringLiteral("повреждён")
                                     : outcome == "too large" ? QStringLiteral("слишком большая")
                                                              : QStringLiteral("(no error)");
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        }
    }

    // Only regular files are read: a pipe named like a picture gives the damaged-file message at
    // once instead of waiting for a writer; a folder named like one is no file (a white page).
    void notARegularFile() {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("pipe.jpg");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(core::Error, canvas::PageLoader::load(pipe, QSize(60, 80)));
        const QString folder = dir.filePath("folder.png");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(coloursOf(canvas::PageLoader::load(folder, QSize(60, 80))),
                 QSet<QRgb>{qRgb(255, 255, 255)});
    }
};
RASKRASKA_TEST(TestPageLoader)
#include "test_page_loader.moc"

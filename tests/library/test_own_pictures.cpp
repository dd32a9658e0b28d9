#include "canvas/jpeg_decoder.h"
#include "core/error.h"
#include "library/own_picture.h"
#include "library/page_encoder.h"
#include "library/page_saver.h"
#include "library/save_name.h"
#include "pack_fixture.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <climits>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace {

// Reads the depth from the raw header, because a decoded QImage may use another pixel format than
// the file. The 16-bit field lies at offset 28, 14 bytes of file header and 14 into the info
// header, so 30 bytes are the least that can be read. Gives -1 for anything shorter or not
// starting with "BM".
int bmpBitsPerPixel(const QByteArray& file) {
    return file.size() < 30 || !file.startsWith("BM")
               ? -1
               : qFromLittleEndian<quint16>(file.constData() + 28);
}

// A page of `colours` distinct colours in vertical bands (colours <= width).
QImage bands(int colours, int width = 300, int height = 4) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Integer division spreads the bands over the width: with 2 colours and width 300,
            // columns 0-149 get c = 0, which is black, and columns 150-299 get c = 1, which is
            // (37, 91, 1).
            const int c = x * colours / width;
            line[x] = qRgb((c * 37) % 256, (c * 91) % 256, c % 256);
        }
    }
    return image;
}

// A screen of 1920 x 1080 device-independent pixels, the largest drawing area there.
const QSize Screen(1920, 1080);

// Lines are read as QRgb, so the image must have 32-bit pixels. The comparison includes the alpha
// byte, which qRgb sets to 255.
int pixelsOf(const QImage& rgb32, QRgb colour) {
    int n = 0;
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        for (int x = 0; x < rgb32.width(); ++x)
            n += line[x] == colour;
    }
    return n;
}

// Quarters of four colours (red, green, blue, white from the top left, clockwise would be red,
// green, white, blue) as a JPEG: colours far apart survive the compression.
QByteArray quartersJpeg(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           y < h / 2 ? (x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                     : (x < w / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// The JPEG with an EXIF block right after its start that gives `orientation` (1 to 8).
QByteArray withOrientation(QByteArray jpeg, quint16 orientation) {
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08", 14);        // big-endian, first block at 8
    exif += QByteArray("\0\x01\x01\x12\0\x03\0\0\0\x01", 10); // one entry: 0x0112, SHORT, 1
    exif += char(orientation >> 8);
    exif += char(orientation & 0xFF);
    exif += QByteArray(6, '\0'); // padding, and no next block
    QByteArray segment("\xFF\xE1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    return jpeg.insert(2, segment + exif);
}

// The colour nearest to `c` of the four quarters' colours.
QRgb quarterColour(QRgb c) {
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    QRgb best = colours[0];
    int bestDistance = INT_MAX;
    for (const QRgb k : colours) {
        const int d = std::abs(qRed(c) - qRed(k)) + std::abs(qGreen(c) - qGreen(k)) +
                      std::abs(qBlue(c) - qBlue(k));
        if (d < bestDistance)
            best = k, bestDistance = d;
    }
    return best;
}

// Encodes in memory, so that the rows for damaged pictures can cut the bytes at chosen places. The
// progressive flag matters to the JPEG rows, where it spreads the picture over several scans.
QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return buffer.data();
}

// What opening a picture stores when its name is free: the page under the picture's name.
QString import(const QString& source, const QString& myPagesFolder, QSize maxSize) {
    const QString name = library::OwnPicture::bmpName(source);
    library::OwnPicture::store(library::OwnPicture::prepare(source, maxSize), myPagesFolder, name);
    return name;
}

} // namespace

class TestOwnPictures : public QObject {
    Q_OBJECT
private slots:
    void save_name_data();
    void save_name();
    void open_own_picture();
    void save_is_8bpp_data();
    void save_is_8bpp();
    void save_on_a_full_disk_keeps_the_old_file();
    void pack_pages_data();
    void pack_pages();
    void line_pixels_data();
    void line_pixels();
    void import_fits_the_screen_data();
    void import_fits_the_screen();
    void import_writes_safely();
    void own_pages_open_as_they_are();
    void a_taken_name_is_never_replaced_unasked();
    void photo_decoded_reduced_data();
    void photo_decoded_reduced();
    void photo_turned_as_exif_says_data();
    void photo_turned_as_exif_says();
    void photo_not_jpeg_or_damaged();
    void photo_decoded_quickly_close_to_the_careful_way();
    void damaged_pictures_are_refused_data();
    void damaged_pictures_are_refused();
};

void TestOwnPictures::save_name_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("proposed");
    // The expected numbers agree with counting the .bmp files, adding one and stepping past taken
    // names. Files 1 and 2 give 3; files 2 and 3 also give 3, which is taken, so 4; кот.bmp alone
    // gives 2.
    QTest::newRow("Ребенок1, Ребенок2")
        << QStringList{"Ребенок1.bmp", "Ребенок2.bmp"} << "Ребенок3.bmp";
    QTest::newRow("Ребенок2, Ребенок3")
        << QStringList{"Ребенок2.bmp", "Ребенок3.bmp"} << "Ребенок4.bmp";
    QTest::newRow("none") << QStringList{} << "Ребенок1.bmp";
    QTest::newRow("кот.bmp alone") << QStringList{"кот.bmp"} << "Ребенок2.bmp";
    QTest::newRow("other kinds do not count") << QStringList{"a.png", "b.jpg"} << "Ребенок1.bmp";
    QTest::newRow("taken names are skipped")
        << QStringList{"Ребенок2.bmp", "Ребенок4.bmp", "a.png"} << "Ребенок3.bmp";
}

void TestOwnPictures::save_name() {
    QFETCH(QStringList, files);
    QFETCH(QString, proposed);
    QTemporaryDir dir;
    // The content is no picture at all: the proposal depends on the names in the folder.
    for (const QString& f : files)
        fixture::write(dir.filePath(f), "x");
    QCOMPARE(library::SaveName::propose(dir.path()), proposed);
}

void TestOwnPictures::open_own_picture() {
    QTemporaryDir dir;
    const QString my = dir.filePath("Мои раскраски");
    QDir().mkpath(my);
    QImage photo = bands(5, 40, 30);
    // JPEG, PNG content behind a misleading extension, upper-case extension.
    const struct {
        const char* file;
        const char* format;
        const char* name;
    } sources[] = {{"фото.jpg", "JPEG", "фото.bmp"},
                   {"кот.jpg", "PNG", "кот.bmp"},
                   {"ЛЕС.PNG", "PNG", "ЛЕС.bmp"},
                   {"без расширения", "BMP", "без расширения.bmp"}};
    for (const auto& s : sources) {
        const QString source = dir.filePath(s.file);
        QVERIFY(photo.save(source, s.format));
        const QString name = import(source, my, Screen);
        QCOMPARE(name, QString(s.name));
        const QByteArray first = fixture::read(QDir(my).filePath(name));
        QVERIFY(bmpBitsPerPixel(first) > 0);
        const QImage written = QImage::fromData(first, "BMP");
        QCOMPARE(written.size(), photo.size());
        if (QString(s.format) != "JPEG")
            QCOMPARE(written.convertToFormat(QImage::Format_RGB32), photo);
        // The same picture again gives the same file, rewritten in place.
        QCOMPARE(import(source, my, Screen), name);
        QCOMPARE(fixture::read(QDir(my).filePath(name)), first);
    }
    QCOMPARE(QDir(my).entryList(QDir::Files).size(), 4); // no temporary files left behind

    fixture::write(dir.filePath("сломано.png"), "not a picture");
    QVERIFY_THROWS_EXCEPTION(core::Error, import(dir.filePath("сломано.png"), my, Screen));
    QVERIFY(!QFile::exists(QDir(my).filePath("сломано.bmp")));
}

void TestOwnPictures::save_is_8bpp_data() {
    QTest::addColumn<QImage>("page");
    QTest::addColumn<bool>("exact"); // 256 colours or fewer come back unchanged
    // Even two colours must be saved at 8 bits, unlike pack pages, where black and white alone
    // take 1 bit.
    QTest::newRow("two colours") << bands(2) << true;
    QTest::newRow("sixteen colours") << bands(16) << true;
    // The most an 8-bit palette can hold, so this row fails if even one entry is lost or kept for
    // something else.
    QTest::newRow("256 colours") << bands(256) << true;
    QTest::newRow("300 colours") << bands(300) << false;
}

void TestOwnPictures::save_is_8bpp() {
    QFETCH(QImage, page);
    QFETCH(bool, exact);
    QTemporaryDir dir;
    const QString path = dir.filePath("Ребенок1.bmp");
    // A file is already there, so the save has to replace it rather than create it.
    fixture::write(path, "older picture");
    library::PageSaver::save(page, path);
    const QByteArray file = fixture::read(path);
    QCOMPARE(bmpBitsPerPixel(file), 8);
    const QImage back = QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(back.size(), page.size());
    if (exact)
        QCOMPARE(back, page);

    // A save that cannot be written throws and leaves the old file whole.
    const QString missing = dir.filePath("нет папки/Ребенок1.bmp");
    // The folder in this path does not exist, so no file can be created in it.
    QVERIFY_THROWS_EXCEPTION(core::Error, library::PageSaver::save(page, missing));
    // The comparison is with the bytes of the successful save above, not with the first "older
    // picture".
    QCOMPARE(fixture::read(path), file);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Ребенок1.bmp"});
}

// A saved page larger than the room left: the old picture stays whole and the message names the
// cause; the system's words go only to its details.
void TestOwnPictures::save_on_a_full_disk_keeps_the_old_file() {
    SmallDisk disk(64);
    // Where the small disk cannot be set up the test is skipped, not failed.
    if (!disk.ok())
        QSKIP(SmallDisk::skipReason());
    const QString path = disk.filePath("Ребенок1.bmp");
    fixture::write(path, "older picture");
    QImage page(300, 300, QImage::Format_RGB32); // 90 KB at 8 bits a pixel
    page.fill(Qt::white);
    // A plain try block instead of the throwing macro, as the text and the detail of the error are
    // both examined. QFAIL returns from the function, so a save that succeeds cannot pass.
    try {
        library::PageSaver::save(page, path);
        QFAIL("the save did not fail");
    } catch (const core::Error& e) {
        QVERIFY2(e.text().endsWith(": на диске не хватает места."), qPrintable(e.text()));
        QCOMPARE(e.detail(), QString::fromLocal8Bit(strerror(ENOSPC)));
    }
    QCOMPARE(fixture::read(path), QByteArray("older picture"));
    // Hidden entries are listed too, so a partly written file with a leading dot would show up
    // here.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Ребенок1.bmp"});
}

void TestOwnPictures::pack_pages_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QList<QRgb>>("colours"); // every colour of the stored page

    QImage outline(20, 15, QImage::Format_RGB32);
    outline.fill(Qt::white);
    // The largest channel is 60, within the limit of 80 for any colour, so the line turns pure
    // black although its channels are 30 apart. Only black and white remain, which fit in 1 bit.
    for (int x = 0; x < 20; ++x)
        reinterpret_cast<QRgb*>(outline.scanLine(7))[x] = qRgb(40, 30, 60); // near-black line
    QTest::newRow("grey-black outline on white")
        << outline << 1 << QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};

    QImage transparent(20, 15, QImage::Format_ARGB32);
    // Transparent pixels have zero in every channel, so merely dropping alpha would turn them
    // black. The single opaque black pixel set next keeps a second colour in the page.
    transparent.fill(Qt::transparent);
    reinterpret_cast<QRgb*>(transparent.scanLine(3))[3] = qRgb(0, 0, 0);
    QTest::newRow("transparent becomes white")
        << transparent << 1 << QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};

    // A deep copy, so that the first row's image stays as it is. The black line, white, the red
    // and the grey make four colours, too many for 1 bit, so the page is stored at 8.
    QImage coloured = outline.copy();
    reinterpret_cast<QRgb*>(coloured.scanLine(2))[2] = qRgb(200, 0, 0);
    reinterpret_cast<QRgb*>(coloured.scanLine(2))[3] = qRgb(130, 130, 130); // above the threshold
    QTest::newRow("colour page") << coloured << 8
                                 << QList<QRgb>{qRgb(0, 0, 0), qRgb(130, 130, 130), qRgb(200, 0, 0),
                                                qRgb(255, 255, 255)};
}

void TestOwnPictures::pack_pages() {
    QFETCH(QImage, picture);
    QFETCH(int, bits);
    QFETCH(QList<QRgb>, colours);
    const QByteArray bmp = library::PageEncoder::encode(library::PageEncoder::prepare(picture));
    QCOMPARE(bmpBitsPerPixel(bmp), bits);
    const QImage page = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(page.size(), picture.size());
    // Collecting each pixel into a set catches both a colour that was lost and one that was added,
    // such as a leftover near-black.
    QSet<QRgb> found;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            found.insert(reinterpret_cast<const QRgb*>(page.constScanLine(y))[x]);
    QCOMPARE(found, QSet<QRgb>(colours.begin(), colours.end()));
}

// The one rule that makes line pixels pure black, for packs and own pictures alike: neutral
// greys up to the threshold (pencil lines), any colour only up to min(threshold, 80).
void TestOwnPictures::line_pixels_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<bool>("black");
    const int d = library::PageEncoder::DefaultBlackThreshold;
    QTest::newRow("#707070 pencil grey") << qRgb(0x70, 0x70, 0x70) << d << true;
    QTest::newRow("grey 120, at the threshold") << qRgb(120, 120, 120) << d << true;
    QTest::newRow("grey 121") << qRgb(121, 121, 121) << d << false;
    QTest::newRow("#808080, the palette's gray") << qRgb(128, 128, 128) << d << false;
    // Neutral means at most 40 between the largest and smallest channel: 115 - 75 = 40 counts as
    // grey and 115 is under the threshold. In the next row 116 - 75 = 41 makes it a colour, and
    // 116 is above 80.
    QTest::newRow("warm grey, 40 apart") << qRgb(115, 100, 75) << d << true;
    QTest::newRow("brownish, 41 apart") << qRgb(116, 100, 75) << d << false;
    // Far from grey, so the limit of 80 decides on the largest channel: 80 turns black and 81
    // stays.
    QTest::newRow("dark red 80,0,0") << qRgb(80, 0, 0) << d << true;
    QTest::newRow("dark red 81,0,0") << qRgb(81, 0, 0) << d << false;
    QTest::newRow("navy") << qRgb(0, 0, 128) << d << false;
    QTest::newRow("dark green") << qRgb(0, 100, 0) << d << false;
    QTest::newRow("--black 40: grey 40") << qRgb(40, 40, 40) << 40 << true;
    QTest::newRow("--black 40: grey 41") << qRgb(41, 41, 41) << 40 << false;
    // A threshold below 80 lowers the limit for colours as well: min(40, 80) = 40, so 41 stays
    // red.
    QTest::newRow("--black 40: dark red 41") << qRgb(41, 0, 0) << 40 << false;
    QTest::newRow("--black 200: grey 200") << qRgb(200, 200, 200) << 200 << true;
    // A higher threshold widens only the greys. The limit for colours is min(200, 80) = 80, so red
    // 150 stays while grey 200 turns black.
    QTest::newRow("--black 200: red 150") << qRgb(150, 0, 0) << 200 << false;
}

void TestOwnPictures::line_pixels() {
    QFETCH(QRgb, colour);
    QFETCH(int, threshold);
    QFETCH(bool, black);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(colour);
    const QImage page = library::PageEncoder::prepare(picture, threshold);
    // All 3 x 2 = 6 pixels must be either pure black or exactly the colour put in; a shade in
    // between fails in both cases.
    QCOMPARE(pixelsOf(page, black ? qRgb(0, 0, 0) : colour), 6);
}

// Own pictures are stored no larger than the screen, proportions kept, never enlarged, as
// 24-bit BMP files; the smooth reduction keeps lines, and grey pencil lines come out black.
void TestOwnPictures::import_fits_the_screen_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("stored");
    // The smaller ratio decides: 1920 / 4000 = 0.48 and 1080 / 3000 = 0.36, so the picture is
    // scaled by 0.36 to 1440 x 1080.
    QTest::newRow("4000 x 3000 photo") << QSize(4000, 3000) << Screen << QSize(1440, 1080);
    QTest::newRow("portrait 3000 x 4000") << QSize(3000, 4000) << Screen << QSize(810, 1080);
    // Here the width decides: 0.48 gives 1920 x 96, although the height alone would have fitted.
    QTest::newRow("wide 4000 x 200") << QSize(4000, 200) << Screen << QSize(1920, 96);
    QTest::newRow("small stays small") << QSize(300, 200) << Screen << QSize(300, 200);
    QTest::newRow("exactly the screen") << Screen << Screen << Screen;
    // A default QSize is invalid, with both sides -1; the picture is then kept at its full size.
    QTest::newRow("no screen size") << QSize(2500, 1500) << QSize() << QSize(2500, 1500);
}

void TestOwnPictures::import_fits_the_screen() {
    QFETCH(QSize, picture);
    QFETCH(QSize, screen);
    QFETCH(QSize, stored);
    // White, with a black and a #707070 band, each a twentieth of the height, across the middle.
    QImage drawing(picture, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    const int band = qMax(4, picture.height() / 20);
    for (int y = picture.height() / 4; y < picture.height() / 4 + band; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(drawing.scanLine(y)), picture.width(), qRgb(0, 0, 0));
    for (int y = picture.height() / 2; y < picture.height() / 2 + band; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(drawing.scanLine(y)), picture.width(),
                    qRgb(0x70, 0x70, 0x70));
    QTemporaryDir dir;
    const QString source = dir.filePath("рисунок.png");
    QVERIFY(drawing.save(source, "PNG"));

    const QString name = import(source, dir.path(), screen);
    const QByteArray file = fixture::read(dir.filePath(name));
    QCOMPARE(bmpBitsPerPixel(file), 24);
    const QImage page = QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(page.size(), stored);
    // The middle of each band, in the stored picture.
    auto storedRow = [&](int row) { return row * stored.height() / picture.height(); };
    const int x = stored.width() / 2;
    QCOMPARE(page.pixel(x, storedRow(picture.height() / 4 + band / 2)), qRgb(0, 0, 0));
    QCOMPARE(page.pixel(x, storedRow(picture.height() / 2 + band / 2)), qRgb(0, 0, 0)); // grey
    QCOMPARE(page.pixel(x, stored.height() * 3 / 4), qRgb(255, 255, 255));
}

// Reading takes only a regular file; writing goes through a temporary file renamed into place,
// so a symbolic link in the folder is replaced and not written through, and a write that
// fails leaves nothing behind.
void TestOwnPictures::import_writes_safely() {
    QTemporaryDir dir;
    const QString my = dir.filePath("Мои раскраски");
    QVERIFY(QDir().mkpath(my));
    const QString source = dir.filePath("фото.png");
    QVERIFY(bands(3, 40, 30).save(source, "PNG"));

    const QString outside = dir.filePath("чужой.bmp");
    fixture::write(outside, "keep me");
    QVERIFY(QFile::link(outside, QDir(my).filePath("фото.bmp")));
    QCOMPARE(import(source, my, Screen), QString("фото.bmp"));
    QCOMPARE(fixture::read(outside), QByteArray("keep me"));
    QVERIFY(!QFileInfo(QDir(my).filePath("фото.bmp")).isSymLink());
    QCOMPARE(QImage(QDir(my).filePath("фото.bmp")).size(), QSize(40, 30));

    // A folder in the way: the rename fails, the temporary file goes.
    QVERIFY(QDir().mkpath(QDir(my).filePath("кот.bmp")));
    const QString cat = dir.filePath("кот.png");
    QVERIFY(bands(3, 40, 30).save(cat, "PNG"));
    QVERIFY_THROWS_EXCEPTION(core::Error, import(cat, my, Screen));
    const QStringList left =
        QDir(my).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(left, (QStringList{"кот.bmp", "фото.bmp"}));

    // Not regular files: refused at once, nothing written.
    const QString pipe = dir.filePath("труба.png");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY_THROWS_EXCEPTION(core::Error, import(pipe, my, Screen));
    QVERIFY_THROWS_EXCEPTION(core::Error, import(QDir(my).filePath("кот.bmp"), my, Screen));
    QVERIFY(!QFile::exists(QDir(my).filePath("труба.bmp")));
}

// A file of "Мои раскраски" that the catalogue lists is an own page already: it is named as it
// is (and opened, never written). Any other file, there or elsewhere, is a picture to import; a
// page there that is no regular file is refused.
void TestOwnPictures::own_pages_open_as_they_are() {
    QTemporaryDir dir;
    const QString my = dir.filePath("Мои раскраски");
    QVERIFY(QDir().mkpath(my));
    for (const char* file : {"кот.png", "КОТ.PNG", "лес.bmp", "лес.gif"})
        QVERIFY(bands(3, 40, 30).save(QDir(my).filePath(file), "PNG"));
    QVERIFY(bands(3, 40, 30).save(dir.filePath("кот.png"), "PNG"));
    const auto name = [&](const QString& path) {
        return library::OwnPicture::ownPageName(path, my);
    };
    QCOMPARE(name(QDir(my).filePath("кот.png")), QString("кот.png"));
    QCOMPARE(name(QDir(my).filePath("лес.bmp")), QString("лес.bmp"));
    QCOMPARE(name(dir.filePath("Мои раскраски/../Мои раскраски/кот.png")), QString("кот.png"));
    QCOMPARE(name(QDir(my).filePath("КОТ.PNG")), QString()); // the catalogue lists no such name
    QCOMPARE(name(QDir(my).filePath("лес.gif")), QString());
    QCOMPARE(name(dir.filePath("кот.png")), QString()); // elsewhere
    QVERIFY(QFile::link(dir.filePath("кот.png"), dir.filePath("ссылка")));
    QCOMPARE(name(dir.filePath("ссылка")), QString());

    QVERIFY(QDir().mkpath(QDir(my).filePath("папка.bmp")));
    QVERIFY(QFile::link(dir.filePath("кот.png"), QDir(my).filePath("ссылка.png")));
    for (const char* notAFile : {"папка.bmp", "ссылка.png"})
        QVERIFY_THROWS_EXCEPTION(core::Error, name(QDir(my).filePath(notAFile)));
}

// A name that holds this very page is the page's; anything else under it (another picture, a
// folder, a link) is taken, and the first free "name (n).bmp" is offered beside it.
void TestOwnPictures::a_taken_name_is_never_replaced_unasked() {
    using Kind = library::OwnPicture::Place::Kind;
    QTemporaryDir dir;
    const QString my = dir.path();
    const QImage page = bands(3, 40, 30).convertToFormat(QImage::Format_RGB888);
    const auto place = [&](const QString& name) {
        return library::OwnPicture::place(page, my, name);
    };
    QCOMPARE(place("кот.bmp").kind, Kind::Free);
    library::OwnPicture::store(page, my, "кот.bmp");
    QCOMPARE(place("кот.bmp").kind, Kind::Same);

    library::OwnPicture::store(bands(4, 40, 30).convertToFormat(QImage::Format_RGB888), my,
                               "лес.bmp");
    QCOMPARE(place("лес.bmp").kind, Kind::Taken);
    QCOMPARE(place("лес.bmp").freeName, QString("лес (2).bmp"));
    fixture::write(QDir(my).filePath("лес (2).bmp"), "x");
    QCOMPARE(place("лес.bmp").freeName, QString("лес (3).bmp"));
    // The same picture at another size is another picture.
    library::OwnPicture::store(bands(3, 41, 30).convertToFormat(QImage::Format_RGB888), my,
                               "дом.bmp");
    QCOMPARE(place("дом.bmp").kind, Kind::Taken);

    QVERIFY(QDir().mkpath(QDir(my).filePath("папка.bmp")));
    QVERIFY(QFile::link(QDir(my).filePath("кот.bmp"), QDir(my).filePath("ссылка.bmp")));
    QVERIFY(QFile::link(QDir(my).filePath("нет такого"), QDir(my).filePath("пустая ссылка.bmp")));
    for (const char* name : {"папка.bmp", "ссылка.bmp", "пустая ссылка.bmp"})
        QCOMPARE(place(name).kind, Kind::Taken);
}

// A file that is no picture, a damaged one, and a JPEG cut short (a download broken off, whose
// lower part the decoder would fill with grey) are refused with a reason; nothing is written.
void TestOwnPictures::damaged_pictures_are_refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says"); // empty: opened
    const QImage picture = bands(6, 200, 150);
    const QByteArray jpeg = encoded(picture, "jpeg");
    const QByteArray progressive = encoded(picture, "jpeg", true);
    const QByteArray png = encoded(picture, "png");
    const QString damaged = "файл повреждён или это не картинка";
    const QString cut = "записана не до конца";
    QTest::newRow("whole JPEG") << jpeg << "";
    // A valid JPEG need not end with its end marker, so looking only at the last two bytes would
    // wrongly refuse this one.
    QTest::newRow("whole JPEG, stray bytes after it") << jpeg + "\r\n"
                                                      << "";
    QTest::newRow("whole progressive JPEG") << progressive << "";
    QTest::newRow("JPEG cut in half") << jpeg.left(jpeg.size() / 2) << cut;
    // The end marker is two bytes long, so all the picture data is still there and only the sign
    // of completeness is missing.
    QTest::newRow("JPEG without its end marker") << jpeg.chopped(2) << cut;
    // FF DA starts a scan. The inner search finds the first one, the outer search goes on 2 bytes
    // later to the second, and the cut falls just before it. One whole scan is left, which could
    // decode to a coarse picture, yet the file must be refused.
    QTest::newRow("progressive JPEG cut after its first scan")
        << progressive.left(progressive.indexOf("\xFF\xDA", progressive.indexOf("\xFF\xDA") + 2))
        << cut;
    // A cut PNG gets the general message; the wording about an incomplete file is expected only
    // for JPEG.
    QTest::newRow("PNG cut in half") << png.left(png.size() / 2) << damaged;
    QTest::newRow("text") << QByteArray("это не картинка\n") << damaged;
    QTest::newRow("empty") << QByteArray() << damaged;
}

void TestOwnPictures::damaged_pictures_are_refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString my = dir.filePath("Мои раскраски");
    QVERIFY(QDir().mkpath(my));
    const QString source = dir.filePath("кот.jpg");
    fixture::write(source, bytes);
    if (says.isEmpty()) {
        QCOMPARE(import(source, my, Screen), QString("кот.bmp"));
        QVERIFY(!library::OwnPicture::readPhoto(source, 100).isNull());
        return;
    }
    // The photo page decodes JPEGs by its own way and must refuse the same files.
    const std::function<void()> opens[] = {
        [&] { import(source, my, Screen); },
        [&] { library::OwnPicture::readPhoto(source, 100); },
    };
    for (const auto& open : opens) {
        try {
            open();
            QFAIL("opened");
        } catch (const core::Error& e) {
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(source)), qPrintable(e.text()));
        }
    }
    QVERIFY(QDir(my).isEmpty());
}

// A JPEG photo is decoded at the smallest of the decoder's quick scales (1/8, 1/4, 1/2, 1) whose
// longer side is still at least the page's: 800 x 600 for a page of 200 decodes at 1/4.
void TestOwnPictures::photo_decoded_reduced_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("a quarter is exactly enough") << 200 << QSize(200, 150);
    QTest::newRow("one more pixel takes the half, not 3/8") << 201 << QSize(400, 300);
    QTest::newRow("the eighth") << 1 << QSize(100, 75);
    QTest::newRow("the whole picture") << 800 << QSize(800, 600);
    QTest::newRow("never enlarged") << 1200 << QSize(800, 600);
}

void TestOwnPictures::photo_decoded_reduced() {
    QFETCH(int, side);
    QFETCH(QSize, decoded);
    QTemporaryDir dir;
    const QString path = dir.filePath("фото.jpg");
    fixture::write(path, quartersJpeg(QSize(800, 600)));
    const QImage photo = library::OwnPicture::readPhoto(path, side);
    QCOMPARE(photo.size(), decoded);
    QCOMPARE(quarterColour(photo.pixel(decoded.width() / 4, decoded.height() / 4)),
             qRgb(255, 0, 0));
    QCOMPARE(quarterColour(photo.pixel(decoded.width() * 3 / 4, decoded.height() * 3 / 4)),
             qRgb(255, 255, 255));
}

// A photo is decoded by the decoder's quicker, coarser steps (its halved colour planes doubled by
// repeating, the fast inverse DCT): on average within 2.5 levels of the careful decode (1.4 here),
// and fewer than 2 % of the values more than 24 off (0.6 %, along the sharpest changes of colour).
void TestOwnPictures::photo_decoded_quickly_close_to_the_careful_way() {
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 399, y * 255 / 299, (x + y) * 255 / 698));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::yellow, Qt::magenta};
    for (int k = 0; k < 5; ++k) {
        painter.setBrush(colours[k]);
        painter.drawEllipse(QPoint(40 + 80 * k, 150), 30 + 5 * k, 50 - 5 * k);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "JPEG", 90));
    QTemporaryDir dir;
    const QString path = dir.filePath("фото.jpg");
    fixture::write(path, bytes);

    const QImage quick = library::OwnPicture::readPhoto(path, 400);
    const canvas::JpegPicture careful = canvas::decodeJpeg(bytes);
    QCOMPARE(careful.status, canvas::JpegPicture::Status::Ok);
    QCOMPARE(quick.size(), careful.image.size());
    qint64 sum = 0, far = 0;
    for (int y = 0; y < quick.height(); ++y)
        for (int x = 0; x < quick.width(); ++x) {
            const QRgb a = quick.pixel(x, y), b = careful.image.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                sum += std::abs(d);
                far += std::abs(d) > 24;
            }
        }
    const qint64 values = 3 * qint64(quick.width()) * quick.height();
    QVERIFY2(sum < values * 5 / 2,
             qPrintable(QString("mean difference %1").arg(double(sum) / values)));
    QVERIFY2(far < values / 50, qPrintable(QString("%1 values more than 24 off").arg(far)));
}

// Turned as the EXIF orientation says, as Qt's own reader turns it, at full size and reduced.
void TestOwnPictures::photo_turned_as_exif_says_data() {
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

void TestOwnPictures::photo_turned_as_exif_says() {
    QFETCH(int, orientation);
    QTemporaryDir dir;
    const QString path = dir.filePath("фото.jpg");
    const QByteArray jpeg = withOrientation(quartersJpeg(QSize(160, 96)), quint16(orientation));
    fixture::write(path, jpeg);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage expected = reader.read();
    QVERIFY(!expected.isNull());
    for (const int side : {INT_MAX, 40}) {
        const QImage photo = library::OwnPicture::readPhoto(path, side);
        QCOMPARE(photo.width() > photo.height(), expected.width() > expected.height());
        for (const QPointF at :
             {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)})
            QCOMPARE(quarterColour(
                         photo.pixel(int(at.x() * photo.width()), int(at.y() * photo.height()))),
                     quarterColour(expected.pixel(int(at.x() * expected.width()),
                                                  int(at.y() * expected.height()))));
    }
}

// Other pictures are read whole, whatever their name says; a damaged JPEG is refused with
// read()'s text.
void TestOwnPictures::photo_not_jpeg_or_damaged() {
    QTemporaryDir dir;
    const QString png = dir.filePath("фото.jpg");
    QVERIFY(bands(3, 800, 600).save(png, "PNG"));
    QCOMPARE(library::OwnPicture::readPhoto(png, 100).size(), QSize(800, 600));

    const QString damaged = dir.filePath("порча.jpg");
    fixture::write(damaged, quartersJpeg(QSize(800, 600)).left(30));
    try {
        library::OwnPicture::readPhoto(damaged, 100);
        QFAIL("a damaged picture was read");
    } catch (const core::Error& e) {
        QVERIFY2(e.text().contains("повреждён"), qPrintable(e.text()));
    }
}

RASKRASKA_TEST(TestOwnPictures)
#include "test_own_pictures.moc"

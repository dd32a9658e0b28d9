#include "core/error.h"
#include "library/own_picture.h"
#include "library/page_encoder.h"
#include "library/page_saver.h"
#include "library/save_name.h"
#include "pack_fixture.h"
#include "test_registry.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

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
            const int c = x * colours / width;
            line[x] = qRgb((c * 37) % 256, (c * 91) % 256, c % 256);
        }
    }
    return image;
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
    void pack_pages_data();
    void pack_pages();
};

void TestOwnPictures::save_name_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("proposed");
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
        const QString name = library::OwnPicture::import(source, my);
        QCOMPARE(name, QString(s.name));
        const QByteArray first = fixture::read(QDir(my).filePath(name));
        QVERIFY(bmpBitsPerPixel(first) > 0);
        const QImage written = QImage::fromData(first, "BMP");
        QCOMPARE(written.size(), photo.size());
        if (QString(s.format) != "JPEG")
            QCOMPARE(written.convertToFormat(QImage::Format_RGB32), photo);
        // The same picture again gives the same file, rewritten in place.
        QCOMPARE(library::OwnPicture::import(source, my), name);
        QCOMPARE(fixture::read(QDir(my).filePath(name)), first);
    }
    QCOMPARE(QDir(my).entryList(QDir::Files).size(), 4); // no temporary files left behind

    fixture::write(dir.filePath("сломано.png"), "not a picture");
    QVERIFY_THROWS_EXCEPTION(core::Error,
                             library::OwnPicture::import(dir.filePath("сломано.png"), my));
    QVERIFY(!QFile::exists(QDir(my).filePath("сломано.bmp")));
}

void TestOwnPictures::save_is_8bpp_data() {
    QTest::addColumn<QImage>("page");
    QTest::addColumn<bool>("exact"); // 256 colours or fewer come back unchanged
    QTest::newRow("two colours") << bands(2) << true;
    QTest::newRow("sixteen colours") << bands(16) << true;
    QTest::newRow("256 colours") << bands(256) << true;
    QTest::newRow("300 colours") << bands(300) << false;
}

void TestOwnPictures::save_is_8bpp() {
    QFETCH(QImage, page);
    QFETCH(bool, exact);
    QTemporaryDir dir;
    const QString path = dir.filePath("Ребенок1.bmp");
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
    QVERIFY_THROWS_EXCEPTION(core::Error, library::PageSaver::save(page, missing));
    QCOMPARE(fixture::read(path), file);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Ребенок1.bmp"});
}

void TestOwnPictures::pack_pages_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QList<QRgb>>("colours"); // every colour of the stored page

    QImage outline(20, 15, QImage::Format_RGB32);
    outline.fill(Qt::white);
    for (int x = 0; x < 20; ++x)
        reinterpret_cast<QRgb*>(outline.scanLine(7))[x] = qRgb(40, 30, 60); // near-black line
    QTest::newRow("grey-black outline on white")
        << outline << 1 << QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};

    QImage transparent(20, 15, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    reinterpret_cast<QRgb*>(transparent.scanLine(3))[3] = qRgb(0, 0, 0);
    QTest::newRow("transparent becomes white")
        << transparent << 1 << QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};

    QImage coloured = outline.copy();
    reinterpret_cast<QRgb*>(coloured.scanLine(2))[2] = qRgb(200, 0, 0);
    reinterpret_cast<QRgb*>(coloured.scanLine(2))[3] = qRgb(90, 90, 90); // above the threshold
    QTest::newRow("colour page") << coloured << 8
                                 << QList<QRgb>{qRgb(0, 0, 0), qRgb(90, 90, 90), qRgb(200, 0, 0),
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
    QSet<QRgb> found;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            found.insert(reinterpret_cast<const QRgb*>(page.constScanLine(y))[x]);
    QCOMPARE(found, QSet<QRgb>(colours.begin(), colours.end()));
}

RASKRASKA_TEST(TestOwnPictures)
#include "test_own_pictures.moc"

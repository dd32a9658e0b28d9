// The site's small parts that decide what a visitor sees and what is kept: the words of the
// pages, the gate for visitor text, the upload names, the access log, the pictures made from
// what was sent, the parents' pack.
#include "library/pack_reader.h"
#include "site/html.h"
#include "site/http_util.h"
#include "site/pack_shelf.h"
#include "site/picture_maker.h"
#include "site/program_requests.h"
#include "site/scoped_path.h"
#include "site/site.h"
#include "site_fixture.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

using site::PictureMaker;
using Refusal = PictureMaker::Refusal;
// Lets the data table of childrensPicturesAreMadeAgain hold a Refusal in a column and QFETCH take
// it out again. It has to stand at global scope, before that use.
Q_DECLARE_METATYPE(PictureMaker::Refusal)

namespace {

// A segment of a JPEG: its marker, its length, its bytes.
QByteArray segment(char marker, const QByteArray& body) {
    QByteArray out = QByteArray("\xff", 1) + marker;
    // The length is two bytes, high byte first, and counts itself but not the marker. A body of 35
    // bytes is written as 37: 0x00, 0x25.
    out += char((body.size() + 2) >> 8);
    out += char((body.size() + 2) & 0xff);
    return out + body;
}

// A JPEG with a comment and an EXIF block, as cameras and editors write them.
QByteArray jpegWithMetadata() {
    const QByteArray plain = encoded(filled(QSize(64, 48), qRgb(250, 200, 0)), "JPEG", 90);
    const QByteArray comment = "GPS 55.7558N 37.6173E Masha's home";
    // The byte count is given because it makes the array exactly the two marker bytes. The length
    // that follows includes its own two bytes, so a comment of 34 bytes is written as 36.
    QByteArray com = QByteArray("\xff\xfe", 2);
    com += char((comment.size() + 2) >> 8);
    com += char((comment.size() + 2) & 0xff);
    com += comment;
    // The name of the block ends in two zero bytes. Without the explicit 6 the array would stop at
    // the first of them.
    const QByteArray exifBody = QByteArray("Exif\0\0", 6) + "SECRET-CAMERA-SERIAL";
    QByteArray app1 = QByteArray("\xff\xe1", 2);
    app1 += char((exifBody.size() + 2) >> 8);
    app1 += char((exifBody.size() + 2) & 0xff);
    app1 += exifBody;
    // Only whole segments are put in, so the file still decodes to the same pixels as plain.
    // noMetadataLeavesTheSite relies on this when it compares pictures.
    return plain.left(2) + app1 + com + plain.mid(2); // after the start-of-image marker
}

} // namespace

// The functions are called directly here, with no site process running. Where a slot has a twin
// ending in _data, Qt Test calls the twin first and then runs the slot once for each row, so a new
// case is usually just a new row. The other slots build their input themselves.
class TestSiteParts : public QObject {
    Q_OBJECT
private slots:
    void escapesEverythingThatCouldBeMarkup() {
        // The input already holds "&amp;", which must become "&amp;amp;" so that the page shows it
        // as it was typed. The ampersand cannot be replaced after the others: "<" would turn into
        // "&lt;" and then into "&amp;lt;".
        QCOMPARE(site::html::escape(QStringLiteral("<img src=\"x\" onerror='1'>&amp;")),
                 QStringLiteral("&lt;img src=&quot;x&quot; onerror=&#39;1&#39;&gt;&amp;amp;"));
    }

    // Text enters a page escaped, markup only as the site's own; a pattern is filled once, so a
    // visitor's "%2" stays text.
    void markupTakesTextOnlyEscaped() {
        using site::html::Markup;
        // The value for %1 contains "%2" and the value for %2 contains "%1". Filling the places
        // one after another, as chained calls of QString::arg do, would put the second value
        // inside the first. Text is escaped, the literal goes in as it is, and 42 becomes its
        // digits.
        const Markup filled =
            Markup::fill("<p title=\"%1\">%2</p>%3 %4", QStringLiteral("%2\"><script>"),
                         QStringLiteral("<b>%1</b>"), Markup::literal("<br>"), 42);
        // The quote in the value has become &quot;, so the title attribute ends only at the quote
        // that belongs to the pattern.
        QCOMPARE(filled.toString(),
                 QStringLiteral("<p title=\"%2&quot;&gt;&lt;script&gt;\">&lt;b&gt;%1&lt;/b&gt;</p>"
                                "<br> 42"));
        // Joining two pieces does not escape them again: the ampersand is escaped once and <hr>
        // remains a tag.
        QCOMPARE((Markup::text(QStringLiteral("a&b")) + Markup::literal("<hr>")).toString(),
                 QStringLiteral("a&amp;b<hr>"));
    }

    void wordsOfThePages_data() {
        // The functions under test run while the rows are built. The slot itself only compares two
        // finished strings.
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        using namespace site::html;
        // The spaces around the name are dropped first. Otherwise the name would end at the
        // leading space and be empty.
        QTest::newRow("first name") << firstName(QStringLiteral("  Маша Иванова ")) << "Маша";
        QTest::newRow("one name") << firstName(QStringLiteral("Петя")) << "Петя";
        QTest::newRow("a no-break space ends it")
            << firstName(QStringLiteral("Маша\u00a0Иванова")) << "Маша";
        QTest::newRow("a thin space ends it")
            << firstName(QStringLiteral("Маша\u2009Иванова")) << "Маша";
        // Unicode counts U+200B as a format character and not as a space, so a plain test for
        // spaces would let the surname through.
        QTest::newRow("a zero-width space ends it")
            << firstName(QStringLiteral("Маша\u200bИванова")) << "Маша";
        QTest::newRow("an ideographic space ends it")
            << firstName(QStringLiteral("Маша\u3000Иванова")) << "Маша";
        // Russian has three forms: 1 год, 2 to 4 года, 5 and more лет. The last digit chooses,
        // except from 11 to 14, which take лет.
        QTest::newRow("1 год") << ageText("1") << "1 год";
        QTest::newRow("3 года") << ageText("3") << "3 года";
        QTest::newRow("5 лет") << ageText(" 5 ") << "5 лет";
        // 11 and 21 both end in 1, yet only 21 takes год. A rule that looked at the last digit
        // alone would fail one of these two rows.
        QTest::newRow("11 лет") << ageText("11") << "11 лет";
        QTest::newRow("21 год") << ageText("21") << "21 год";
        // What is not a number is shown as it was typed, with no word for years added.
        QTest::newRow("typed words stay") << ageText("пять с половиной") << "пять с половиной";
        // The same exception for pages: 12 takes страниц although 2 and 22 take страницы.
        QTest::newRow("12 страниц") << pagesText(12) << "12 страниц";
        QTest::newRow("22 страницы") << pagesText(22) << "22 страницы";
        // Under 1024 the size stays in bytes, so 1000 is not yet a kilobyte.
        QTest::newRow("bytes") << sizeText(1000) << "1000 байт";
        QTest::newRow("kilobytes") << sizeText(850 * 1024) << "850 КБ";
        // 2882375 / 1048576 is about 2.749, which rounds to 2.7 and is written with the Russian
        // decimal comma.
        QTest::newRow("megabytes") << sizeText(2882375) << "2,7 МБ";
        // Noon local time is far from midnight on both sides, so a small shift of the clock cannot
        // move the date to another day.
        QTest::newRow("date") << dateText(
                                     QDateTime(QDate(2025, 3, 5), QTime(12, 0)).toSecsSinceEpoch())
                              << "5 марта 2025";
    }
    void wordsOfThePages() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // Only a name a reader can see is a name.
    void namesNeedAVisibleLetter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("visible");
        QTest::newRow("a name") << QStringLiteral("Маша") << true;
        // U+3164 is a letter by its Unicode category but is drawn as nothing, so asking only
        // whether a character is a letter would accept it.
        QTest::newRow("Hangul fillers") << QStringLiteral("\u3164\u3164") << false;
        QTest::newRow("zero-width spaces") << QStringLiteral("\u200b\u200b") << false;
        QTest::newRow("Braille blanks") << QStringLiteral("\u2800") << false;
        // Digits can be seen, but they are not letters, so they do not make a name.
        QTest::newRow("digits only") << QStringLiteral("123") << false;
    }
    void namesNeedAVisibleLetter() {
        QFETCH(QString, name);
        QFETCH(bool, visible);
        QCOMPARE(site::html::hasVisibleLetter(name), visible);
    }

    // Which part of a path names a group, and which requests may carry a picture's body there.
    void groupsAreFoundInThePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<bool>("picturePost"); // a POST there may carry a picture
        // An empty code means the path belongs to no group, and then rest is the whole path
        // unchanged.
        QTest::newRow("the site's own") << "/baby.php"
                                        << ""
                                        << "/baby.php" << false;
        QTest::newRow("the site's upload") << "/get_image.php"
                                           << ""
                                           << "/get_image.php" << true;
        // The path is cut after the code and rest keeps its slash, so it can be compared with the
        // same page names as a path outside any group.
        QTest::newRow("a group's page") << "/g/k7m2qa9x/baby.php"
                                        << "k7m2qa9x"
                                        << "/baby.php" << false;
        QTest::newRow("a group's upload") << "/g/k7m2qa9x/get_image.php"
                                          << "k7m2qa9x"
                                          << "/get_image.php" << true;
        QTest::newRow("a group's drawing") << "/g/AB12/raski.php"
                                           << "AB12"
                                           << "/raski.php" << true;
        // With nothing after the code rest is empty, not "/".
        QTest::newRow("the group itself") << "/g/k7m2qa9x"
                                          << "k7m2qa9x"
                                          << "" << false;
        // The code is still found, but a picture is taken only where rest is exactly an upload
        // page. Ending in its name is not enough.
        QTest::newRow("deeper") << "/g/k7m2qa9x/x/get_image.php"
                                << "k7m2qa9x"
                                << "/x/get_image.php" << false;
        // An empty code is no code: the path is left whole, and the upload page at its end does
        // not count. The rows with a dot and with 33 letters fall back in the same way.
        QTest::newRow("no code") << "/g//get_image.php"
                                 << ""
                                 << "/g//get_image.php" << false;
        QTest::newRow("a dot in the code") << "/g/a.b/get_image.php"
                                           << ""
                                           << "/g/a.b/get_image.php" << false;
        QTest::newRow("a code too long")
            << "/g/" + QString(33, QLatin1Char('a')) + "/baby.php"
            << ""
            << "/g/" + QString(33, QLatin1Char('a')) + "/baby.php" << false;
        // The path begins with "/g" but not with "/g/", so the slash after the g has to be part of
        // the test.
        QTest::newRow("not a group") << "/gallery/get_image.php"
                                     << ""
                                     << "/gallery/get_image.php" << false;
    }
    void groupsAreFoundInThePath() {
        QFETCH(QString, path);
        QFETCH(QString, code);
        QFETCH(QString, rest);
        QFETCH(bool, picturePost);
        const std::string text = path.toStdString();
        const site::ScopedPath scoped = site::ScopedPath::of(text);
        QCOMPARE(QString::fromStdString(std::string(scoped.code)), code);
        QCOMPARE(QString::fromStdString(std::string(scoped.rest)), rest);
        QCOMPARE(site::carriesPicture("POST", text), picturePost);
        // A GET carries no picture on any of these paths, the upload pages included.
        QVERIFY(!site::carriesPicture("GET", text));
    }

    void uploadNamesAreTheProgramsOnly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Ten ASCII letters or digits and ".jpg" in small letters. Most rows below depart from
        // this in one respect, so each shows one part of the rule.
        QTest::newRow("program's") << "aZ3kQ9xP0m.jpg" << true;
        QTest::newRow("9 characters") << "aZ3kQ9xP0.jpg" << false;
        QTest::newRow("11 characters") << "aZ3kQ9xP0mm.jpg" << false;
        // Ten letters, the right number, so it is the alphabet alone that refuses the name.
        QTest::newRow("Cyrillic") << QStringLiteral("абвгдежзик.jpg") << false;
        QTest::newRow("a path") << "../x.jpg" << false;
        QTest::newRow("upper-case extension") << "aZ3kQ9xP0m.JPG" << false;
        // In many pattern languages "$" also matches just before a final line end. The name has to
        // match to its very last character.
        QTest::newRow("line end after") << "aZ3kQ9xP0m.jpg\n" << false;
        QTest::newRow("another extension") << "aZ3kQ9xP0m.php" << false;
    }
    void uploadNamesAreTheProgramsOnly() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(site::program::isUploadName(name), accepted);
    }

    void visitorTextIsCheckedBeforeAnythingKeepsIt_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("multiLine");
        // A null string stands for a refusal. It is not the same as an empty one, so the slot can
        // tell the two with isNull.
        QTest::addColumn<QString>("expected"); // null: refused
        QTest::newRow("a name") << QByteArray("  Маша  ") << false << QStringLiteral("Маша");
        QTest::newRow("html is text") << QByteArray("<b>") << false << QStringLiteral("<b>");
        QTest::newRow("empty") << QByteArray("   ") << false << QString();
        // The slot passes 60 as the limit. This row and the next stand on either side of it: 61
        // letters are refused whole, not cut to 60.
        QTest::newRow("61 letters") << QByteArray(61, 'a') << false << QString();
        QTest::newRow("60 letters")
            << QByteArray(60, 'a') << false << QString(60, QLatin1Char('a'));
        // D0 9C is a complete letter М, and the last D0 opens a second letter that never comes.
        QTest::newRow("not UTF-8") << QByteArray("\xd0\x9c\xd0") << false << QString();
        // C0 BC is a two-byte spelling of "<", which UTF-8 forbids. A decoder that let it pass
        // would produce a "<" that no search of the raw bytes had seen.
        QTest::newRow("overlong UTF-8") << QByteArray("\xc0\xbc") << false << QString();
        QTest::newRow("escape character") << QByteArray("a\x1b[31mb") << false << QString();
        QTest::newRow("line end in a name") << QByteArray("a\nb") << false << QString();
        // Where several lines are allowed a line end is kept, and CR LF is reduced to a single LF.
        QTest::newRow("line ends in changes")
            << QByteArray("a\r\nb") << true << QStringLiteral("a\nb");
        // The bytes E2 80 AE are U+202E, which turns the direction of the text after it, so "gpj"
        // and "exe" would be read in another order than stored. The literal is split because the
        // "e" of "exe" would otherwise be taken as one more hex digit of \xae.
        QTest::newRow("right-to-left override") << QByteArray("gpj\xe2\x80\xae"
                                                              "exe")
                                                << false << QString();
        // C2 85 is U+0085, a control character above the ASCII range, so a check of the codes
        // under 32 does not catch it.
        QTest::newRow("C1 control") << QByteArray("a\xc2\x85") << false << QString();
    }
    void visitorTextIsCheckedBeforeAnythingKeepsIt() {
        QFETCH(QByteArray, raw);
        QFETCH(bool, multiLine);
        QFETCH(QString, expected);
        const std::optional<QString> text =
            site::http::visitorText(raw.toStdString(), 60, multiLine);
        // Whether there is an answer is compared first, and the text is read only when there is
        // one.
        QCOMPARE(text.has_value(), !expected.isNull());
        if (text)
            QCOMPARE(*text, expected);
    }

    void theLogKeepsNoChildsName() {
        httplib::Request req;
        httplib::Response res;
        res.status = 200;
        req.method = "GET";
        // path is the address without its query and target is the address with it. The request is
        // built by hand, so each case below sets the fields it needs.
        req.path = "/write_image.php";
        req.target =
            "/write_image.php?filename=aZ3kQ9xP0m.jpg&rebenok=%D0%9C%D0%B0%D1%88%D0%B0&vozrast=5";
        std::string line = site::Site::logLine(req, res, QStringLiteral("10.0.0.1"), 1.5);
        QVERIFY2(line.find("\"GET /write_image.php\" 200") != std::string::npos, line.c_str());
        QCOMPARE(line.find("rebenok"), std::string::npos);
        // A path a client made up cannot carry a query into the log either.
        req.path = "//write_image.php";
        // The doubled slash makes this another path than /write_image.php, so a comparison with
        // the exact name would miss it. The query has to stay out all the same.
        req.target = "//write_image.php?rebenok=Masha";
        QCOMPARE(site::Site::logLine(req, res, "10.0.0.1", 1).find("Masha"), std::string::npos);
        // Nor a group's announcement, nor a receipt's secret.
        for (const char* path : {"/g/k7m2qa9x/write_image.php", "/w/5", "/g/k7m2qa9x/w/5"}) {
            req.path = path;
            req.target = std::string(path) + "?rebenok=Masha&k=0123456789abcdef";
            line = site::Site::logLine(req, res, "10.0.0.1", 1);
            // The closing quote right after the path shows that the query is gone as a whole, not
            // only the two values looked for next.
            QVERIFY2(line.find(std::string("\"GET ") + path + "\"") != std::string::npos,
                     line.c_str());
            QVERIFY(line.find("Masha") == std::string::npos &&
                    line.find("0123456789abcdef") == std::string::npos);
        }
        for (const char* path : {"/baby.php", "/g/k7m2qa9x/baby.php"}) {
            req.path = path;
            req.target = std::string(path) + "?page=2";
            // The other side of the rule: the page number of a gallery says nothing about a child,
            // so the full target is logged, for the site's own gallery and for a group's.
            QVERIFY(site::Site::logLine(req, res, "10.0.0.1", 1).find(req.target) !=
                    std::string::npos);
        }
        // Nothing a client sends forges a second line.
        req.path = "/x\r\n2030-01-01 forged";
        line = site::Site::logLine(req, res, "10.0.0.1", 1);
        // The one line end left is the log line's own. The CR LF in the path must not add another.
        QCOMPARE(std::count(line.begin(), line.end(), '\n'), 1);
    }

    void childrensPicturesAreMadeAgain_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("thumb");
        // The small copy has a long side of 320 and keeps the proportions: 1000 by 500 becomes 320
        // by 160.
        const QByteArray photo = encoded(filled(QSize(1000, 500), qRgb(10, 100, 200)), "JPEG", 60);
        QTest::newRow("a picture") << photo << Refusal::None << QSize(1000, 500) << QSize(320, 160);
        // The widest picture accepted. Its small copy would be 8 * 320 / 4096 = 0.6 of a pixel
        // high, and a side never falls below 1.
        QTest::newRow("4096 wide") << encoded(filled(QSize(4096, 8), Qt::red), "JPEG")
                                   << Refusal::None << QSize(4096, 8) << QSize(320, 1);
        QTest::newRow("4097 wide") << encoded(filled(QSize(4097, 8), Qt::red), "JPEG")
                                   << Refusal::TooLarge << QSize() << QSize();
        // The front half still begins as a JPEG, so this is a damaged picture and not something
        // that is no picture.
        QTest::newRow("cut short")
            << photo.left(photo.size() / 2) << Refusal::Damaged << QSize() << QSize();
        // A sound picture of another kind: children's pictures are taken only as JPEG.
        QTest::newRow("a PNG") << encoded(filled(QSize(10, 10), Qt::red), "PNG")
                               << Refusal::NotPicture << QSize() << QSize();
        QTest::newRow("nothing") << QByteArray() << Refusal::NotPicture << QSize() << QSize();
        // One byte over the limit. These bytes hold no picture either, so the answer TooLarge
        // shows that the length is judged before the content.
        QTest::newRow("over 8 MB")
            << QByteArray(8 * 1024 * 1024 + 1, '\xff') << Refusal::TooLarge << QSize() << QSize();
        QTest::newRow("grey") << encoded(filled(QSize(640, 480), qRgb(90, 90, 90))
                                             .convertToFormat(QImage::Format_Grayscale8),
                                         "JPEG", 70)
                              << Refusal::None << QSize(640, 480) << QSize(320, 240);
        // 600 * 320 / 900 is 213.3, rounded to 213.
        QTest::newRow("progressive") << progressiveJpeg(QSize(900, 600)) << Refusal::None
                                     << QSize(900, 600) << QSize(320, 213);
        // The first bytes are those of a JPEG, which gets the data past the check of its kind.
        // Only decoding finds that nothing usable follows.
        QTest::newRow("garbage after the JPEG's mark")
            << QByteArray("\xff\xd8\xff\xe0\x7f\xffgarbage that claims a huge picture") +
                   QByteArray(400, '\xc0')
            << Refusal::Damaged << QSize() << QSize();
    }
    void childrensPicturesAreMadeAgain() {
        QFETCH(QByteArray, sent);
        QFETCH(Refusal, refusal);
        QFETCH(QSize, size);
        QFETCH(QSize, thumb);
        const PictureMaker::Result made = PictureMaker::fromJpeg(sent);
        QCOMPARE(made.refusal, refusal);
        // A refused picture has no result to look at; the sizes in its row are empty placeholders.
        if (refusal != Refusal::None)
            return;
        const QImage full = QImage::fromData(made.picture.image, "JPEG");
        const QImage small = QImage::fromData(made.picture.thumb, "JPEG");
        QCOMPARE(full.size(), size);
        // The width and height handed over beside the bytes must be those of the encoded picture
        // itself.
        QCOMPARE(QSize(made.picture.width, made.picture.height), size);
        QCOMPARE(small.size(), thumb);
        // Written out again without a second compression: the very pixels that were sent.
        QCOMPARE(full, QImage::fromData(sent, "JPEG"));
    }

    // The small copy is decoded at the smallest of the decoder's reductions that holds it.
    void smallCopiesAreDecodedSmall_data() {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("decoded");
        // The decoder can shrink by eighths. The copy wanted here is 320 by 200, and 2/8 gives
        // exactly that.
        QTest::newRow("the program's page") << QSize(1280, 800) << QSize(320, 200);
        // The copy wanted is 320 by 160. 2/8 gives a width of 250, too small; 3/8 gives 375 by
        // 187.5, and the half is rounded up to 188.
        QTest::newRow("3/8") << QSize(1000, 500) << QSize(375, 188);
        // 1/8 is the smallest reduction, so the width stays at 512 although 320 is wanted. The
        // height is 8 / 8 = 1.
        QTest::newRow("a thin one") << QSize(4096, 8) << QSize(512, 1);
        QTest::newRow("small already") << QSize(200, 150) << QSize(200, 150);
        // The copy wanted is 320 wide, but 7/8 of 330 is only 289, so the picture is decoded at
        // full size.
        QTest::newRow("just over") << QSize(330, 200) << QSize(330, 200);
    }
    void smallCopiesAreDecodedSmall() {
        QFETCH(QSize, full);
        QFETCH(QSize, decoded);
        QCOMPARE(
            PictureMaker::decodedSize(full, PictureMaker::fitted(full, PictureMaker::ThumbSide)),
            decoded);
    }

    // Nothing of the sender's file but the picture: no EXIF, no comment, no JFIF thumbnail (it
    // may show the picture before it was edited), nothing after the picture's end.
    void noMetadataLeavesTheSite() {
        QByteArray sent = jpegWithMetadata();
        // Put right after the two bytes that start the image, ahead of the EXIF block and the
        // comment. The 14 is needed because the text contains zero bytes.
        sent.insert(2, segment('\xe0', QByteArray("JFIF\0\1\1\0\0\1\0\1\1\1", 14) +
                                           "THUMB-OF-THE-ORIGINAL"));
        sent += "<html>Masha's address</html>";
        // Proves that the marks are really in the input. Without this the checks below could pass
        // on a file that never had them.
        QVERIFY(sent.contains("SECRET-CAMERA-SERIAL") && sent.contains("Masha's home"));
        const PictureMaker::Result made = PictureMaker::fromJpeg(sent);
        QCOMPARE(made.refusal, Refusal::None);
        // The small copy is checked as well as the picture, since both leave the site.
        for (const QByteArray& kept : {made.picture.image, made.picture.thumb}) {
            QVERIFY(!kept.contains("SECRET-CAMERA-SERIAL"));
            // The name stands both in the comment and in the text after the picture's end, so one
            // search covers the two.
            QVERIFY(!kept.contains("Masha"));
            QVERIFY(!kept.contains("Exif"));
            QVERIFY(!kept.contains("THUMB"));
            // FF D9 is the mark that ends a JPEG, so nothing follows the picture.
            QVERIFY(kept.endsWith("\xff\xd9"));
        }
        // Compared with the picture before the JFIF segment and the tail were added: taking the
        // segments out has not changed a pixel.
        QCOMPARE(QImage::fromData(made.picture.image, "JPEG"),
                 QImage::fromData(jpegWithMetadata(), "JPEG"));
        // Colours that an Adobe segment explains are decoded and encoded again, not kept.
        QByteArray adobe = encoded(filled(QSize(64, 48), qRgb(20, 90, 200)), "JPEG", 90);
        adobe.insert(2, segment('\xee', QByteArray("Adobe\0\x64\0\0\0\0\1", 12)));
        const PictureMaker::Result decoded = PictureMaker::fromJpeg(adobe);
        QCOMPARE(decoded.refusal, Refusal::None);
        QVERIFY(!decoded.picture.image.contains("Adobe"));
        // Only the size is compared, because encoding a JPEG again may shift its colours a little.
        QCOMPARE(QImage::fromData(decoded.picture.image, "JPEG").size(), QSize(64, 48));
    }

    // A parent's drawing: grey pencil lines become the pure black a fill stops at.
    void drawingsBecomePages() {
        QImage drawing = filled(QSize(300, 200), qRgb(255, 255, 255));
        {
            // The painter lives in a block of its own, so it has finished with the image before
            // the image is encoded.
            QPainter painter(&drawing);
            painter.setPen(QPen(QColor(90, 90, 90), 4));
            // The ellipse fills the box from 50, 30 with sides 200 and 140. Its top is therefore
            // at 150, 30 and its centre at 150, 100, the two points checked below.
            painter.drawEllipse(50, 30, 200, 140);
        }
        const PictureMaker::Result made = PictureMaker::fromDrawing(encoded(drawing, "PNG"));
        QCOMPARE(made.refusal, Refusal::None);
        // The page is kept as a PNG, which loses nothing, so exact black and exact white can be
        // expected.
        const QImage page = QImage::fromData(made.picture.image, "PNG");
        QCOMPARE(page.size(), drawing.size());
        QCOMPARE(page.pixel(150, 30), qRgb(0, 0, 0));
        QCOMPARE(page.pixel(150, 100), qRgb(255, 255, 255));
        // 5000 wide is refused outright, while the 4000 wide drawing at the end of this test is
        // accepted and reduced.
        QCOMPARE(
            PictureMaker::fromDrawing(encoded(filled(QSize(5000, 10), Qt::white), "PNG")).refusal,
            Refusal::TooLarge);
        QCOMPARE(PictureMaker::fromDrawing("GIF89a....").refusal, Refusal::NotPicture);
        // A big drawing is kept at a size the program fits to its window anyway.
        const PictureMaker::Result big =
            PictureMaker::fromDrawing(encoded(filled(QSize(4000, 1000), Qt::white), "PNG"));
        // The long side comes down from 4000 to 2000, and the other side is halved with it.
        QCOMPARE(QSize(big.picture.width, big.picture.height), QSize(2000, 500));
    }

    // Titles become page names the program can store and open, each once.
    void theParentsPackNamesItsPagesSafely() {
        // Every drawing has the same picture, so the names can only differ because of the titles.
        const QByteArray page = encoded(filled(QSize(40, 30), qRgb(255, 255, 255)), "PNG");
        const QList<std::pair<QString, QByteArray>> drawings = {
            {QStringLiteral("Кот"), page},
            {QStringLiteral("кот"), page},
            {QStringLiteral("../../etc/passwd"), page},
            {QStringLiteral("CON"), page},
            {QStringLiteral("Ёжик 🦔 в тумане"), page},
            {QStringLiteral("..."), page},
        };
        QByteArray pack = site::PackShelf::parentsPack(drawings);
        QBuffer buffer(&pack);
        buffer.open(QIODevice::ReadOnly);
        library::PackReader reader(&buffer);
        QVERIFY(reader.open());
        QStringList names;
        library::PackRecord record;
        // With nullptr in place of a device the content of the page goes nowhere; only the records
        // are wanted here.
        while (reader.next(record, nullptr))
            names << record.name;
        // Кот and кот differ only in case, which counts as the same name, so the second gets a
        // number. Slashes become spaces. CON, a device name on Windows, is replaced by Рисунок,
        // and so is "...", which has nothing left to name a file by; as Рисунок is then taken, it
        // becomes "Рисунок (2)". The emoji is dropped together with the extra space it leaves.
        QCOMPARE(
            names,
            (QStringList{QStringLiteral("Кот.bmp"), QStringLiteral("кот (2).bmp"),
                         QStringLiteral(".. .. etc passwd.bmp"), QStringLiteral("Рисунок.bmp"),
                         QStringLiteral("Ёжик в тумане.bmp"), QStringLiteral("Рисунок (2).bmp")}));
    }
};
RASKRASKA_TEST(TestSiteParts)

#include "test_site_parts.moc"

// The parent's receipt for a sent work: read strictly from the site's answer, kept beside the
// picture as a page a browser opens, shown in the success box.
#include "online/upload_receipt.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// No slash at the end, yet the expected addresses continue below the last segment: w/12 has to
// become /g/k7m2qa9x/w/12, while plain relative URL resolution would replace k7m2qa9x and give
// /g/w/12.
const QUrl Site(QStringLiteral("https://raskraska.example.ru/g/k7m2qa9x"));
// 32 lower-case hex digits; the rows below vary the length, the case and what follows to show that
// nothing else passes.
const QByteArray Key = "0123456789abcdef0123456789abcdef";
const QByteArray PlainText = "text/plain; charset=utf-8";

} // namespace

// Qt Test runs the private slots as tests, except that readFromTheAnswer_data only fills the table
// and readFromTheAnswer then runs once for each row. The other two tests build their page address
// from the same Site and Key.
class TestUploadReceipt : public QObject {
    Q_OBJECT
private slots:
    // Only our site's own line gives an address, and only one under the site.
    void readFromTheAnswer_data() {
        // The column names and types must match the QFETCH lines in readFromTheAnswer, and each
        // row streams its values in this order. An empty receipt means the answer must be refused.
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("receipt");
        const QByteArray first = "Рисунок получен. Он появится на сайте после проверки\n";
        const QString ours =
            Site.toString() + QStringLiteral("/w/12?k=") + QString::fromLatin1(Key);
        QTest::newRow("our site") << PlainText << first + "Страница работы: w/12?k=" + Key + "\n"
                                  << ours;
        // chopped(1) takes off the "\n" so that the line ends in "\r\n". This row also has no
        // charset and no line end after the secret, and must still be read.
        QTest::newRow("lines of Windows")
            << QByteArray("text/plain") << first.chopped(1) + "\r\nСтраница работы: w/12?k=" + Key
            << ours;
        QTest::newRow("an older site") << PlainText << first << QString();
        QTest::newRow("no answer") << PlainText << QByteArray() << QString();
        QTest::newRow("another host")
            << PlainText << "Страница работы: https://evil.example/w/12?k=" + Key << QString();
        // The two steps up leave /g/k7m2qa9x, so the host is right but the page lies outside the
        // site.
        QTest::newRow("out of the site")
            << PlainText << "Страница работы: ../../w/12?k=" + Key << QString();
        QTest::newRow("more after the secret")
            << PlainText << "Страница работы: w/12?k=" + Key + "&then=1" << QString();
        // 31 digits instead of 32.
        QTest::newRow("a short secret")
            << PlainText << "Страница работы: w/12?k=" + Key.chopped(1) << QString();
        QTest::newRow("capital letters")
            << PlainText << "Страница работы: w/12?k=" + Key.toUpper() << QString();
        QTest::newRow("markup") << QByteArray("text/html") << "Страница работы: w/12?k=" + Key
                                << QString();
        // The bad bytes stand on a line of their own and the receipt line after them is well
        // formed, so one broken line must spoil the whole answer.
        QTest::newRow("not UTF-8")
            << PlainText << QByteArray("\xff\xfe") + "\nСтраница работы: w/12?k=" + Key
            << QString();
    }
    void readFromTheAnswer() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, receipt);
        // An empty QUrl turns into an empty string, which compares equal to the QString() of the
        // refused rows.
        QCOMPARE(online::receiptFromAnswer(Site, contentType, body).toString(), receipt);
    }

    // Beside the picture, under its name: a page with the link, replacing a link someone put
    // at that name instead of writing through it.
    void keptBesideThePicture() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("AbCdE12345.jpg"));
        const QString other = dir.filePath(QStringLiteral("parents-file.txt"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        QVERIFY(QFile::link(other, dir.filePath(QStringLiteral("AbCdE12345.html"))));
        const QUrl page(Site.toString() + QStringLiteral("/w/12?k=") + QString::fromLatin1(Key));
        // The time is in seconds since 1970 and falls on 9 October 2025, 08:53:20 UTC.
        const QString written = online::writeReceipt(picture, Site, page, 1'760'000'000);
        QCOMPARE(written, dir.filePath(QStringLiteral("AbCdE12345.html")));
        QVERIFY(!QFileInfo(written).isSymLink());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Writing through the link would have changed this file, so its old content shows that
        // only the link was replaced.
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        QFile receipt(written);
        QVERIFY(receipt.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(receipt.readAll());
        QVERIFY(html.contains(QStringLiteral("<a href=\"%1\">").arg(page.toString())));
        QVERIFY(html.contains(QStringLiteral("<a href=\"%1/baby.php\">").arg(Site.toString())));
        QVERIFY(html.contains(QStringLiteral("AbCdE12345.jpg")));
        // Only month and year are compared: far enough from either end of October, they hold in
        // every time zone, while the day could shift.
        QVERIFY2(html.contains(QStringLiteral("октября 2025")), qPrintable(html));
        // An empty page address gives an empty path back, which tells the caller that no receipt
        // was kept.
        QCOMPARE(online::writeReceipt(picture, Site, QUrl(), 0), QString()); // no receipt
    }

    void toldInTheSuccessBox() {
        const QString before = online::sentMessage(Site, QUrl(), QString());
        QVERIFY(before.startsWith(QStringLiteral("Рисунок успешно закачен на сайт!\n")));
        QVERIFY(before.contains(QStringLiteral("проверит взрослый")));
        QVERIFY(before.contains(Site.toString() + QStringLiteral("/baby.php")));
        const QUrl page(Site.toString() + QStringLiteral("/w/12?k=") + QString::fromLatin1(Key));
        const QString with =
            online::sentMessage(Site, page, QStringLiteral("/home/мама/upload/AbCdE12345.html"));
        // The receipt may only add lines after the plain message, so the text checked above stays
        // the same in both cases.
        QVERIFY(with.startsWith(before + QLatin1Char('\n')));
        QVERIFY(with.contains(page.toString()));
        QVERIFY(with.contains(QStringLiteral("/home/мама/upload/AbCdE12345.html")));
    }
};

RASKRASKA_TEST(TestUploadReceipt)
#include "test_upload_receipt.moc"

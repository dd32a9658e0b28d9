// Text from outside, made safe to show: what a web server, a pack or the system may send.
#include "core/plain_text.h"
#include "test_registry.h"

#include <QTest>

// Each test is a pair: the _data function fills a table, and Qt Test runs its partner once per
// row. printableText is checked string to string and keeps line breaks, while plainLine takes raw
// bytes with a limit and must give one line.
class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void printableText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ours stays") << "Не отправлен: нет связи.\nОн сохранен"
                                    << "Не отправлен: нет связи.\nОн сохранен";
        // Markup is not ours to drop: the box shows it as written (the box is plain text).
        QTest::newRow("markup stays text") << "<h1 style=\"color:red\">Вирус!</h1>"
                                           << "<h1 style=\"color:red\">Вирус!</h1>";
        // Only the ESC byte goes, so the rest of the colour sequence, "[31m", stays as text. The
        // literal is split after \x7f because "c" is a hex digit and would be read into the
        // escape.
        QTest::newRow("control bytes") << QString("a\x01\x1b[31mb\x7f"
                                                  "c\r")
                                       << QString("a[31mbc");
        QTest::newRow("C1 controls") << QString("a") + QChar(0x85) + QChar(0x9b) + "b"
                                     << "ab";
        QTest::newRow("tab") << "a\tb"
                             << "a b";
        QTest::newRow("line separators")
            << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) << "a\nb\n";
        // U+202E makes what follows display right to left, so this name would look like
        // "photoexe.jpg". With the mark dropped, the real ending shows.
        QTest::newRow("direction override turns a name around")
            << QString("photo") + QChar(0x202E) + "gpj.exe"
            << "photogpj.exe";
        QTest::newRow("zero-width marks") << QString("a") + QChar(0x200B) + QChar(0xFEFF) + "b"
                                          << "ab";
        // A lone surrogate becomes one U+FFFD rather than vanishing, while the proper pair in the
        // emoji row must survive intact.
        QTest::newRow("broken surrogate")
            << QString("a") + QChar(0xD800) + "b" << QString("a") + QChar(0xFFFD) + "b";
        QTest::newRow("emoji") << QString::fromUtf8("кот \xF0\x9F\x90\xB1")
                               << QString::fromUtf8("кот \xF0\x9F\x90\xB1");
    }
    void printableText() {
        QFETCH(QString, text);
        QTEST(core::printableText(text), "shown");
    }

    void plainLine_data() {
        QTest::addColumn<QByteArray>("bytes"); // as the network brings them
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("line");
        QTest::newRow("reason phrase")
            << QByteArray("Internal Server Error") << 80 << "Internal Server Error";
        QTest::newRow("lines and runs of spaces")
            << QByteArray("  first\r\nsecond \t\t third ") << 80 << "first second third";
        // The ellipsis counts towards the limit: four letters and the mark make 5.
        QTest::newRow("cut") << QByteArray("abcdefghij") << 5 << QString("abcd") + QChar(0x2026);
        QTest::newRow("exactly the limit") << QByteArray("abcde") << 5 << "abcde";
        QTest::newRow("UTF-8") << QByteArray("Ошибка") << 80 << "Ошибка";
        // Six bytes are expected to give five replacement characters, so the count isn't one per
        // byte.
        QTest::newRow("not UTF-8 (Windows-1251)")
            << QByteArray("\xce\xf8\xe8\xe1\xea\xe0") << 80 << QString(5, QChar(0xFFFD));
        // Limit 3 leaves two UTF-16 units before the ellipsis. The second would be half of the
        // emoji's pair, so the whole emoji goes and the result is 2 units long.
        QTest::newRow("cut between surrogates") << QByteArray("a\xF0\x9F\x90\xB1"
                                                              "bc")
                                                << 3 << QString("a") + QChar(0x2026);
        QTest::newRow("nothing but controls") << QByteArray("\x01\x02\n") << 80 << "";
    }
    void plainLine() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxChars);
        const QString line = core::plainLine(bytes, maxChars);
        QTEST(line, "line");
        // Holds for every row, whatever its expected text; size() counts UTF-16 units, not visible
        // characters.
        QVERIFY(line.size() <= maxChars);
        QVERIFY(!line.contains('\n'));
    }
};

RASKRASKA_TEST(TestPlainText)
#include "test_plain_text.moc"

/*
 * Checks that author names are drawn correctly from a tab-separated list of pages, and that the
 * credits text names them. The table-driven cases feed small lists in memory to
 * online::pageAuthors. The last test runs the same function over the list in the source tree and
 * searches online::creditsText for each result. An author in that list whom the credits text
 * leaves out therefore fails the test.
 */
#include "online/credits.h"
#include "test_registry.h"

#include <QFile>
#include <QTest>

class TestCredits : public QObject {
    Q_OBJECT
private slots:
    void pageAuthors_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("authors");
        const QByteArray header = "pack\tpage\tdrawing\ttitle\tauthor\n";
        QTest::newRow("one author, two pages")
            << header + "A\ta\tx.svg\tT\tNicu Buculei\nB\tb\ty.svg\tT\tNicu Buculei\n"
            << QStringList{"Nicu Buculei"};
        QTest::newRow("an e-mail address in brackets is no other author")
            << header + "A\ta\tx.svg\tT\tJean-Victor Balin (balin_j@epita.fr)\n"
                        "A\tb\ty.svg\tT\tJean-Victor Balin\n"
            << QStringList{"Jean-Victor Balin"};
        // The list has these two in the other order, so the row also shows that the result is
        // sorted.
        QTest::newRow("other brackets and quotes stay")
            << header + "A\ta\tx.svg\tT\tLoïc \"Corwin\" Richard\nA\tb\ty.svg\tT\tGEM (clipart)\n"
            << QStringList{"GEM (clipart)", "Loïc \"Corwin\" Richard"};
        QTest::newRow("letter case aside, the first spelling")
            << header + "A\ta\tx.svg\tT\tMo\nA\tb\ty.svg\tT\tmo\n"
            << QStringList{"Mo"};
        QTest::newRow("alphabetical, letter case aside")
            << header + "A\ta\tx\tT\tYemu\nA\tb\ty\tT\tbenji\nA\tc\tz\tT\tAnonymous\n"
            << QStringList{"Anonymous", "benji", "Yemu"};
        // Three lines that yield nobody: one that stops before the author field, a blank one, and
        // one whose author is a single space.
        QTest::newRow("a short line and an empty author")
            << header + "A\ta\tx.svg\n\nA\tb\ty.svg\tT\t \n"
            << QStringList{};
        // "Tom" stands under "page"; without an "author" heading no column is taken for names.
        QTest::newRow("no author column") << QByteArray("pack\tpage\nA\tTom\n") << QStringList{};
        QTest::newRow("nothing") << QByteArray() << QStringList{};
    }
    void pageAuthors() {
        QFETCH(QByteArray, list);
        QTEST(online::pageAuthors(list), "authors");
    }

    // The About window names every author of the sample pages, and where the stamps and the
    // voices come from.
    void creditsNameEveryAuthorAndSource() {
        QFile list(RASKRASKA_SOURCE_DIR "/tools/pages/credits.tsv");
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QStringList authors = online::pageAuthors(list.readAll());
        // Without this an empty or misread list would pass, since the loop below would have
        // nothing to check.
        QVERIFY(authors.size() > 20);
        const QString credits = online::creditsText();
        for (const QString& author : authors)
            QVERIFY2(credits.contains(author), qPrintable(author));
        for (const char* source : {"Open Clip Art Library", "CC0 1.0", "Noto Color Emoji",
                                   "Google Inc.", "Apache 2.0", "eSpeak NG", "SoX"})
            QVERIFY2(credits.contains(QString::fromUtf8(source)), source);
    }
};
RASKRASKA_TEST(TestCredits)
#include "test_credits.moc"

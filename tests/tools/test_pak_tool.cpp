// raskraska-pak as a parent runs it: its words in Russian unless the locale asks for English, a
// picture given to verify by mistake, a pack cut short, a folder of pictures to pack.
#include "test_registry.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The tool with only the locale variables given (the others unset).
Run pak(const QStringList& args, const QStringList& locale = {"LANG=C.UTF-8"}) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(variable);
    for (const QString& setting : locale)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    tool.setProcessEnvironment(env);
    tool.start(RASKRASKA_BIN_DIR "/raskraska-pak", args);
    if (!tool.waitForFinished(60000))
        return {};
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

// A small line drawing: a black ring on white.
QImage drawing(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = x - side / 2, dy = y - side / 2, r = side / 3;
            if (dx * dx + dy * dy <= r * r && dx * dx + dy * dy >= (r - 3) * (r - 3))
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    return image;
}

} // namespace

class TestPakTool : public QObject {
    Q_OBJECT
private slots:
    void helpSpeaksTheLocalesLanguage_data() {
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<QString>("first");
        QTest::newRow("C") << QStringList{"LANG=C.UTF-8"} << "Использование:";
        QTest::newRow("nothing set") << QStringList{} << "Использование:";
        QTest::newRow("Russian") << QStringList{"LANG=ru_RU.UTF-8"} << "Использование:";
        QTest::newRow("English") << QStringList{"LANG=en_GB.UTF-8"} << "Usage:";
        QTest::newRow("LC_ALL before LANG")
            << QStringList{"LANG=ru_RU.UTF-8", "LC_ALL=en_US.UTF-8"} << "Usage:";
        QTest::newRow("LC_MESSAGES before LANG")
            << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=ru_RU.UTF-8"} << "Использование:";
    }
    void helpSpeaksTheLocalesLanguage() {
        QFETCH(QStringList, locale);
        QFETCH(QString, first);
        const Run help = pak({"--help"}, locale);
        QCOMPARE(help.code, 0);
        QCOMPARE(help.out.section('\n', 0, 0), first);
        const Run wrong = pak({}, locale); // no command: the same text on stderr, code 2
        QCOMPARE(wrong.code, 2);
        QCOMPARE(wrong.err, help.out);
    }

    // A pack made, listed and checked: the summaries in the locale's language.
    void summaries() {
        QTemporaryDir dir;
        QVERIFY(drawing(60).save(dir.filePath("кот.png")));
        QVERIFY(drawing(40).save(dir.filePath("дом.png")));
        const QString pack = dir.filePath("звери.pak");
        Run made = pak({"create", pack, dir.filePath("кот.png"), dir.filePath("дом.png")});
        QCOMPARE(made.code, 0);
        QVERIFY2(made.out.contains(": страниц 2, "), qPrintable(made.out));
        Run listed = pak({"list", pack});
        QCOMPARE(listed.code, 0);
        QVERIFY2(listed.out.startsWith("кот.bmp\t") && listed.out.endsWith("страниц: 2\n"),
                 qPrintable(listed.out));
        QVERIFY2(pak({"verify", pack}).out.endsWith(": страниц 2, ошибок 0, предупреждений 0\n"),
                 "verify");
        const QStringList english{"LANG=en_GB.UTF-8"};
        QVERIFY(pak({"list", pack}, english).out.endsWith("2 pages\n"));
        QVERIFY(pak({"verify", pack}, english).out.endsWith(": 2 pages, 0 problems, 0 warnings\n"));
    }

    // verify on a picture: its bytes are no record name to print; the tool says what it is.
    void verifyOnAPicture() {
        QTemporaryDir dir;
        const QString picture = dir.filePath("кот.png");
        QVERIFY(drawing(200).save(picture));
        const Run checked = pak({"verify", picture});
        QCOMPARE(checked.code, 1);
        QVERIFY2(checked.out.contains("Файл не похож на пакет страниц."), qPrintable(checked.out));
        for (const QString& line : checked.out.split('\n')) {
            QVERIFY2(line.size() <= 200, qPrintable(line.left(300)));
            for (const QChar c : line)
                QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F) &&
                             c.unicode() != 0xFFFD,
                         qPrintable(QString::number(c.unicode(), 16)));
        }
    }

    // list on a pack cut short shows what is there and exits 1, as verify and extract do.
    void listOnAPackCutShort() {
        QTemporaryDir dir;
        QVERIFY(drawing(60).save(dir.filePath("кот.png")));
        QVERIFY(drawing(40).save(dir.filePath("дом.png")));
        const QString pack = dir.filePath("звери.pak");
        QCOMPARE(pak({"create", pack, dir.filePath("кот.png"), dir.filePath("дом.png")}).code, 0);
        QFile file(pack);
        QVERIFY(file.resize(file.size() - 10));
        const Run listed = pak({"list", pack});
        QCOMPARE(listed.code, 1);
        QVERIFY2(listed.out.contains("дом.bmp") && listed.out.contains("(обрывается: есть "),
                 qPrintable(listed.out));
        QVERIFY(pak({"list", pack}, {"LANG=en_GB.UTF-8"}).out.contains("(cut short: "));
    }

    // create takes a folder's pictures, by their extension in any letter case and in the order
    // of their names; other files and subfolders stay out. A folder without pictures is an
    // error.
    void createFromAFolder() {
        QTemporaryDir dir;
        QDir pictures(dir.filePath("рисунки"));
        QVERIFY(pictures.mkpath("внутри"));
        QVERIFY(drawing(50).save(pictures.filePath("Собака.JPG"), "JPEG"));
        QVERIFY(drawing(60).save(pictures.filePath("кот.png")));
        QVERIFY(drawing(40).save(pictures.filePath("Ёж.bmp")));
        QVERIFY(drawing(40).save(pictures.filePath("внутри/мышь.png")));
        QFile notes(pictures.filePath("заметки.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("не картинка");
        notes.close();
        const QString pack = dir.filePath("звери.pak");
        const Run made = pak({"create", pack, pictures.path()});
        QVERIFY2(made.code == 0, qPrintable(made.err));
        QStringList names;
        for (const QString& line : pak({"list", pack}).out.split('\n'))
            if (line.contains('\t'))
                names << line.section('\t', 0, 0);
        QCOMPARE(names, (QStringList{"кот.bmp", "Собака.bmp", "Ёж.bmp"}));

        QVERIFY(QDir(dir.path()).mkpath("пусто"));
        const Run empty = pak({"create", dir.filePath("пусто.pak"), dir.filePath("пусто")});
        QCOMPARE(empty.code, 1);
        QVERIFY2(empty.err.contains("в папке нет картинок"), qPrintable(empty.err));
        QVERIFY(!QFile::exists(dir.filePath("пусто.pak")));
    }
};
RASKRASKA_TEST(TestPakTool)
#include "test_pak_tool.moc"

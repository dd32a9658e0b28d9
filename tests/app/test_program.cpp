#include "app/main_window.h"
#include "app/new_version.h"
#include "app/options_dialog.h"
#include "app/program.h"
#include "app/splash.h"
#include "app_fixture.h"
#include "core/cp1251.h"
#include "modal_script.h"
#include "settings/settings_file.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails a comparison with
// expected text in the same way as an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    // Test mode moves the standard locations to a separate place. Some tests below delete the data
    // folder recursively, and without this they would delete the real one of whoever runs them.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The start reports twelve steps on a scale of ten, and the position is capped: the ninth step
    // gives 9, while the tenth, eleventh and twelfth all give 10.
    void splashGetsTwelveStepsAndIsFullFromTheTenth() {
        QTemporaryDir dir;
        MessageRecorder messages;
        app::Program program(dir.path());
        QList<QPair<int, int>> steps;
        // The hook must be set before start(), because the splash is made and stepped inside that
        // call. Connecting here catches the steps from the first one on.
        program.onSplash = [&](app::TFm_Splash* s) {
            connect(s, &app::TFm_Splash::stepped, [&](int pos, int max) {
                steps.append({pos, max});
            });
        };
        program.start();
        QCOMPARE(steps.size(), 12);
        for (int i = 0; i < steps.size(); ++i) {
            QCOMPARE(steps[i].second, 10);
            QCOMPARE(steps[i].first, std::min(i + 1, 10));
        }
        QCOMPARE(program.mainWindow()->windowIconText(), app::Program::Title);
        QCOMPARE(program.mainWindow()->windowTitle(), QString("Zorbello раскраска 3.8"));
        // Nothing is appended to the caption the window manager shows.
        QVERIFY(QGuiApplication::applicationDisplayName().isEmpty());
        QVERIFY(messages.messages.empty());
    }

    void titleReadsLoadingWhileTheWindowIsMade() {
        QTemporaryDir dir;
        app::Program program(dir.path());
        QString during;
        // The name is read while start() is still running. The test above checks that it is empty
        // again once start() has returned.
        program.onSplash = [&](app::TFm_Splash*) {
            during = QGuiApplication::applicationDisplayName();
        };
        program.start();
        QCOMPARE(during, QString("Загрузка..."));
    }

    // Covers a start in an almost empty folder. A plain file named "temp" is removed, the two page
    // folders are made, and the language, pen and colour table get their first values.
    void startValuesAndFolders() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("temp-keep");
        QFile stray(dir.filePath("temp"));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        QVERIFY(!QFile::exists(dir.filePath("temp")));
        QVERIFY(QDir(dir.filePath("Мои раскраски")).exists());
        QVERIFY(QDir(dir.filePath("Сохраненные раскраски")).exists());
        QCOMPARE(form->AppState.Language, QString("rus"));
        QCOMPARE(form->AppState.PenSize, 25);
        // The colour names take indexes 1 to 8, from red to white; index 9 has to stay without a
        // name.
        QCOMPARE(form->AppState.ColourCounts[1].name, QString("Красный"));
        QCOMPARE(form->AppState.ColourCounts[8].name, QString("Белый"));
        QVERIFY(form->AppState.ColourCounts[9].name.isEmpty());
        QVERIFY(form->N3->isChecked() && !form->N4->isChecked());
        // The window has not been shown yet, so isVisible() would be false for every child.
        // isVisibleTo(form) tells whether the panel itself is hidden.
        QVERIFY(!form->Panel_Tree->isVisibleTo(form) && !form->Panel_Stat->isVisibleTo(form));
        QCOMPARE(form->Panel_Right->width(), 145);
    }

    // Installed as <prefix>/bin and <prefix>/share/raskraska: the packs and the first settings
    // come from share, a parent's own packs from the data folder after them, and nothing is
    // written beside the program even where it could be (root).
    void installedLayout() {
        QTemporaryDir prefix;
        const QDir share(prefix.filePath("share/raskraska"));
        QVERIFY(QDir().mkpath(prefix.filePath("bin")) && QDir().mkpath(share.filePath("pak")));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The data folder is shared between runs, so leftovers could add packs or settings. The
        // guard clears it again even when a failed check returns early.
        QDir(data).removeRecursively();
        const auto cleanUp = qScopeGuard([&] { QDir(data).removeRecursively(); });
        QVERIFY(QDir().mkpath(data + "/pak"));
        const QString samples = RASKRASKA_SOURCE_DIR "/resources/pak/";
        const QStringList packs = QDir(samples).entryList({"*.pak"}, QDir::Files, QDir::Name);
        QVERIFY(packs.size() >= 2);
        // The packs are placed against their name order: the second by name is installed and the
        // first goes to the data folder. A list simply sorted by name would therefore fail the
        // order check at the end.
        QVERIFY(QFile::copy(samples + packs[1], share.filePath("pak/" + packs[1])));
        QVERIFY(QFile::copy(samples + packs[0], data + "/pak/" + packs[0]));
        QVERIFY(QFile::copy(RASKRASKA_SOURCE_DIR "/resources/config.ini",
                            share.filePath("config.ini")));

        app::Program program(prefix.filePath("bin"));
        program.start();
        app::TForm1* form = program.mainWindow();
        QCOMPARE(form->AppState.folders.data, data);
        QCOMPARE(form->AppState.folders.pack, share.path() + "/pak/");
        QVERIFY(showAndWait(form));
        // The box means "sound off": unticked, the program speaks. Without a settings file it is
        // ticked, so this state can only come from the installed config.ini.
        QVERIFY(!program.options()->CheckBox_Sound->isChecked()); // the installed first settings
        QVERIFY(QDir(data + "/Мои раскраски").exists());
        QCOMPARE(QDir(prefix.filePath("bin")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        // Pack nodes in folder order: the installed pack, then the parent's.
        QStringList packCaptions;
        const library::Catalogue& c = form->catalogue();
        // Nodes without a parent are the top level; the pages below them are skipped. Two packs
        // and the child's own pages make three.
        for (int i = 0; i < c.size(); ++i)
            if (c.node(i).parent < 0)
                packCaptions << c.node(i).caption;
        QCOMPARE(packCaptions.size(), 3); // and "Мои раскраски"
        QVERIFY(packCaptions[0].startsWith(packs[1] + " ("));
        QVERIFY(packCaptions[1].startsWith(packs[0] + " ("));
    }

    // Only a plain file named "temp" is cleared at the start. The inner folder makes this one
    // non-empty, so a recursive removal would be noticed as well.
    void aFolderNamedTempIsLeftAlone() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("temp/inside"));
        app::Program program(dir.path());
        program.start();
        QVERIFY(QDir(dir.filePath("temp/inside")).exists());
    }

    void foldersComeBackAtEveryStart() {
        QTemporaryDir dir;
        {
            // The inner block destroys the first program before its folders are deleted, so the
            // second start has to make them by itself.
            app::Program first(dir.path());
            first.start();
        }
        QVERIFY(QDir(dir.filePath("Мои раскраски")).removeRecursively());
        QVERIFY(QDir(dir.filePath("Сохраненные раскраски")).removeRecursively());
        app::Program second(dir.path());
        second.start();
        QVERIFY(QDir(dir.filePath("Мои раскраски")).exists());
        QVERIFY(QDir(dir.filePath("Сохраненные раскраски")).exists());
    }

    // The settings the build and the install put beside the program are the defaults with the
    // sound on, in the settings file's own encoding.
    void firstSettingsSpeak() {
        QFile f(RASKRASKA_SOURCE_DIR "/resources/config.ini");
        QVERIFY(f.open(QIODevice::ReadOnly));
        settings::Values speaking;
        speaking.soundOff = false;
        QCOMPARE(f.readAll(), settings::SettingsFile::encode(speaking));
    }

    void mainWindowHasItsControls() {
        QTemporaryDir dir;
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        for (const char* name : {"Panel1",         "Panel_Color",
                                 "PageControl1",   "TabSheet1",
                                 "TabSheet2",      "Panel_left",
                                 "BitBtn6",        "But_kist",
                                 "But_Erase",      "But_Kras",
                                 "btn9",           "btn12",
                                 "Panel_Right",    "Panel_Buttons_Right",
                                 "Button_Stat",    "Button_Folder",
                                 "But_Sneg",       "But_Bolonchik",
                                 "Panel_Tree",     "TreeView1",
                                 "pnl1",           "Panel_Stat",
                                 "Panel_PaintBox", "Panel2",
                                 "Panel3",         "PageControl_Dop",
                                 "Tab_PenSize",    "Tab_Shtamp",
                                 "Tab_Effect",     "Tab_Zalivka",
                                 "Panel4",         "Button_Rotate",
                                 "BitBtn19",       "BitBtn22",
                                 "PaintBox1",      "Label_Load",
                                 "img4",           "Label_Error",
                                 "Label_Error2",   "Button_RndRaskraska",
                                 "Button_Sterka",  "Button_RndRaskraska2",
                                 "Button_Sterka2", "Image2",
                                 "Image3",         "Image1_Color",
                                 "Image10_Color",  "BitBtn5",
                                 "BitBtn7",        "BitBtn8",
                                 "BitBtn20",       "BitBtn21",
                                 "btn1",           "btn2",
                                 "btn3",           "btn4",
                                 "btn7",           "btn8",
                                 "btn13"})
            QVERIFY2(form->findChild<QWidget*>(name), name);
        QCOMPARE(form->findChild<QWidget*>("Panel_Color")->height(), 156);
        QCOMPARE(form->findChild<QWidget*>("Panel_left")->width(), 135);
        QCOMPARE(form->findChild<QWidget*>("Panel3")->height(), 100);
        QCOMPARE(form->findChild<QWidget*>("Panel4")->width(), 236);
        QVERIFY(!form->findChild<QWidget*>("btn9")->isVisibleTo(form));
        QVERIFY(!form->img4->isVisibleTo(form));
        QCOMPARE(form->PageControl1->tabText(0), QString("Режим малыш"));
        QCOMPARE(form->PageControl1->tabText(1), QString("Детский"));

        // The menu, item by item, with its separators and hidden menus.
        QStringList seen;
        for (QAction* top : form->menuBar()->actions()) {
            QString line = top->text() + (top->isVisible() ? ":" : " (hidden):");
            for (QAction* item : top->menu()->actions())
                line += " " + (item->isSeparator() ? QString("-") : item->text());
            seen << line;
        }
        QCOMPARE(seen,
                 QStringList({
                     "Файл: Открыть свою раскраску... Сделать раскраску из фото... Сохранить "
                     "раскраску... Фильм раскраски "
                     "Открыть папку программы - "
                     "Настройки программы... Печать раскраски - Выход",
                     "Раскраски детей: Отправить работу ребенка Посмотреть работы детей Отправить "
                     "раскраски для детей - Скачать раскраски с сайта...",
                     "Язык обучения: Русский язык Английский язык",
                     "О программе: О программе... Есть идея, напиши нам",
                     "Новая версия программы (hidden): Что нового...",
                     "Автору (hidden): Загрузить свою текстуру",
                 }));
    }

    void languageRadioItems() {
        QTemporaryDir dir;
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        // trigger() takes the same path as a click, so the test covers the handler and the tick
        // together. Going to English and back shows that each choice clears the other.
        form->N4->trigger();
        QCOMPARE(form->AppState.Language, QString("eng"));
        QVERIFY(form->N4->isChecked() && !form->N3->isChecked());
        form->N3->trigger();
        QCOMPARE(form->AppState.Language, QString("rus"));
        QVERIFY(form->N3->isChecked() && !form->N4->isChecked());
    }

    // Without config.ini the first tab is chosen, full screen is on, the sound is off and the
    // mouse lock is off. Closing then writes these values, where "Звук=1" again means that the
    // sound-off box is ticked.
    void noSettingsFileStartsBabyFullScreenSilentAndCloseWritesIt() {
        QTemporaryDir dir;
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        QCOMPARE(form->PageControl1->currentIndex(), 0);
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(showAndWait(form));
        QVERIFY(program.options()->CheckBox_Sound->isChecked());
        QVERIFY(program.options()->CheckBox_ScreenAll->isChecked());
        QVERIFY(!program.options()->CheckBox_MouseOut->isChecked());
        QVERIFY(!form->Label_Load->isVisibleTo(form));
        QVERIFY(!form->Timer_Color->isActive());
        form->close();
        // The five lines come first; keys of the program's own follow them.
        const QByteArray five =
            core::toCp1251("[Настройки]\r\nИнтерфейс=Малыш\r\nМышка=0\r\nЭкран=1\r\nЗвук=1\r\n");
        // Only the beginning is compared, as long as the expected five lines, so further keys may
        // be added after them but not between them.
        QCOMPARE(readAll(dir.filePath("config.ini")).left(five.size()), five);
    }

    void storedChildrensTabAndHandAddedSectionGoneAfterClose() {
        QTemporaryDir dir;
        QFile f(dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(core::toCp1251(
            "[Свое]\nа=1\n[Настройки]\nИнтерфейс=Детский\nМышка=1\nЭкран=0\nЗвук=0\n"));
        f.close();
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        QCOMPARE(form->PageControl1->currentIndex(), 1);
        QVERIFY(showAndWait(form));
        QVERIFY(program.options()->CheckBox_MouseOut->isChecked());
        QVERIFY(!program.options()->CheckBox_Sound->isChecked());
        // "Мышка=1" is the child lock: an adult answers the parents' gate to close.
        ModalScript gate;
        gate.then([](QWidget* w) { return w->objectName() == "Fm_Gate"; },
                  [form](QWidget* w) {
                      auto* answer = w->findChild<QLineEdit*>("Edit_Answer");
                      answer->setText(QString::number(form->childLock().gate().sum().answer()));
                      QTest::keyClick(answer, Qt::Key_Return);
                  });
        QVERIFY(form->close());
        QVERIFY(gate.finished());
        const QByteArray five =
            core::toCp1251("[Настройки]\r\nИнтерфейс=Детский\r\nМышка=1\r\nЭкран=0\r\nЗвук=0\r\n");
        const QByteArray written = readAll(dir.filePath("config.ini"));
        QCOMPARE(written.left(five.size()), five);
        QVERIFY(!written.contains(core::toCp1251("Свое")));
    }

    // The parent's settings as a text editor saved them, in UTF-8 with either line end: read as
    // written (the site is not asked when they say not to), and written back in Windows-1251. A
    // file of garbage: the parent is told, it is kept aside as config.ini.bad, and the settings
    // are written anew beside it.
    void aSettingsFileAsAnEditorSavedIt_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = "[Настройки]\r\nЗвук=0\r\nCheckVersion=0\r\n";
        QString lf = text;
        lf.remove('\r');
        QTest::newRow("UTF-8, CRLF") << text.toUtf8();
        QTest::newRow("UTF-8, LF") << lf.toUtf8();
        QByteArray garbage;
        for (int i = 0; i < 500; ++i)
            garbage += char(i * 31 % 256);
        QTest::newRow("garbage") << garbage;
    }
    void aSettingsFileAsAnEditorSavedIt() {
        QFETCH(QByteArray, bytes);
        const bool garbage = QTest::currentDataTag() == QByteArray("garbage");
        QTemporaryDir dir;
        QFile f(dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        MessageRecorder messages;
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        QVERIFY(showAndWait(form));
        QCOMPARE(program.options()->CheckBox_Sound->isChecked(), garbage);
        QCOMPARE(program.options()->CheckBox_CheckVersion->isChecked(), garbage);
        if (!garbage) {
            form->newVersion().check();
            QVERIFY(!form->newVersion().isChecking());
            QVERIFY(messages.messages.empty());
        } else {
            QCOMPARE(int(messages.messages.size()), 1);
            const app::Message& told = messages.messages[0];
            QCOMPARE(told.caption, QString("Предупреждение"));
            QVERIFY2(told.text.startsWith("Ошибка при загрузке файла конфигурации config.ini!") &&
                         told.text.contains("нет раздела [Настройки]") &&
                         told.text.contains("сохранён рядом как config.ini.bad"),
                     qPrintable(told.text));
            QCOMPARE(readAll(dir.filePath("config.ini.bad")), bytes);
        }
        QVERIFY(form->close());
        const QByteArray written = readAll(dir.filePath("config.ini"));
        QVERIFY(written.startsWith(core::toCp1251("[Настройки]\r\nИнтерфейс=Малыш\r\nМышка=0\r\n"
                                                  "Экран=1\r\nЗвук=") +
                                   (garbage ? "1" : "0")));
        QCOMPARE(written.contains("CheckVersion=0\r\n"), !garbage);
        if (garbage)
            QCOMPARE(readAll(dir.filePath("config.ini.bad")), bytes);
    }

    // Full screen has no close box: "Выход" is the way out, and it keeps what the close box
    // keeps, the parent's option and this run's statistics record.
    void exitKeepsTheSettingsAndTheStatistics() {
        QTemporaryDir dir;
        QFile f(dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(core::toCp1251("[Настройки]\r\nЗвук=0\r\n"));
        f.close();
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        bool ended = false;
        form->endMessageLoop = [&ended] { ended = true; };
        form->showAsSet();
        QVERIFY(showAndWait(form));
        QVERIFY(QTest::qWaitFor([form] { return form->isFullScreen(); }));
        QVERIFY(!program.options()->CheckBox_Sound->isChecked());
        QTest::mouseClick(program.options()->CheckBox_Sound, Qt::LeftButton);
        const QPoint at = form->PaintBox1->rect().center();
        QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, at);
        form->findChild<QAction*>("menu_exit")->trigger();
        QVERIFY(ended);
        QVERIFY(!form->isVisible());
        QVERIFY(readAll(dir.filePath("config.ini")).contains(core::toCp1251("Звук=1\r\n")));
        QCOMPARE(QFileInfo(dir.filePath("stat.dat")).size(), 68);
    }

    void largestWindowSizeIsTheScreenPlusTheFrame() {
        // The last two sizes differ by 16 by 50, which is the frame. Added to the 1920 by 1080
        // screen this gives 1936 by 1130.
        QCOMPARE(app::TForm1::largestWindowSize({1920, 1080}, {1296, 1010}, {1280, 960}),
                 QSize(1936, 1130));
        QTemporaryDir dir;
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        QVERIFY(showAndWait(form));
        QCOMPARE(form->maximumSize(), form->screen()->size());
        // QRect::right() is the last column inside the rectangle, hence the + 1 to get its edge.
        // The width stops at the window's maximum if that is smaller.
        QCOMPARE(form->width(),
                 std::min(form->screen()->availableGeometry().right() + 1, form->maximumWidth()));
    }

    void aFailedStepIsShownAndTheStartCompletes() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("Мои раскраски")); // a file where the folder must go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MessageRecorder messages;
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        // The step that fails gives exactly one message, which names the folder. The pen size,
        // title and window flags checked after it show that the rest of the start was still
        // carried out.
        QCOMPARE(messages.messages.size(), size_t(1));
        QVERIFY(messages.messages[0].text.contains("Мои раскраски"));
        QCOMPARE(form->AppState.PenSize, 25);
        QCOMPARE(form->windowTitle(), QString("Zorbello раскраска 3.8"));
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // A pack of 10,000 pages none of which can be written (names too long for the file system)
    // gives one short message in Russian, with the system's words only in its details, and the
    // splash, which stays on top, is out of its way while it shows.
    void tenThousandBadPagesGiveOneShortMessageOverNoSplash() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("pak");
        QByteArray pack;
        for (int i = 0; i < 10000; ++i) {
            // Pads each name on the left with "я" to 300 characters, which is 300 bytes in cp1251.
            // For page 7 that is 295 letters and "7.bmp". The usual limit for a file name is 255
            // bytes, so none can be created, while the number keeps the names distinct.
            const QByteArray name =
                core::toCp1251(QString("%1.bmp").arg(i).rightJustified(300, QChar(0x44F)));
            // An entry starts with the name's length in two bytes, low byte first: 300 is 0x012C,
            // so 0x2C and then 0x01. The name and four zero bytes follow.
            pack += QByteArray(1, char(name.size() & 0xFF)) + char(name.size() >> 8) + name +
                    QByteArray(4, '\0');
        }
        QFile packFile(dir.filePath("pak/long.pak"));
        QVERIFY(packFile.open(QIODevice::WriteOnly) && packFile.write(pack) == pack.size());
        packFile.close();

        std::vector<app::Message> shown;
        app::TFm_Splash* splash = nullptr;
        bool splashCovered = false;
        // The presenter looks at the splash at the very moment a message is shown, as afterwards
        // it would be too late. The flag stays set once any message has met a visible splash, and
        // the pointer is null until the splash is made.
        const app::MessagePresenter previous = app::setMessagePresenter([&](const app::Message& m) {
            shown.push_back(m);
            splashCovered = splashCovered || (splash && splash->isVisible());
        });
        app::Program program(dir.path());
        program.onSplash = [&](app::TFm_Splash* s) { splash = s; };
        program.start();
        // The old presenter goes back before the checks. A failed check returns at once, and the
        // lambda refers to local variables that would then be gone.
        app::setMessagePresenter(previous);

        QCOMPARE(shown.size(), size_t(1));
        const QStringList lines = shown[0].text.split('\n');
        // Seven lines name a reason each and the eighth counts the rest: 10000 - 7 = 9993.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.last(), QString("и ещё 9993"));
        QVERIFY2(lines[0].contains("слишком длинное имя файла"), qPrintable(lines[0]));
        QVERIFY(!shown[0].text.contains("File name too long"));
        QVERIFY(shown[0].details.contains(QString::fromLocal8Bit(strerror(ENAMETOOLONG))));
        QVERIFY(!splashCovered);
        // Every page still has its node.
        QCOMPARE(program.mainWindow()->TreeView1->topLevelItem(0)->childCount(), 10000);
    }

    // A copy of the program in a folder others can write into keeps the child's files in the
    // user's data folder: another user (nobody) has planted links there named like our folders,
    // pointing into folders of theirs, and nothing the program writes goes through them.
    void aProgramFolderOthersCanWriteIsNotTheDataFolder() {
        if (::geteuid() != 0)
            QSKIP("a second user needs root here (runuser -u nobody)");
        QTemporaryDir home, dir;
        const QByteArray oldHome = qgetenv("HOME");
        // HOME is changed before the data folder is asked for, so that it falls inside the
        // temporary home. The check two lines below confirms this before the program writes
        // anything.
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(data.startsWith(home.path()));
        QVERIFY(QDir(dir.path()).mkpath("pak"));
        for (const QFileInfo& pak :
             QDir(RASKRASKA_SOURCE_DIR "/resources/pak").entryInfoList({"*.pak"}))
            QVERIFY(QFile::copy(pak.filePath(), dir.filePath("pak/" + pak.fileName())));
        // Open permissions are both the case under test and what lets the other user create the
        // links here.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QStringList ours = {"Мой альбом", "upload", "Мои раскраски", "Сохраненные раскраски"};
        // "$1" is left for the shell and is the program folder, as the extra "sh" argument fills
        // $0; "%1" is filled in by Qt. For "upload" this makes theirs/upload, open to all, and a
        // link named upload that points to it. "set -e" stops at the first command that fails.
        QString plant = "set -e; cd \"$1\"; mkdir theirs; chmod 777 theirs; ";
        for (const QString& name : ours)
            plant +=
                QString("mkdir -m 777 \"theirs/%1\"; ln -s \"$1/theirs/%1\" \"%1\"; ").arg(name);
        if (QProcess::execute("runuser",
                              {"-u", "nobody", "--", "sh", "-c", plant, "sh", dir.path()}) != 0)
            QSKIP("cannot act as the user nobody here (runuser)");
        // QFileInfo follows the link, so this is the owner of the folder behind it. Number 65534
        // shows that the planting was really done as nobody and not as root.
        QCOMPARE(QFileInfo(dir.filePath("upload")).ownerId(), 65534u);

        MessageRecorder messages;
        {
            // The program lives only in this block, so whatever it writes at the close or while it
            // is destroyed is on disk before the folders are checked.
            app::Program program(dir.path());
            program.start();
            app::TForm1* form = program.mainWindow();
            QCOMPARE(form->AppState.folders.data, QDir::cleanPath(data));
            for (const QString& folder :
                 {form->AppState.folders.album, form->AppState.folders.upload,
                  form->AppState.folders.myPages, form->AppState.folders.savedPages})
                QVERIFY2(folder.startsWith(data + "/"), qPrintable(folder));
            QVERIFY(showAndWait(form));
            // A coloured page goes to the album at the next page and at the close.
            const QPoint at = whitePoint(form->page().PageBitmap());
            form->PaintBox1MouseDown(Qt::LeftButton, at.x(), at.y());
            form->PaintBox1MouseUp(Qt::LeftButton, at.x(), at.y());
            QVERIFY(form->close());
        }
        // The planted folders are open to everyone, so a write through a link would succeed and
        // leave a file here. Their being empty shows that no link was followed.
        for (const QString& name : ours)
            QVERIFY2(QDir(dir.filePath("theirs/" + name)).isEmpty(), qPrintable(name));
        QVERIFY(QFileInfo::exists(data + "/config.ini"));
        QVERIFY(QFileInfo::exists(data + "/stat.dat"));
        QVERIFY(!QFileInfo::exists(dir.filePath("config.ini")));
        QVERIFY(!QFileInfo::exists(dir.filePath("stat.dat")));
        QVERIFY2(messages.messages.empty(),
                 messages.messages.empty() ? "" : qPrintable(messages.messages[0].text));
        QVERIFY(QProcess::execute("rm", {"-rf", dir.filePath("theirs")}) == 0);
    }

    // The box of a settings file that cannot be written says why, on a second line.
    void aSettingsWriteErrorSaysWhy() {
        QTemporaryDir dir;
        // Opening a folder for writing fails with EISDIR for root too, so the error does not
        // depend on who runs the test.
        QVERIFY(QDir(dir.path()).mkpath("config.ini")); // a folder where the file must go
        MessageRecorder messages;
        app::Program program(dir.path());
        program.start();
        QVERIFY(showAndWait(program.mainWindow()));
        // The failed write is reported but does not keep the window open.
        QVERIFY(program.mainWindow()->close());
        QCOMPARE(messages.messages.size(), size_t(1));
        QCOMPARE(messages.messages[0].text, QString("Ошибка при записи файла конфигурации "
                                                    "config.ini!\nПричина: на этом месте папка."));
        QCOMPARE(messages.messages[0].caption, QString("Ошибка"));
        QCOMPARE(messages.messages[0].details, QString::fromLocal8Bit(std::strerror(EISDIR)));
    }

    // The temporary files a killed run left (a page for the album, the settings) go at the next
    // start once they are a minute old; anything else of those names stays.
    void aKilledRunsTemporaryFilesGoAtTheNextStart() {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkpath("Мой альбом"));
        // The time is set only after the text has been written and the file closed, since writing
        // would move it to now. The file is opened again because setFileTime() needs an open file.
        const auto plant = [](const QString& path, int ageSeconds) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("half");
            f.close();
            const QDateTime then = QDateTime::currentDateTime().addSecs(-ageSeconds);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(then, QFileDevice::FileModificationTime));
        };
        // Such a name is a dot, the name of the real file, another dot and six characters, as in
        // ".config.ini.Q1w2E3" for config.ini.
        const QStringList old = {"Мой альбом/.page-0123456789abcdef0123.png.aB3xYz",
                                 ".config.ini.Q1w2E3", "Мои раскраски/.кот.bmp.Zz11Aa"};
        // Each of these misses one condition: the first has a right name but is new, the second
        // belongs to another file, and the third has the prefix but not the name of an album page.
        const QStringList kept = {"Мой альбом/.page-0123456789abcdef0123.png.Young1",
                                  ".stat.dat.Q1w2E3", "Мой альбом/.page-notes.txt.aB3xYz"};
        QVERIFY(d.mkpath("Мои раскраски"));
        for (const QString& name : old)
            plant(d.filePath(name), 120);
        // The word "Young" in the name selects age 0; the others are 120 seconds old, past the
        // limit of a minute, so only their names can save them.
        for (const QString& name : kept)
            plant(d.filePath(name), name.contains("Young") ? 0 : 120);
        MessageRecorder messages;
        app::Program program(dir.path());
        program.start();
        for (const QString& name : old)
            QVERIFY2(!d.exists(name), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(d.exists(name), qPrintable(name));
    }

    void readOnlyProgramFolderStillStartsComplete() {
        QTemporaryDir dir;
        // As installed: first settings with the sound on beside the program.
        QVERIFY(
            QFile::copy(RASKRASKA_SOURCE_DIR "/resources/config.ini", dir.filePath("config.ini")));
        ReadOnlyFolder locked(dir.path());
        if (!locked.ok())
            QSKIP("this machine cannot make a folder read-only");
        // The user's data folder is shared by every test program run: start from an empty one.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(data).removeRecursively();
        MessageRecorder messages;
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        QCOMPARE(form->AppState.folders.data, QDir::cleanPath(data));
        QVERIFY(form->AppState.folders.upload.startsWith(QDir::cleanPath(data) + "/"));
        QVERIFY(QDir(form->AppState.folders.myPages).exists());
        QVERIFY(QDir(form->AppState.folders.savedPages).exists());
        QVERIFY(!QDir(dir.filePath("Мои раскраски")).exists());
        QVERIFY(showAndWait(form));
        QVERIFY(!program.options()->CheckBox_Sound->isChecked()); // the installed settings
        program.options()->CheckBox_Sound->setChecked(true);
        form->close();
        QVERIFY(settings::SettingsFile(QDir(data).filePath("config.ini")).read().settings.soundOff);
        QVERIFY2(messages.messages.empty(),
                 messages.messages.empty() ? "" : qPrintable(messages.messages[0].text));
        QDir(data).removeRecursively();
    }
};
RASKRASKA_TEST(TestProgram)
#include "test_program.moc"

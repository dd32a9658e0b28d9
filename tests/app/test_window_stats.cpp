// The child's statistics through the window: presses counted with any tool and button, the
// panel with its favourites, table and chart, the run's record written at close and seen by the
// next start, and a stat.dat that cannot be written never keeping the window open.
#include "app/options_dialog.h"
#include "app/statistics_panel.h"
#include "core/regular_file.h"
#include "started.h"
#include "stats/stat_file.h"
#include "test_registry.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QGraphicsTextItem>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {

void press(app::TForm1* form, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint at = form->PaintBox1->rect().center();
    QTest::mousePress(form->PaintBox1, button, {}, at);
    QTest::mouseRelease(form->PaintBox1, button, {}, at);
}

void clickSwatch(app::TForm1* form, const char* name) {
    auto* swatch = form->findChild<QLabel*>(name);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
}

void openStatistics(app::TForm1* form) {
    QTest::mouseClick(form->findChild<QToolButton*>("Button_Stat"), Qt::LeftButton);
    QCoreApplication::processEvents();
}

QStringList row(const QTableWidget* grid, int r) {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return cells;
}

QList<qreal> bars(const app::TForm1* form) {
    const auto* series =
        static_cast<QBarSeries*>(form->Panel_Stat->Chart_Clicks->chart()->series().at(0));
    const QBarSet* set = series->barSets().at(0);
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

std::vector<stats::StatRecord> recordsIn(const QString& folder) {
    return stats::decodeRecords(core::readRegularFile(folder + "/stat.dat", 1 << 20).bytes);
}

// A record's date is the Russian short date whatever the system's locale (the tests run under
// C.UTF-8 or an English one, whose short date reads 12/15/26).
QString today() {
    return QDate::currentDate().toString("dd.MM.yyyy");
}

} // namespace

class TestWindowStats : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every press counts, with any button; the favourites are the swatch and the page pressed
    // most, the colour shown by name and as a swatch; closing writes the run, and the next start
    // shows it under the current run.
    void aRunIsCountedShownAndKept() {
        Started s;
        const QString dayBefore = today();
        clickSwatch(s.form, "Image7_Color"); // white on the baby palette
        press(s.form);
        press(s.form, Qt::RightButton); // the magnifier, and a press all the same
        press(s.form, Qt::RightButton);
        clickSwatch(s.form, "Image1_Color");
        press(s.form);
        press(s.form, Qt::MiddleButton);
        QCOMPARE(s.form->Panel_Stat->Label_Clicks->text(), QString("Кол-во кликов: 5"));

        // Six presses in white on a page picked in the catalogue make it the favourite.
        int picked = s.firstPageOfPack(1);
        if (picked == s.form->AppState.CurrentPageIndex)
            picked = s.firstPageOfPack(2);
        s.clickTree(picked);
        QCOMPARE(s.form->AppState.CurrentPageIndex, picked);
        clickSwatch(s.form, "Image7_Color");
        for (int i = 0; i < 6; ++i)
            press(s.form);

        s.form->Button_FolderClick();
        openStatistics(s.form);
        QVERIFY(s.form->Panel_Stat->isVisible());
        QVERIFY(!s.form->Panel_Tree->isVisible());
        QCOMPARE(s.form->Panel_Right->width(), 605);
        QCOMPARE(s.form->Panel_Stat->width(), 472);
        QCOMPARE(s.form->Panel_Stat->Label_Clicks->text(), QString("Кол-во кликов: 11"));
        QCOMPARE(s.form->Panel_Stat->Label_Color->text(), QString("Любимый цвет: Белый"));
        QVERIFY(s.form->Panel_Stat->Label_ColorSwatch->isVisible());
        QCOMPARE(s.form->Panel_Stat->Label_ColorSwatch->pixmap().toImage().pixel(1, 1),
                 qRgb(255, 255, 255));
        const QString pageName = s.form->catalogue().node(picked).caption;
        QCOMPARE(s.form->Panel_Stat->Label_Raskraska->text(), "Любимая раскраска: " + pageName);

        QTableWidget* grid = s.form->Panel_Stat->StringGrid1;
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("№"));
        QCOMPARE(grid->horizontalHeaderItem(4)->text(), QString("Кол-во кликов"));
        QCOMPARE(grid->rowCount(), 1); // under the header: this run only
        QCOMPARE(row(grid, 0), (QStringList{"->", "Сейчас", pageName.left(20), "Белый", "11"}));
        QCOMPARE(bars(s.form), (QList<qreal>{11}));

        s.form->close();
        const std::vector<stats::StatRecord> written = recordsIn(s.dir.path());
        QCOMPARE(written.size(), std::size_t(1));
        QCOMPARE(written[0].Clicks, 11);
        QCOMPARE(written[0].FavouriteColour, QString("Белый"));
        QCOMPARE(written[0].FavouritePage, pageName.left(20));
        QVERIFY(written[0].Date == dayBefore || written[0].Date == today());

        app::Program again(s.dir.path());
        again.start();
        QVERIFY(showAndWait(again.mainWindow()));
        openStatistics(again.mainWindow());
        grid = again.mainWindow()->Panel_Stat->StringGrid1;
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(row(grid, 0), (QStringList{"->", "Сейчас", "", "", "0"}));
        QCOMPARE(row(grid, 1),
                 (QStringList{"1", written[0].Date, pageName.left(20), "Белый", "11"}));
        QCOMPARE(bars(again.mainWindow()), (QList<qreal>{11, 0}));
    }

    // Colouring only from the children's palette counts presses and the page, no colour; a
    // page name of 25 characters shows whole and is kept as its first 20.
    void childrensPaletteAndALongPageName() {
        const QString name = "Зайчик на зеленой луж.png"; // 25 characters
        Started s(false, [&](const QDir& folder) {
            QDir(folder).mkpath("Мои раскраски");
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QVERIFY(picture.save(folder.filePath("Мои раскраски/" + name)));
        });
        const int own = s.form->catalogue().ownPictureNode(name);
        QVERIFY(own > 0);
        if (s.form->AppState.CurrentPageIndex != own)
            s.clickTree(own);
        s.form->PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QTest::mouseClick(s.form->Image2, Qt::LeftButton, {}, {16, 42});
        press(s.form);
        press(s.form);
        openStatistics(s.form);
        QCOMPARE(s.form->Panel_Stat->Label_Color->text(), QString("Любимый цвет: Режим малыш"));
        QVERIFY(!s.form->Panel_Stat->Label_ColorSwatch->isVisible());
        QCOMPARE(s.form->Panel_Stat->Label_Raskraska->text(), "Любимая раскраска: " + name);
        QCOMPARE(row(s.form->Panel_Stat->StringGrid1, 0),
                 (QStringList{"->", "Сейчас", "Зайчик на зеленой лу", "", "2"}));

        // Opened again without a press: the figures are the same, the table is not reloaded.
        QFile file(s.dir.filePath("stat.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stats::encodeRecord({1, {}, {}, {}}));
        file.close();
        openStatistics(s.form);
        QCOMPARE(s.form->Panel_Stat->StringGrid1->rowCount(), 1);
        QCOMPARE(s.form->Panel_Stat->Label_Color->text(), QString("Любимый цвет: Режим малыш"));

        s.form->close();
        const std::vector<stats::StatRecord> written = recordsIn(s.dir.path());
        QCOMPARE(written.size(), std::size_t(2));
        QCOMPARE(written[1].Clicks, 2);
        QCOMPARE(written[1].FavouriteColour, QString());
        QCOMPARE(written[1].FavouritePage, QString("Зайчик на зеленой лу"));
    }

    // A damaged file shows what it can; its incomplete tail is written over at close.
    void damagedFileIsShownAndMended() {
        QByteArray damaged = stats::encodeRecord({3, "01.02.2025", "Синий", "Кот"});
        damaged[46] = char(200); // a page name "200 bytes" long
        damaged[47] = char(0x98);
        const QByteArray earlier = stats::encodeRecord({5, "01.01.2025", "Красный", "Дом"});
        Started s(false, [&](const QDir& folder) {
            QFile file(folder.filePath("stat.dat"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier + damaged + QByteArray(30, '\x01'));
        });
        openStatistics(s.form);
        QTableWidget* grid = s.form->Panel_Stat->StringGrid1;
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(row(grid, 1), (QStringList{"1", "01.01.2025", "Дом", "Красный", "5"}));
        QCOMPARE(grid->item(2, 2)->text().size(), 20);
        QVERIFY(grid->item(2, 2)->text().startsWith("?от"));
        QCOMPARE(bars(s.form), (QList<qreal>{5, 3, 0}));
        s.form->close();
        const QByteArray after = core::readRegularFile(s.dir.filePath("stat.dat"), 1024).bytes;
        QCOMPARE(after.size(), 3 * 68);
        QVERIFY(after.startsWith(earlier + damaged));
    }

    // On a 1024 x 768 screen a dozen runs show whole: the dates in their column (an older
    // record's longer date too), every run's label under its bar, "Сейчас" included.
    void aDozenRunsFitASmallScreen() {
        Started s(
            false,
            [](const QDir& folder) {
                QFile file(folder.filePath("stat.dat"));
                QVERIFY(file.open(QIODevice::WriteOnly));
                // The first runs written before the dates were Russian, under an English
                // locale.
                for (int run = 1; run <= 11; ++run)
                    file.write(stats::encodeRecord(
                        {run * 40, run < 4 ? "28 Dec 2026" : "28.12.2026", "Зеленый", "Кот"}));
            },
            {1024, 718});
        openStatistics(s.form);
        const QTableWidget* grid = s.form->Panel_Stat->StringGrid1;
        QCOMPARE(grid->rowCount(), 12);
        QVERIFY2(grid->columnWidth(1) >= grid->fontMetrics().horizontalAdvance("28 Dec 2026") + 8,
                 qPrintable(QString::number(grid->columnWidth(1))));
        const auto labels = [&s] {
            QStringList shown;
            for (const QGraphicsItem* item : s.form->Panel_Stat->Chart_Clicks->scene()->items())
                if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item))
                    shown << text->toPlainText();
            return shown;
        };
        QTRY_VERIFY2(labels().contains("Сейчас"), qPrintable(labels().join(" | ")));
        for (int run = 1; run <= 11; ++run)
            QVERIFY2(labels().contains(QString::number(run)), qPrintable(labels().join(" | ")));
    }

    // "Выход" closes the window as the close box does: this run's record is written.
    void exitWritesTheRecord() {
        Started s;
        bool ended = false;
        s.form->endMessageLoop = [&ended] { ended = true; };
        press(s.form);
        press(s.form);
        s.form->menu_exitClick();
        QVERIFY(ended);
        const std::vector<stats::StatRecord> written = recordsIn(s.dir.path());
        QCOMPARE(written.size(), std::size_t(1));
        QCOMPARE(written[0].Clicks, 2);
    }

    // A stat.dat that cannot be written: the user is told, the window closes, the settings are
    // written (or, on a full disk, kept as they were), and earlier records stay.
    void unwritableStatisticsNeverKeepTheWindowOpen_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("a folder named stat.dat") << "folder";
        QTest::newRow("a read-only stat.dat") << "read-only";
        QTest::newRow("a full disk") << "full disk";
    }
    void unwritableStatisticsNeverKeepTheWindowOpen() {
        QFETCH(QString, place);
        // 60 records end 16 bytes short of a 4096-byte block: on the full disk the next record
        // needs a block that is not there.
        QByteArray earlier;
        for (int i = 0; i < 60; ++i)
            earlier += stats::encodeRecord({i, "01.01.2025", "Красный", "Дом"});
        const QByteArray settings = settings::SettingsFile::encode({});
        bool mounted = false;
        QString mountPoint;
        Started s(false, [&](const QDir& folder) {
            mountPoint = folder.path();
            if (place == "full disk") {
                mounted = geteuid() == 0 &&
                          QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k,mode=0755",
                                                      "tmpfs", mountPoint}) == 0;
                if (!mounted)
                    return;
                QDir(folder).mkpath("pak");
            }
            if (place == "folder") {
                QDir(folder).mkpath("stat.dat");
            } else {
                QFile file(folder.filePath("stat.dat"));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(earlier);
            }
            QFile config(folder.filePath("config.ini"));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(settings);
        });
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                QProcess::execute("umount", {"-l", mountPoint});
        });
        if (place == "full disk" && !mounted)
            QSKIP("a small tmpfs cannot be mounted here (needs root and mount rights)");
        std::unique_ptr<ReadOnlyFolder> locked;
        if (place == "read-only") {
            locked = std::make_unique<ReadOnlyFolder>(s.dir.filePath("stat.dat"));
            if (!locked->ok())
                QSKIP("this machine cannot make a file read-only");
        }
        if (place == "full disk") {
            QFile filler(s.dir.filePath("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (filler.write(QByteArray(4096, 'x')) == 4096) {
            }
        }
        openStatistics(s.form);
        if (place == "folder")
            QCOMPARE(s.form->Panel_Stat->StringGrid1->rowCount(),
                     0); // could not be opened: left as it was
        else
            QCOMPARE(s.form->Panel_Stat->StringGrid1->rowCount(), 61);
        press(s.form);
        s.program->options()->CheckBox_Sound->setChecked(false);

        MessageRecorder messages;
        s.form->close();
        QVERIFY(!s.form->isVisible());
        QVERIFY(!messages.messages.empty());
        QVERIFY2(messages.messages[0].text.startsWith("Статистика этого запуска не записана"),
                 qPrintable(messages.messages[0].text));
        QCOMPARE(messages.messages[0].icon, app::MessageIcon::Warning);
        const QByteArray config = core::readRegularFile(s.dir.filePath("config.ini"), 4096).bytes;
        if (place == "full disk") {
            QCOMPARE(messages.messages.size(), std::size_t(2)); // the settings' own message
            QCOMPARE(config, settings);
        } else {
            QCOMPARE(messages.messages.size(), std::size_t(1));
            QVERIFY(!settings::SettingsFile(s.dir.filePath("config.ini")).read().settings.soundOff);
        }
        if (place != "folder")
            QCOMPARE(core::readRegularFile(s.dir.filePath("stat.dat"), 8192).bytes, earlier);
    }

    // An installed copy cannot write beside itself: the record goes to the user's data folder.
    void readOnlyProgramFolderKeepsTheRecordInTheDataFolder() {
        QTemporaryDir dir;
        ReadOnlyFolder locked(dir.path());
        if (!locked.ok())
            QSKIP("this machine cannot make a folder read-only");
        MessageRecorder messages;
        app::Program program(dir.path());
        program.start();
        app::TForm1* form = program.mainWindow();
        QVERIFY(showAndWait(form));
        press(form);
        form->close();
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCOMPARE(recordsIn(data).size(), std::size_t(1));
        QVERIFY(!QFileInfo::exists(dir.filePath("stat.dat")));
        QVERIFY(messages.messages.empty());
        QDir(data).removeRecursively();
    }
};
RASKRASKA_TEST(TestWindowStats)
#include "test_window_stats.moc"

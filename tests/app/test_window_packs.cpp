// "Скачать раскраски с сайта..." against a real raskraska-site: the window lists the site's packs
// with their pictures and tells which are here; a pack downloaded joins the catalogue at once,
// and the page on the canvas, its counts and the catalogue's state follow their pages.
#include "core/cp1251.h"
#include "library/pack_fixture.h"
#include "modal_script.h"
#include "online/local_http_server.h"
#include "online_ui/pack_download_dialog.h"
#include "site/site_fixture.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The returned step runs later, when Started prepares its folder, so the address is captured by
// value. A failed QVERIFY in it leaves only this step, not the test that called siteAt().
std::function<void(const QDir&)> siteAt(const QString& site) {
    return [site](const QDir& dir) {
        QFile f(dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The group name is Cyrillic, so the text goes through toCp1251() instead of being written
        // as UTF-8.
        f.write(core::toCp1251("[Настройки]\r\nЗвук=1\r\nSiteAddress=" + site + "\r\n"));
    };
}

// The result points into the dialog's own rows: use it only while the dialog lives, and look a row
// up only once the list has arrived.
const online::PackDownloadDialog::Row* rowOf(const online::PackDownloadDialog& dialog,
                                             const QString& name) {
    for (const auto& row : dialog.rows())
        if (row.pack.name == name)
            return &row;
    // Null when the site's list has no pack of that name; names are compared whole, with the
    // ending.
    return nullptr;
}

// A pack of two pages as the site lists it, served at pak/fish.pak.
QJsonObject listed(const QString& name, const QByteArray& pack, const QJsonArray& pictures = {}) {
    // Size and hash are computed from the very bytes the server will send, so the entry agrees
    // with the download. The title is the name without its ending: "Аквариум.pak" gives
    // "Аквариум". Every entry has the same url, whatever its name.
    return {{"name", name},
            {"title", QFileInfo(name).completeBaseName()},
            {"pages", 2},
            {"size", pack.size()},
            {"sha256", QString::fromLatin1(
                           QCryptographicHash::hash(pack, QCryptographicHash::Sha256).toHex())},
            {"url", "pak/fish.pak"},
            {"pictures", pictures}};
}

// Opens "Скачать раскраски с сайта..." from the menu and hands its real window to act, which
// closes it; true when that is all that happened.
bool inPackWindow(const Started& s, const std::function<void(online::PackDownloadDialog*)>& act) {
    // The step is queued before the menu is triggered, because the script's outcome is read as
    // soon as trigger() returns. By then act must have closed the window.
    ModalScript script;
    script.then([](QWidget* w) { return w->objectName() == "Fm_Packs"; },
                [&](QWidget* w) { act(static_cast<online::PackDownloadDialog*>(w)); });
    s.form->findChild<QAction*>("menu_packs")->trigger();
    if (!script.unexpected.isEmpty())
        qWarning() << "unexpected boxes:" << script.unexpected;
    return script.finished();
}

} // namespace

// The first test talks to a real site process, the other two to a local server whose answers they
// script. Checks made inside a window step return from that step only, so results that matter are
// carried out in variables and checked again after the window has closed.
class TestWindowPacks : public QObject {
    Q_OBJECT
private slots:
    void downloadedPackJoinsTheCatalogue() {
        QTemporaryDir siteDir;
        const QString packs = siteDir.filePath("packs");
        QVERIFY(QDir().mkpath(packs));
        // The same bytes as the sample pack the program starts with, so this row must count as
        // already here.
        QVERIFY(QFile::copy(RASKRASKA_SOURCE_DIR "/resources/pak/Транспорт.pak",
                            packs + "/Транспорт.pak"));
        // Three pages make four catalogue nodes, the pack's own and one for each page; the index
        // checks below rest on that.
        fixture::write(packs + "/Аквариум.pak", fixture::pagePack(3));
        SiteProcess site(siteDir, siteDir.filePath("site.sqlite"), {"--packs", packs});
        QVERIFY(site.start());

        // The site must be running by now, since its address goes into the settings the program
        // starts with.
        Started s(true, siteAt(site.address()));
        // A page of the last pack on the canvas, counted: every index after the new pack moves.
        const int page = s.firstPageOfPack(4) + 2;
        s.clickTree(page);
        QCOMPARE(s.form->AppState.CurrentPageIndex, page);
        // The key identifies the page whatever its index, so it can prove after the download that
        // the moved index still means the same page.
        const QString key = s.form->catalogue().pageKey(page);
        // A count set by hand, to be recognised after the indexes have moved.
        s.form->AppState.PageCounts[std::size_t(page)].count = 7;
        const int before = s.form->catalogue().size();

        // Set at points inside the window step, so a check that fails there and ends the step
        // early still fails the test at the end.
        bool listed = false, stored = false;
        QVERIFY(inPackWindow(s, [&](online::PackDownloadDialog* dialog) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // The size is checked too, because all_of() is true for an empty list and
                    // would end the wait before the list came.
                    return dialog->rows().size() == 2 && dialog->picturesPending() == 0 &&
                           std::all_of(dialog->rows().begin(), dialog->rows().end(),
                                       [](const auto& r) { return r.looked; });
                },
                60000));
            // These pointers are read again after the download, so the rows must stay in place
            // while the pack is stored.
            const auto* transport = rowOf(*dialog, "Транспорт.pak");
            const auto* aquarium = rowOf(*dialog, "Аквариум.pak");
            QVERIFY(transport && aquarium);
            QCOMPARE(transport->state->text(), QString("Уже есть в программе"));
            QVERIFY(!transport->download->isEnabled());
            QVERIFY(aquarium->download->isEnabled());
            QVERIFY(aquarium->pictures[0]->pixmap().width() > 0); // its first page, small
            listed = true;

            QTest::mouseClick(aquarium->download, Qt::LeftButton);
            QVERIFY(dialog->ProgressBar->isVisible());
            // Done does not yet mean stored, so the state is compared separately and the status
            // text is shown if it differs.
            QVERIFY(QTest::qWaitFor([&] { return dialog->download().isDone(); }, 60000));
            stored = dialog->download().state() == online::PackDownload::State::Stored;
            QVERIFY2(stored, qPrintable(dialog->Label_Status->text()));
            QCOMPARE(aquarium->state->text(), QString("Уже есть в программе"));
            QVERIFY(!aquarium->download->isEnabled());
            QVERIFY(!dialog->ProgressBar->isVisible());
            QTest::mouseClick(dialog->Button_Close, Qt::LeftButton);
        }));
        QVERIFY(listed && stored);

        QVERIFY(QFileInfo(s.dir.filePath("pak/Аквариум.pak")).isFile());
        const library::Catalogue& catalogue = s.form->catalogue();
        // The new pack takes node 0 and its pages nodes 1 to 3, so everything after it moves by
        // four: a page at index 30 would now be at 34.
        QCOMPARE(catalogue.size(), before + 4);
        QCOMPARE(catalogue.node(0).caption, QString("Аквариум.pak (3)"));
        QCOMPARE(catalogue.node(1).caption, QString("Рыбка 1"));
        QCOMPARE(s.item(0)->text(0), QString("Аквариум.pak (3)"));
        const int moved = s.form->AppState.CurrentPageIndex;
        QCOMPARE(moved, page + 4);
        QCOMPARE(catalogue.pageKey(moved), key);
        QCOMPARE(s.form->AppState.PageCounts[std::size_t(moved)].count, 7);
        QCOMPARE(s.form->AppState.PageCounts[std::size_t(moved)].name,
                 catalogue.node(moved).caption);
        // The tree's current item has to move with the page, or the tree would mark another one.
        QCOMPARE(s.form->TreeView1->currentItem(), s.item(moved));

        // The new pack's page opens as any page does.
        s.clickTree(2);
        // Node 2 is the second page of the new pack.
        QCOMPARE(s.form->AppState.CurrentPageIndex, 2);
        QCOMPARE(s.pixel({0, 0}), qRgb(255, 255, 255));
    }

    // A hostile site's list: of its hundreds of packs the window shows the first ones, and their
    // pictures only; a pack named like one here (other bytes) never takes the focus, so one
    // Space fetches a new pack and leaves the one here as it was.
    void aHostileListIsShownInBounds() {
        const QByteArray pack = fixture::pagePack(2);
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
        LocalHttpServer server;
        QVERIFY(server.listen());
        int pictures = 0;
        server.respond = [&](const HttpRequest& request) {
            HttpResponse r;
            if (request.target == "/packs.json") {
                QJsonArray packs;
                // Uncut, 300 packs of 6 pictures would mean 1800 picture requests. Entry 0 has the
                // name of a pack already here, entry 1 a new name, and the rest run from "Набор
                // 2.pak".
                for (int i = 0; i < 300; ++i) {
                    const QString name = i == 0   ? QStringLiteral("Транспорт.pak")
                                         : i == 1 ? QStringLiteral("Аквариум.pak")
                                                  : QStringLiteral("Набор %1.pak").arg(i);
                    QJsonArray shown;
                    for (int k = 0; k < 6; ++k)
                        shown.append(QStringLiteral("pic/%1-%2.png").arg(i).arg(k));
                    packs.append(listed(name, pack, shown));
                }
                r.body = QJsonDocument(QJsonObject{{"packs", packs}}).toJson();
            } else if (request.target.startsWith("/pic/")) {
                // Counted at the server, so pictures fetched but never shown would be noticed as
                // well.
                ++pictures;
                r.body = png;
            } else {
                r.body = pack;
            }
            return r;
        };
        Started s(true, siteAt(server.address().toString()));
        const QString here = s.dir.filePath("pak/Транспорт.pak");
        QFile file(here);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        // Closed so that it can be opened again at the end and read afresh from the disk.
        file.close();
        QVERIFY(inPackWindow(s, [&](online::PackDownloadDialog* dialog) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return !dialog->rows().empty() && dialog->picturesPending() == 0 &&
                           std::all_of(dialog->rows().begin(), dialog->rows().end(),
                                       [](const auto& r) { return r.looked; });
                },
                120000));
            QCOMPARE(int(dialog->rows().size()), online::MaxSitePacks);
            QCOMPARE(pictures, online::MaxSitePacks * online::MaxPicturesPerPack);
            const auto* transport = rowOf(*dialog, "Транспорт.pak");
            const auto* aquarium = rowOf(*dialog, "Аквариум.pak");
            // Same name but other bytes: the row offers an update instead of saying the pack is
            // here.
            QCOMPARE(transport->download->text(), QString("Обновить"));
            QVERIFY(transport->download->isEnabled());
            // The pack to update is first in the list, yet the focus has passed it over to the
            // first new one.
            QCOMPARE(dialog->focusWidget(), aquarium->download);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
            QVERIFY(QTest::qWaitFor([&] { return dialog->download().isDone(); }, 60000));
            QCOMPARE(dialog->download().path(), s.dir.filePath("pak/Аквариум.pak"));
            QTest::mouseClick(dialog->Button_Close, Qt::LeftButton);
        }));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // "Отмена" and closing the window while a pack comes in leave nothing in the pack folder; a
    // list that is no list is said so, in our words.
    void cancelAndCloseLeaveNothing() {
        const QByteArray pack = fixture::pagePack(2);
        LocalHttpServer server;
        QVERIFY(server.listen());
        // The server's answer reads this by reference, so setting it later changes what the same
        // server sends.
        bool listIsJunk = false;
        server.respond = [&](const HttpRequest& request) {
            HttpResponse r;
            if (request.target == "/packs.json") {
                const QJsonObject entry = listed("Аквариум.pak", pack);
                r.body = listIsJunk
                             ? QByteArray("<h1>Ошибка</h1>")
                             : QJsonDocument(QJsonObject{{"packs", QJsonArray{entry}}}).toJson();
            } else {
                r.trickleMs = 20; // the pack comes a byte at a time
                // Only a length is given, no body. At 20 ms a byte, 1000 bytes take 20 seconds,
                // which leaves time to interrupt the download.
                r.trickleLength = pack.size();
            }
            return r;
        };
        Started s(true, siteAt(server.address().toString()));
        // Hidden entries are listed too, so a leftover partial file with a dotted name would show.
        const QStringList packsBefore =
            QDir(s.dir.filePath("pak")).entryList(QDir::AllEntries | QDir::Hidden);
        for (const QString how : {"Button_Cancel", "Button_Close"}) {
            QVERIFY(inPackWindow(s, [&](online::PackDownloadDialog* dialog) {
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        return dialog->rows().size() == 1 &&
                               dialog->rows()[0].download->isEnabled();
                    },
                    60000));
                QTest::mouseClick(dialog->rows()[0].download, Qt::LeftButton);
                // Waits until some of the pack has arrived, so the button interrupts a download
                // that is really under way.
                QVERIFY(QTest::qWaitFor([&] { return dialog->ProgressBar->value() > 0; }, 60000));
                QTest::mouseClick(dialog->findChild<QPushButton*>(how), Qt::LeftButton);
                // Cancelling leaves the window open with the pack on offer again, so it still has
                // to be closed; after "Button_Close" the dialog is not touched any more.
                if (how == QLatin1String("Button_Cancel")) {
                    QCOMPARE(dialog->download().state(), online::PackDownload::State::Cancelled);
                    QCOMPARE(dialog->Label_Status->text(), QString("Скачивание отменено."));
                    QVERIFY(dialog->rows()[0].download->isEnabled());
                    QTest::mouseClick(dialog->Button_Close, Qt::LeftButton);
                }
            }));
            QCOMPARE(QDir(s.dir.filePath("pak")).entryList(QDir::AllEntries | QDir::Hidden),
                     packsBefore);
        }

        listIsJunk = true;
        QString said;
        QVERIFY(inPackWindow(s, [&](online::PackDownloadDialog* dialog) {
            QVERIFY(QTest::qWaitFor([&] { return dialog->Label_Status->text().startsWith("Сайт"); },
                                    60000));
            // Copied out before closing and compared afterwards, so a wrong text cannot end the
            // step with the window still open.
            said = dialog->Label_Status->text();
            QTest::mouseClick(dialog->Button_Close, Qt::LeftButton);
        }));
        QCOMPARE(said, QString("Сайт прислал не список раскрасок. Попробуйте позже."));
    }
};
RASKRASKA_TEST(TestWindowPacks)

#include "test_window_packs.moc"

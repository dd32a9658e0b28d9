/*
 * Checks which addresses the window's menu items, labels and dialogs open, without starting a
 * browser. A window is started with a sample site in its settings, and its openUrl hook is
 * replaced by one that stores each address in a list. The tests then trigger actions or click
 * labels and compare that list; for the modal About and new-version windows a script is queued
 * first, since it has to act while the window is open.
 */
#include "core/cp1251.h"
#include "modal_script.h"
#include "online_ui/about_dialog.h"
#include "online_ui/link_label.h"
#include "online_ui/update_dialog.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QMenuBar>

namespace {

// Written without a final slash, while the settings below add one. The expected addresses have a
// single slash before the page name, so the program must cope with the slash in the setting.
const QUrl Site("https://sample.example.net");

// A started window whose links are recorded instead of opened, the site set in its settings.
struct Linked : Started {
    std::vector<QUrl> opened;
    explicit Linked(const QString& extra = {})
        : Started(true, [extra](const QDir& dir) {
            QFile f(dir.filePath("config.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // "extra" lands in the same section, after SiteAddress, so it has to be complete lines
            // with their own line ends.
            f.write(
                core::toCp1251("[Настройки]\r\nSiteAddress=" + Site.toString() + "/\r\n" + extra));
        }) {
        // Set once the base class has built the form. The lambda keeps "this", so a Linked must
        // stay where it was made and not be copied or moved.
        form->openUrl = [this](const QUrl& url) { opened.push_back(url); };
    }
};

} // namespace

class TestSiteLinks : public QObject {
    Q_OBJECT
private slots:
    // "control" is the object name of either a menu action or a label; the test finds out which.
    void eachLinkOpensItsPage_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("children's works") << "menu_ColoringView" << Site.toString() + "/baby.php";
        QTest::newRow("send pages") << "N5" << Site.toString() + "/raski.php";
        QTest::newRow("write to us") << "menu_Mail" << Site.toString();
        QTest::newRow("no pages label") << "Label_Error2" << Site.toString();
        QTest::newRow("site picture") << "img1" << Site.toString() + "/raskraski.php";
    }
    void eachLinkOpensItsPage() {
        QFETCH(QString, control);
        QFETCH(QString, address);
        Linked s;
        // Actions are looked up first, and a null result means the name belongs to a label.
        if (auto* action = s.form->findChild<QAction*>(control)) {
            action->trigger();
        } else {
            auto* label = s.form->findChild<QLabel*>(control);
            QVERIFY(label);
            // A label may be hidden or have no size in a fresh window. Its parent is shown too,
            // since a child of a hidden widget stays hidden, and 100 by 20 gives the click, which
            // lands in the middle at about (50, 10), something to hit.
            label->parentWidget()->show();
            label->resize(100, 20);
            label->show();
            QTest::mouseClick(label, Qt::LeftButton);
        }
        QCOMPARE(s.opened.size(), 1u);
        QCOMPARE(s.opened[0].toString(), address);
        QVERIFY(!s.opened[0].hasQuery());
    }

    // The link opens the home page and leaves the window open; Esc closes it.
    void aboutLinkAndEscape() {
        Linked s;
        ModalScript script;
        bool openAfterLink = false;
        bool closedByEscape = false;
        QString linkText;
        script.then([](QWidget* w) { return w->objectName() == "Fm_About"; },
                    [&](QWidget* w) {
                        auto* link = w->findChild<online::LinkLabel*>("Label4");
                        linkText = link->text();
                        QTest::mouseClick(link, Qt::LeftButton);
                        // Read before Esc is sent, so the two flags tell apart a window closed by
                        // the link from one closed by the key.
                        openAfterLink = w->isVisible();
                        QTest::keyClick(w, Qt::Key_Escape);
                        closedByEscape = !w->isVisible();
                        static_cast<QDialog*>(w)->reject(); // the test ends either way
                    });
        s.form->findChild<QAction*>("menu_Menu_About")->trigger();
        QVERIFY(script.finished());
        QVERIFY(openAfterLink);
        QVERIFY(closedByEscape);
        QCOMPARE(linkText, Site.toString());
        QCOMPARE(s.opened.size(), 1u);
        QCOMPARE(s.opened[0], Site);
    }

    // About tells the version, and its "Закрыть" closes it.
    void aboutShowsTheVersionAndCloses() {
        Linked s;
        ModalScript script;
        QString version;
        // Stays false if the button is missing or does not close the window; the script then
        // rejects the dialog, so the test fails instead of hanging.
        bool closed = false;
        script.then([](QWidget* w) { return w->objectName() == "Fm_About"; },
                    [&](QWidget* w) {
                        if (auto* label = w->findChild<QLabel*>("Label_Version"))
                            version = label->text();
                        if (auto* close = w->findChild<QPushButton*>("Button1")) {
                            QCOMPARE(close->text(), QString("Закрыть"));
                            QTest::mouseClick(close, Qt::LeftButton);
                            closed = !w->isVisible();
                        }
                        if (!closed)
                            static_cast<QDialog*>(w)->reject(); // the test ends either way
                    });
        s.form->findChild<QAction*>("menu_Menu_About")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(version, QString("Версия 3.8"));
        QVERIFY(closed);
        QVERIFY(s.opened.empty());
    }

    // The new-version window is out of reach; its button opens the download address only
    // where the settings name one.
    void newVersionWindow_data() {
        QTest::addColumn<QString>("download");
        QTest::newRow("no address") << "";
        QTest::newRow("an address") << "https://files.example.net/raskraska.deb";
    }
    void newVersionWindow() {
        QFETCH(QString, download);
        Linked s("DownloadAddress=" + download + "\r\n");
        // Only the menu that leads to the window is hidden. Its action N18 can still be triggered
        // from code, which is how the window is opened below.
        QVERIFY(!s.form->findChild<QMenu*>("N17")->menuAction()->isVisible());
        ModalScript script;
        bool enabled = true;
        bool closedByEscape = false;
        script.then([](QWidget* w) { return w->objectName() == "Fm_Update"; },
                    [&](QWidget* w) {
                        auto* button = w->findChild<QPushButton*>("Button_Download");
                        enabled = button->isEnabled();
                        // Clicked in both rows on purpose: a disabled button ignores the click, so
                        // the row without an address must leave the list of opened links empty.
                        QTest::mouseClick(button, Qt::LeftButton);
                        QTest::keyClick(w, Qt::Key_Escape);
                        closedByEscape = !w->isVisible();
                        static_cast<QDialog*>(w)->reject();
                    });
        s.form->findChild<QAction*>("N18")->trigger();
        QVERIFY(script.finished());
        QVERIFY(closedByEscape);
        QCOMPARE(enabled, !download.isEmpty());
        // An empty address gives a disabled button and 0 opened links; the sample address gives an
        // enabled button and exactly 1.
        QCOMPARE(s.opened.size(), download.isEmpty() ? 0u : 1u);
        if (!download.isEmpty())
            QCOMPARE(s.opened[0].toString(), download);
    }
};

// As the test class is defined in this .cpp, its .moc has to be included after it.
RASKRASKA_TEST(TestSiteLinks)
#include "test_site_links.moc"

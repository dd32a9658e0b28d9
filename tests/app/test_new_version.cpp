// The new-version entry: asked of a local site once a day after the start, shown only when the
// site's version is newer than ours, and opening the real window with the site's texts.
#include "app/new_version.h"
#include "app/options_dialog.h"
#include "core/cp1251.h"
#include "core/version.h"
#include "modal_script.h"
#include "online/local_http_server.h"
#include "online_ui/update_dialog.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

const QByteArray Download = "https://files.example.net/raskraska-99.1.deb";
const QDateTime Morning(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

// The list of changes as a site's owner writes it: ten lines, three of them long, more than the
// window's first size showed.
const QStringList Changes = {
    "Новые раскраски: зоопарк, море и космос",
    "<b>Быстрее</b> заливка",
    "Фильм раскраски можно сохранить как видео для бабушки и дедушки, чтобы они тоже "
    "посмотрели, как ребенок раскрашивал",
    "Печать на любом принтере",
    "Детский замок спрашивает пример только у взрослых, а малыш рисует дальше без "
    "помех и лишних окон",
    "Исправлены ошибки",
    "Новые штампы",
    "Звуки тише ночью",
    "Альбом хранит шестьдесят последних раскрасок, а старые можно сохранить в папку на "
    "компьютере",
    "Быстрый запуск",
};

QByteArray answer(const QString& version) {
    QByteArray changes;
    for (const QString& line : Changes)
        changes += (changes.isEmpty() ? "\"" : ",\"") + line.toUtf8() + "\"";
    return "{\"version\":\"" + version.toUtf8() + "\",\"date\":\"1 марта 2026\",\"changes\":[" +
           changes + "],\"download\":\"" + Download + "\"}";
}

// A local site answering /version.json as told, a window started with it in its settings, and
// a clock the test moves.
struct Checked {
    LocalHttpServer server;
    HttpResponse response{200, "OK", {}, answer("99.1")};
    QDateTime now = Morning;
    std::unique_ptr<Started> s;
    std::vector<QUrl> opened;

    explicit Checked(const QString& extra = {}) {
        server.listen();
        server.respond = [this](const HttpRequest&) { return response; };
        start(std::make_unique<Started>(false, [this, extra](const QDir& dir) {
            QFile f(dir.filePath("config.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(core::toCp1251("[Настройки]\r\nSiteAddress=" + server.address().toString() +
                                   "\r\n" + extra));
        }));
    }
    void start(std::unique_ptr<Started> started) {
        s = std::move(started);
        s->form->newVersion().clock = [this] { return now; };
        s->form->openUrl = [this](const QUrl& url) { opened.push_back(url); };
    }
    ~Checked() {
        s.reset();
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
    }
    // The same program folder, started again after a close.
    void restart() {
        QVERIFY(s->form->close());
        if (m_folder.isEmpty()) {
            m_folder = s->dir.path();
            s->dir.setAutoRemove(false);
        }
        s.reset();
        start(std::make_unique<Started>(m_folder));
    }
    bool check() {
        s->form->newVersion().check();
        return QTest::qWaitFor([&] { return !s->form->newVersion().isChecking(); }, 30000);
    }
    int requests() const { return int(server.requests.size()); }
    QString m_folder; // kept across restarts
    bool entryShown() const { return s->form->findChild<QMenu*>("N17")->menuAction()->isVisible(); }
};

} // namespace

class TestNewVersion : public QObject {
    Q_OBJECT
private slots:
    // Newer: the entry shows, and "Что нового..." opens the real window with the site's texts
    // as plain text; its button opens the site's download address.
    void aNewerVersionShowsTheEntryAndTheWindow() {
        Checked c;
        QVERIFY(!c.entryShown());
        QVERIFY(c.check());
        QCOMPARE(c.requests(), 1);
        QCOMPARE(c.server.requests[0].target, QByteArray("/version.json"));
        QVERIFY(c.entryShown());

        ModalScript script;
        QString version, changes;
        Qt::TextFormat format = Qt::RichText;
        bool fits = false;
        script.then([](QWidget* w) { return w->objectName() == "Fm_Update"; },
                    [&](QWidget* w) {
                        auto* label = w->findChild<QLabel*>("Label_Version");
                        version = label->text();
                        format = label->textFormat();
                        auto* memo = w->findChild<QPlainTextEdit*>("Memo1");
                        changes = memo->toPlainText();
                        // Every line of the list shows without scrolling.
                        fits = memo->verticalScrollBar()->maximum() == 0 &&
                               memo->horizontalScrollBar()->maximum() == 0;
                        QTest::mouseClick(w->findChild<QPushButton*>("Button_Download"),
                                          Qt::LeftButton);
                        QTest::keyClick(w, Qt::Key_Escape);
                    });
        c.s->form->findChild<QAction*>("N18")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(version, QStringLiteral("99.1 от 1 марта 2026"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(changes, Changes.join('\n'));
        QVERIFY(fits);
        QCOMPARE(c.opened.size(), 1u);
        QCOMPARE(c.opened[0].toString().toUtf8(), Download);
    }

    // Ours, an older one, none, a bad answer or no site: nothing shows and nothing is said.
    void otherwiseNothingShows_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hang");
        QTest::newRow("ours") << 200 << answer(core::programVersion()) << false;
        QTest::newRow("older") << 200 << answer("1.0") << false;
        QTest::newRow("no version set") << 404 << QByteArray() << false;
        QTest::newRow("malformed") << 200 << answer("99.1").left(50) << false;
        QTest::newRow("a server error") << 500 << answer("99.1") << false;
        QTest::newRow("silent") << 200 << QByteArray() << true;
    }
    void otherwiseNothingShows() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hang);
        Checked c;
        c.response.status = status;
        c.response.body = body;
        c.response.hang = hang;
        c.s->form->newVersion().timeoutMs = 500;
        QVERIFY(c.check());
        QCOMPARE(c.requests(), 1);
        QVERIFY(!c.entryShown());
        QVERIFY(!c.s->form->newVersion().offer());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Once a day, a failed check included; a day later it asks again.
    void atMostOnceADay() {
        Checked c;
        c.response.hang = true; // the first check fails: offline
        c.s->form->newVersion().timeoutMs = 300;
        QVERIFY(c.check());
        QCOMPARE(c.requests(), 1);
        QVERIFY(!c.entryShown());
        c.response.hang = false;
        c.now = Morning.addSecs(23 * 3600);
        QVERIFY(c.check());
        QCOMPARE(c.requests(), 1); // not yet
        QVERIFY(!c.entryShown());
        c.now = Morning.addSecs(24 * 3600);
        QVERIFY(c.check());
        QCOMPARE(c.requests(), 2);
        QVERIFY(c.entryShown());
    }

    // What was found shows at the next start of the same day without asking again; the next
    // day's check that finds nothing newer takes it away.
    void theFindingIsKeptUntilTheNextCheck() {
        Checked c;
        QVERIFY(c.check());
        QVERIFY(c.entryShown());
        c.restart();
        QVERIFY(c.entryShown());
        QCOMPARE(c.s->form->newVersion().offer()->versionText(),
                 QStringLiteral("99.1 от 1 марта 2026"));
        c.now = Morning.addSecs(3600);
        QVERIFY(c.check());
        QCOMPARE(c.requests(), 1);
        QVERIFY(c.entryShown());

        c.now = Morning.addDays(1);
        c.response = HttpResponse{404, "Not Found", {}, {}};
        QVERIFY(c.check());
        QCOMPARE(c.requests(), 2);
        QVERIFY(!c.entryShown());
        QVERIFY(!QFileInfo::exists(c.s->form->newVersion().keptOfferPath()));
        c.restart();
        QVERIFY(!c.entryShown());
    }

    // Off in the settings: no request at all. Switched off in the options dialog: the entry goes.
    void theOptionOffAsksNothing() {
        Checked off("CheckVersion=0\r\n");
        QVERIFY(!off.s->form->Fm_Options->CheckBox_CheckVersion->isChecked());
        off.s->form->newVersion().check();
        QVERIFY(!off.s->form->newVersion().isChecking());
        QCoreApplication::processEvents();
        QCOMPARE(off.requests(), 0);

        Checked c;
        QVERIFY(c.check());
        QVERIFY(c.entryShown());
        ModalScript script;
        script.then([](QWidget* w) { return w->objectName() == "Fm_Options"; },
                    [](QWidget* w) {
                        auto* box = w->findChild<QCheckBox*>("CheckBox_CheckVersion");
                        QVERIFY(box->isVisible() && box->isChecked());
                        QCOMPARE(box->text(), QStringLiteral("Проверять новую версию"));
                        QTest::mouseClick(box, Qt::LeftButton);
                        QTest::mouseClick(w->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                    });
        c.s->form->findChild<QAction*>("menu_options")->trigger();
        QVERIFY(script.finished());
        QVERIFY(!c.entryShown());
        c.now = Morning.addDays(2);
        QVERIFY(c.check());
        QCOMPARE(c.requests(), 1);
    }

    // The day's check belongs to the site it asked: another address written into "Адрес сайта"
    // asks the new site at once, the old site's finding shows no more, and the next start of the
    // day asks neither again.
    void anotherSiteAsksAgain() {
        Checked c;
        QVERIFY(c.check());
        QVERIFY(c.entryShown());
        LocalHttpServer other;
        other.listen();
        other.respond = [](const HttpRequest&) {
            return HttpResponse{200, "OK", {}, answer(core::programVersion())};
        };
        const QString address = other.address().toString();
        ModalScript script;
        script.then([](QWidget* w) { return w->objectName() == "Fm_Options"; },
                    [&](QWidget* w) {
                        auto* line = w->findChild<QLineEdit*>("Edit_SiteAddress");
                        QVERIFY(line->isVisible());
                        QCOMPARE(line->text(), c.server.address().toString());
                        line->setText(address);
                        QTest::mouseClick(w->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                    });
        c.s->form->findChild<QAction*>("menu_options")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(c.s->form->SiteAddress, QUrl(address));
        QVERIFY(!c.entryShown()); // the first site's finding
        QVERIFY(QTest::qWaitFor([&] { return !c.s->form->newVersion().isChecking(); }));
        QCOMPARE(c.requests(), 1);
        QCOMPARE(int(other.requests.size()), 1);
        QVERIFY(!c.entryShown());
        c.now = Morning.addSecs(3600);
        c.restart();
        QVERIFY(c.check());
        QCOMPARE(int(other.requests.size()), 1);
        QCOMPARE(c.requests(), 1);
        QVERIFY(!c.entryShown());
    }

    // "Проверить сейчас" asks at once, whatever the day and the option, says what it found, and
    // a newer version shows its entry; a site that does not answer is said so too.
    void checkNowSaysWhatItFound() {
        Checked c("CheckVersion=0\r\n");
        c.s->form->newVersion().timeoutMs = 500;
        QStringList said;
        ModalScript script;
        const auto checkNow = [&](QWidget* w) {
            auto* button = w->findChild<QPushButton*>("Button_CheckNow");
            QCOMPARE(button->text(), QString("Проверить сейчас"));
            QTest::mouseClick(button, Qt::LeftButton);
            auto* label = w->findChild<QLabel*>("Label_CheckNow");
            QVERIFY(QTest::qWaitFor([&] { return !c.s->form->newVersion().isChecking(); }));
            said << label->text();
            QTest::mouseClick(w->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        };
        const auto isOptions = [](QWidget* w) { return w->objectName() == "Fm_Options"; };
        script.then(isOptions, checkNow);
        c.s->form->findChild<QAction*>("menu_options")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(c.requests(), 1);
        QCOMPARE(said, QStringList{"Есть новая версия 99.1 от 1 марта 2026: «Что нового...» в "
                                   "меню «Новая версия программы»."});
        QVERIFY(c.entryShown());

        c.response.hang = true;
        c.s->form->Fm_Options->setProperty("answered", false); // the same dialog again
        script.then(isOptions, checkNow);
        c.s->form->findChild<QAction*>("menu_options")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(c.requests(), 2);
        QCOMPARE(said.value(1), "Узнать не удалось: сайт " + c.server.address().toString() +
                                    " не ответил как надо.");
    }
};

RASKRASKA_TEST(TestNewVersion)
#include "test_new_version.moc"

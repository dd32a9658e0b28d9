// A real raskraska-site for a kindergarten: groups behind their own addresses, a teacher for
// each who sees and decides on the own group's works only, a class approved a page at a time,
// every decision in the log, and the parent's receipt: the work's own page, before and after
// approval, and its removal for good. On SQLite and on PostgreSQL.
#include "chromium.h"
#include "online/send_sequence.h"
#include "online/upload_picture.h"
#include "site_fixture.h"
#include "test_registry.h"

#include <QDateTime>
#include <QNetworkAccessManager>

namespace {

const std::string Password = "пароль администратора";
const std::string TeacherPassword = "пароль учителя";

// A site of its own for a test, on the engine of the test's row, with the administrator
// logged in.
struct GroupSite {
    QTemporaryDir dir;
    std::optional<TestDatabase> db;
    std::unique_ptr<SiteProcess> site;
    std::unique_ptr<site::Store> store;
    std::unique_ptr<AdminBrowser> admin;
    QString whyNot;

    // Whether the engine runs here (whyNot says why not).
    bool available(const QString& engine) {
        db = TestDatabase::make(engine, dir, &whyNot);
        return db.has_value();
    }
    bool start() {
        if (!SiteProcess::setPassword(dir, db->argument, QByteArray::fromStdString(Password)))
            return false;
        site = std::make_unique<SiteProcess>(dir, db->argument);
        if (!site->start())
            return false;
        store = std::make_unique<site::Store>(db->address);
        admin = std::make_unique<AdminBrowser>(*site);
        return admin->login(Password) == 303;
    }

    // A group made by the administrator on /admin; its code.
    QString addGroup(AdminBrowser& admin, const std::string& name, int perHour) {
        if (admin.act("group-add", {},
                      {{"name", name}, {"uploads_per_hour", std::to_string(perHour)}}) != 303)
            return {};
        for (const site::Group& group : store->groups())
            if (group.name == QString::fromStdString(name))
                return group.code;
        return {};
    }
    // A teacher made by the administrator for the group of the code.
    bool addTeacher(AdminBrowser& admin, const std::string& login, const QString& code) {
        const std::optional<site::Group> group = store->group(code);
        return group && admin.act("teacher-add", {},
                                  {{"login", login},
                                   {"password", TeacherPassword},
                                   {"group_id", std::to_string(group->id)}}) == 303;
    }
};

// A work sent as the program sends it, to the address under `base`; its id, or 0. The status
// of the answer, and the receipt it names ("w/5?k=...").
qint64 sendWork(GroupSite& s, const QString& base, int n, const QString& child, QRgb colour,
                int* status = nullptr, QString* receipt = nullptr) {
    auto client = s.site->client();
    ProgramClient program{*client, {}, base};
    const QString name = uploadName(n);
    const httplib::Result announced = program.announce(name, child, QStringLiteral("5"));
    const httplib::Result uploaded = announced && announced->status == 200
                                         ? program.upload(name, jpegOf(QSize(160, 120), colour))
                                         : httplib::Result(nullptr, httplib::Error::Canceled);
    const int got = uploaded ? uploaded->status : announced ? announced->status : -1;
    if (status)
        *status = got;
    if (got != 200)
        return 0;
    if (receipt) {
        static const QRegularExpression line(QStringLiteral("Страница работы: (\\S+)"));
        *receipt = line.match(QString::fromStdString(uploaded->body)).captured(1);
    }
    for (const site::Work& work : s.store->waiting(site::Store::AnyGroup, 0, 1000))
        if (work.fileName == name)
            return work.id;
    return 0;
}

int statusOf(const httplib::Result& result) {
    return result ? result->status : -1;
}

std::string body(const httplib::Result& result) {
    return result ? result->body : std::string();
}

// The ids of the ticks on a page of the dashboard, and which of them are ticked.
QList<qint64> ticks(const std::string& page, bool onlyTicked) {
    static const QRegularExpression tick(
        QStringLiteral("name=\"id\" value=\"(\\d+)\" form=\"checked\"( checked)?"));
    QList<qint64> ids;
    for (const QRegularExpressionMatch& m : tick.globalMatch(QString::fromStdString(page)))
        if (!onlyTicked || m.capturedLength(2) > 0)
            ids << m.captured(1).toLongLong();
    return ids;
}

} // namespace

class TestSiteGroups : public QObject {
    Q_OBJECT
private slots:
    // A work sent to group A's address waits for A's teacher, shows in A's gallery only once
    // approved; B's teacher can neither see it nor decide on it.
    void eachGroupHasItsOwnWorksAndTeacher_data() { addEngineRows(); }
    void eachGroupHasItsOwnWorksAndTeacher() {
        QFETCH(QString, engine);
        GroupSite s;
        if (!s.available(engine))
            QSKIP(qPrintable(QStringLiteral("cannot run here: ") + s.whyNot));
        QVERIFY(s.start());
        AdminBrowser& admin = *s.admin;
        const QString a = s.addGroup(admin, "Группа Солнышко", 3);
        const QString b = s.addGroup(admin, "Группа Звездочка", 100);
        QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
        QCOMPARE(a.size(), 8);
        QVERIFY(s.addTeacher(admin, "Мария", a));
        QVERIFY(s.addTeacher(admin, "Ольга", b));
        QCOMPARE(s.addTeacher(admin, "мария", b), false); // a login in any case is one login
        const QString inA = QStringLiteral("/g/") + a, inB = QStringLiteral("/g/") + b;

        // The program's address is the group's: "https://site/g/CODE".
        auto client = s.site->client();
        const httplib::Result bare = client->Get(inA.toStdString());
        QCOMPARE(statusOf(bare), 301);
        QCOMPARE(bare->get_header_value("Location"), a.toStdString() + "/");
        QCOMPARE(statusOf(client->Get(("/g/" + a.toUpper() + "/baby.php").toStdString())), 200);
        QCOMPARE(statusOf(client->Get("/g/zzzzzzzz/baby.php")), 404);
        QCOMPARE(statusOf(client->Get((inA + "/admin").toStdString())), 404);
        for (const char* path : {"/", "/raskraski.php", "/packs.json", "/raski.php", "/site.css"})
            QCOMPARE(statusOf(client->Get((inA + path).toStdString())), 200);

        const qint64 work = sendWork(s, inA, 1, QStringLiteral("Маша Иванова"), qRgb(200, 40, 40));
        QVERIFY(work);
        QCOMPARE(s.store->work(work)->group, s.store->group(a)->id);
        QVERIFY(!QString::fromStdString(body(client->Get((inA + "/baby.php").toStdString())))
                     .contains(QStringLiteral("Маша")));

        // B's teacher: not on the dashboard, 403 for the picture and for every decision.
        AdminBrowser olga(*s.site), maria(*s.site);
        QCOMPARE(olga.login(TeacherPassword, "Ольга"), 303);
        QCOMPARE(maria.login(TeacherPassword, "мария"), 303);
        const std::string olgasPage = body(olga.get("/admin"));
        QVERIFY(!QString::fromStdString(olgasPage).contains(QStringLiteral("Маша")));
        QVERIFY(ticks(olgasPage, false).isEmpty());
        QVERIFY(QString::fromStdString(olgasPage).contains(QStringLiteral("Ждут проверки: 0")));
        QCOMPARE(statusOf(olga.get("/admin/img/" + std::to_string(work) + "-small")), 403);
        QCOMPARE(olga.act("approve", work), 403);
        QCOMPARE(olga.act("reject-checked", QList<qint64>{work}), 403);
        QCOMPARE(olga.act("version", {}, {{"version", ""}}), 403); // the administrator's alone
        QCOMPARE(statusOf(olga.get("/admin?show=log&group=all")), 200);
        QVERIFY(!s.store->work(work)->approved());

        // A's teacher sees and approves it; it shows in A's gallery, nowhere else.
        const std::string mariasPage = body(maria.get("/admin"));
        QVERIFY(QString::fromStdString(mariasPage).contains(QStringLiteral("Маша Иванова")));
        QCOMPARE(ticks(mariasPage, false), QList<qint64>{work});
        QCOMPARE(statusOf(maria.get("/admin/img/" + std::to_string(work) + "-small")), 200);
        QCOMPARE(maria.act("approve", work), 303);
        const QString galleryA =
            QString::fromStdString(body(client->Get((inA + "/baby.php").toStdString())));
        QVERIFY2(galleryA.contains(QStringLiteral("Маша, 5 лет")), qPrintable(galleryA));
        QVERIFY(galleryA.contains(QStringLiteral("Группа Солнышко")));
        for (const QString& other : {inB, QString()})
            QVERIFY(!QString::fromStdString(body(client->Get((other + "/baby.php").toStdString())))
                         .contains(QStringLiteral("Маша")));
        const std::string picture = "/img/" + std::to_string(work) + ".jpg";
        QCOMPARE(statusOf(client->Get((inA.toStdString() + picture))), 200);
        QCOMPARE(statusOf(client->Get((inB.toStdString() + picture))), 404);
        QCOMPARE(statusOf(client->Get(picture)), 404);
        const std::string own = "/baby.php?id=" + std::to_string(work);
        QCOMPARE(statusOf(client->Get(inA.toStdString() + own)), 200);
        QCOMPARE(statusOf(client->Get(own)), 404);

        // Who decided, and on which work, is on /admin.
        const QList<site::LogEntry> log = s.store->log(site::Store::AnyGroup, 0, 10);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].who, QStringLiteral("Мария"));
        QCOMPARE(log[0].action, site::LogAction::Approved);
        QCOMPARE(log[0].work, work);
        QCOMPARE(log[0].what, QStringLiteral("Маша, 5 лет"));
        const QString adminLog =
            QString::fromStdString(body(admin.get("/admin?show=log&group=all")));
        QVERIFY(adminLog.contains(QStringLiteral("Мария")));
        QVERIFY(adminLog.contains(QStringLiteral("№%1: Маша, 5 лет").arg(work)));
        QVERIFY(!QString::fromStdString(body(olga.get("/admin?show=log&group=all")))
                     .contains(QStringLiteral("Маша")));

        // A picture of a few hundred kilobytes is taken at the group's address as at the root.
        {
            QImage noise(800, 600, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    reinterpret_cast<QRgb*>(noise.scanLine(y))[x] =
                        qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256);
            const QByteArray large = encoded(noise, "JPEG", 95);
            QVERIFY(large.size() > 100 * 1024);
            ProgramClient program{*client, {}, inB};
            QCOMPARE(statusOf(program.announce(uploadName(99), "Большой", "6")), 200);
            QCOMPARE(statusOf(program.upload(uploadName(99), large)), 200);
        }
        // A class behind one address: the group's own limit (3 an hour), not the site's.
        int status = 0;
        QVERIFY(sendWork(s, inA, 2, "Петя", qRgb(40, 200, 40), &status));
        QVERIFY(sendWork(s, inA, 3, "Вова", qRgb(40, 200, 40), &status));
        QCOMPARE(sendWork(s, inA, 4, "Лена", qRgb(40, 200, 40), &status), 0);
        QCOMPARE(status, 429);
        QVERIFY(sendWork(s, inB, 5, "Лена", qRgb(40, 200, 40)));
        QVERIFY(sendWork(s, QString(), 6, "Лена", qRgb(40, 200, 40)));

        // A group with works or teachers stays; an empty one goes.
        QCOMPARE(admin.act("group-remove", {}, {{"id", std::to_string(s.store->group(a)->id)}}),
                 409);
        const QString c = s.addGroup(admin, "Пустая", 10);
        QCOMPARE(admin.act("group-remove", {}, {{"id", std::to_string(s.store->group(c)->id)}}),
                 303);
        QVERIFY(!s.store->group(c));
        QVERIFY(s.site->stop());
    }

    // 40 works of a class wait: the count is the true one, the pages hold them all; one page
    // ticked at once and approved at once, each approval in the log.
    void aClassIsApprovedAPageAtATime_data() { addEngineRows(); }
    void aClassIsApprovedAPageAtATime() {
        QFETCH(QString, engine);
        GroupSite s;
        if (!s.available(engine))
            QSKIP(qPrintable(QStringLiteral("cannot run here: ") + s.whyNot));
        QVERIFY(s.start());
        AdminBrowser& admin = *s.admin;
        const QString code = s.addGroup(admin, "Группа Ромашка", 1000);
        QVERIFY(s.addTeacher(admin, "Анна", code));
        const qint64 group = s.store->group(code)->id;
        constexpr int Works = 40;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const site::Picture picture{jpegOf(QSize(64, 48), qRgb(90, 90, 200)),
                                    jpegOf(QSize(64, 48), qRgb(90, 90, 200)), 64, 48};
        for (int i = 0; i < Works; ++i) {
            const QString name = uploadName(100 + i);
            QCOMPARE(s.store->announce("10.1.1.1", group, name, QStringLiteral("Ребенок%1").arg(i),
                                       "6", now, 1000),
                     site::Store::Outcome::Done);
            QCOMPARE(s.store->storeUpload("10.1.1.1", group, name, picture, now),
                     site::Store::Outcome::Done);
        }
        sendWork(s, QString(), 1, "Не из группы", qRgb(1, 2, 3)); // the site's own: not Anna's

        AdminBrowser anna(*s.site);
        QCOMPARE(anna.login(TeacherPassword, "Анна"), 303);
        const std::string first = body(anna.get("/admin"));
        QVERIFY2(QString::fromStdString(first).contains(QStringLiteral("Ждут проверки: 40")),
                 first.c_str());
        const QList<qint64> pageOne = ticks(first, false);
        const QList<qint64> pageTwo = ticks(body(anna.get("/admin?page=2")), false);
        QCOMPARE(pageOne.size() + pageTwo.size(), Works);
        QVERIFY(!pageTwo.isEmpty() && ticks(first, true).isEmpty());
        QVERIFY(QString::fromStdString(first).contains(QStringLiteral("page=2")));
        QVERIFY(ticks(body(anna.get("/admin?page=3")), false).isEmpty());

        // "Отметить все на странице", then the one button.
        const std::string ticked = body(anna.get("/admin?show=waiting&tick=all"));
        QCOMPARE(ticks(ticked, true), pageOne);
        QCOMPARE(
            anna.act("approve-checked", ticks(ticked, true), {{"show", "waiting"}, {"page", "1"}}),
            303);
        // Back where the form was, saying what was done.
        const QString back = QString::fromStdString(body(anna.get("/" + anna.lastLocation)));
        QVERIFY2(back.contains(QStringLiteral("Показано на сайте: %1.").arg(pageOne.size())),
                 anna.lastLocation.c_str());
        const QString after = QString::fromStdString(body(anna.get("/admin")));
        QVERIFY(after.contains(QStringLiteral("Ждут проверки: %1").arg(pageTwo.size())));
        QCOMPARE(ticks(after.toStdString(), false), pageTwo);
        QCOMPARE(s.store->waitingCount(group), int(pageTwo.size()));
        QCOMPARE(s.store->approved(site::WorkKind::ChildWork, group, 0, 100).size(),
                 pageOne.size());
        QCOMPARE(s.store->log(group, 0, 100).size(), pageOne.size());
        for (const site::LogEntry& entry : s.store->log(group, 0, 100))
            QVERIFY(entry.who == QStringLiteral("Анна") &&
                    entry.action == site::LogAction::Approved && pageOne.contains(entry.work));
        // The rest rejected at once: gone with their pictures, logged as rejected.
        QCOMPARE(anna.act("reject-checked", pageTwo), 303);
        QCOMPARE(s.store->waitingCount(group), 0);
        QCOMPARE(s.store->count(QStringLiteral("works")), int(pageOne.size()) + 1);
        QCOMPARE(s.store->log(group, 0, 1)[0].action, site::LogAction::Rejected);
        QVERIFY(s.store->waitingCount(site::Group::SiteItself) == 1); // the other work waits
        QVERIFY(s.site->stop());
    }

    // The parent's receipt: the program's own sending gets the work's page and keeps it beside
    // the picture; the page says it waits, then shows it; "Удалить работу" asks, then removes
    // the work and its pictures from the store for good.
    void theReceiptShowsTheWorkAndRemovesIt_data() { addEngineRows(); }
    void theReceiptShowsTheWorkAndRemovesIt() {
        QFETCH(QString, engine);
        GroupSite s;
        if (!s.available(engine))
            QSKIP(qPrintable(QStringLiteral("cannot run here: ") + s.whyNot));
        QVERIFY(s.start());
        AdminBrowser& admin = *s.admin;
        const QString code = s.addGroup(admin, "Группа Радуга", 30);
        const QString other = s.addGroup(admin, "Группа Облачко", 30);
        const QUrl groupSite(s.site->address() + QStringLiteral("/g/") + code);

        // Stripes that do not compress: the picture fills pages of the database of its own.
        QImage shown(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                reinterpret_cast<QRgb*>(shown.scanLine(y))[x] =
                    qRgb(250, (x * 37 + y * 11) % 256, (x * y) % 256);
        const QString uploadFolder = s.dir.filePath(QStringLiteral("upload"));
        QVERIFY(QDir().mkpath(uploadFolder));
        const std::optional<online::UploadPicture> sent =
            online::saveUploadPicture(shown, uploadFolder);
        QVERIFY(sent);
        QNetworkAccessManager network;
        online::SendSequence sequence(network);
        sequence.start({groupSite, sent->fileName, sent->path, QStringLiteral("Соня Петрова"),
                        QStringLiteral("4")});
        QVERIFY(QTest::qWaitFor([&] { return sequence.isDone(); }, 120000));
        QCOMPARE(sequence.state(), online::SendSequence::State::Sent);
        const QUrl receipt = sequence.receipt();
        QVERIFY2(receipt.toString().startsWith(groupSite.toString() + QStringLiteral("/w/")),
                 qPrintable(receipt.toString()));
        const qint64 id = s.store->waiting(site::Store::AnyGroup, 0, 10).first().id;
        QCOMPARE(receipt.path(), QStringLiteral("/g/%1/w/%2").arg(code).arg(id));
        // Kept beside the picture, as a page that opens in a browser.
        QCOMPARE(sequence.receiptFile(), uploadFolder + "/" +
                                             QFileInfo(sent->fileName).completeBaseName() +
                                             QStringLiteral(".html"));
        QFile kept(sequence.receiptFile());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(kept.readAll()).contains(receipt.toString(QUrl::FullyEncoded)));

        auto client = s.site->client();
        const auto get = [&](const QUrl& url) {
            return client->Get(
                url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)
                    .toStdString());
        };
        const httplib::Result waiting = get(receipt);
        QCOMPARE(statusOf(waiting), 200);
        QVERIFY(QString::fromStdString(waiting->body).contains(QStringLiteral("ждёт проверки")));
        QVERIFY(QString::fromStdString(waiting->body).contains(QStringLiteral("Удалить работу")));
        QCOMPARE(waiting->get_header_value("Cache-Control"), std::string("no-store"));
        QUrl picture = receipt;
        picture.setPath(receipt.path() + QStringLiteral(".jpg"));
        QCOMPARE(QImage::fromData(QByteArray::fromStdString(body(get(picture)))).size(),
                 shown.size());
        // Only the whole secret opens it, only at its group's address; the log keeps no secret.
        QUrl wrong = receipt;
        wrong.setQuery(QStringLiteral("k=%1").arg(QString(32, QLatin1Char('0'))));
        QUrl elsewhere = receipt;
        elsewhere.setPath(receipt.path().replace(code, other));
        QUrl atRoot = receipt;
        atRoot.setPath(QStringLiteral("/w/%1").arg(id));
        for (const QUrl& url : {wrong, elsewhere, atRoot})
            QCOMPARE(statusOf(get(url)), 404);
        QVERIFY(!s.site->log().contains(receipt.query().toUtf8()));

        QCOMPARE(admin.act("approve", id), 303);
        const QString shownPage = QString::fromStdString(body(get(receipt)));
        QVERIFY(!shownPage.contains(QStringLiteral("ждёт проверки")));
        QVERIFY(shownPage.contains(QStringLiteral("Работа на сайте с")));

        // "Удалить работу": the question, then the work is gone from the store.
        QUrl ask = receipt;
        ask.setQuery(receipt.query() + QStringLiteral("&ask=1"));
        QVERIFY(QString::fromStdString(body(get(ask)))
                    .contains(QStringLiteral("Удалить работу навсегда?")));
        const QByteArray full = *s.store->picture(id, false);
        QVERIFY(sendWork(s, QStringLiteral("/g/") + code, 2, "Кеша", qRgb(1, 2, 3))); // stays
        const QByteArray piece = full.mid(full.size() / 2, 64);
        // Where the database keeps its bytes: the file and its journal.
        const auto inFiles = [&] {
            QByteArray all;
            for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
                QFile file(s.db->address.path + suffix);
                if (file.open(QIODevice::ReadOnly))
                    all += file.readAll();
            }
            return all.contains(piece);
        };
        if (engine == QLatin1String("sqlite"))
            QVERIFY(inFiles());
        const httplib::Result removed =
            client->Post(receipt.path().toStdString(),
                         httplib::Params{{"k", receipt.query().mid(2).toStdString()}});
        QCOMPARE(statusOf(removed), 200);
        QVERIFY(QString::fromStdString(removed->body).contains(QStringLiteral("Работа удалена")));
        QVERIFY(!s.store->work(id));
        QVERIFY(!s.store->picture(id, false) && !s.store->picture(id, true));
        QCOMPARE(s.store->count(QStringLiteral("works")), 1);
        QCOMPARE(s.store->count(QStringLiteral("pictures")), 1);
        QCOMPARE(s.store->log(site::Store::AnyGroup, 0, 1)[0].action,
                 site::LogAction::RemovedByParent);
        QCOMPARE(statusOf(get(receipt)), 404);
        QCOMPARE(statusOf(client->Get(
                     QStringLiteral("/g/%1/img/%2.jpg").arg(code).arg(id).toStdString())),
                 404);
        if (engine == QLatin1String("sqlite")) {
            // Not in the database's file nor in its journal: the pages were zeroed.
            QVERIFY(!inFiles());
        }
        QVERIFY(s.site->stop());
    }

    // A group's gallery as a phone and a desktop show it: the pictures load, the name reads.
    void aGroupsGalleryInChromium() {
        Chromium phone, desktop;
        if (phone.program.isEmpty())
            QSKIP("chromium is not installed (scripts/setup.sh installs it)");
        GroupSite s;
        if (!s.available(QStringLiteral("sqlite")))
            QSKIP(qPrintable(s.whyNot));
        QVERIFY(s.start());
        AdminBrowser& admin = *s.admin;
        const QString code = s.addGroup(admin, "Группа Солнышко", 100);
        const QRgb colours[] = {qRgb(220, 30, 160), qRgb(40, 170, 60), qRgb(30, 110, 220)};
        const char* names[] = {"Маша", "Петя", "Ульяна"};
        QList<qint64> works;
        QString receipt;
        for (int i = 0; i < 3; ++i)
            works << sendWork(s, QStringLiteral("/g/") + code, i + 1, QString::fromUtf8(names[i]),
                              colours[i], nullptr, i == 0 ? &receipt : nullptr);
        QVERIFY(!works.contains(0));
        // The parent's page of a work that waits, on a phone: its picture and its state.
        Chromium parent;
        const QString receiptShot = Chromium::shotFolder() + QStringLiteral("/receipt-phone.png");
        parent.start({QStringLiteral("--window-size=390,900"),
                      QStringLiteral("--screenshot=") + receiptShot},
                     s.site->address() + QStringLiteral("/g/%1/").arg(code) + receipt);
        QVERIFY(parent.finish());
        QVERIFY2(pixelsNear(QImage(receiptShot), colours[0]) > 15000, "the picture did not load");
        QVERIFY(s.site->log().contains(
            QStringLiteral("\"GET /g/%1/w/%2.jpg\" 200").arg(code).arg(works[0]).toUtf8()));
        QCOMPARE(admin.act("approve-checked", works), 303);

        const QString shots = Chromium::shotFolder();
        const QString phoneShot = shots + QStringLiteral("/group-phone.png");
        const QString desktopShot = shots + QStringLiteral("/group-desktop.png");
        const QString gallery = s.site->address() + QStringLiteral("/g/%1/baby.php").arg(code);
        phone.start(
            {QStringLiteral("--window-size=390,1200"), QStringLiteral("--screenshot=") + phoneShot},
            gallery);
        desktop.start({QStringLiteral("--window-size=1280,900"),
                       QStringLiteral("--screenshot=") + desktopShot},
                      gallery);
        QVERIFY(phone.finish());
        QVERIFY(desktop.finish());
        qInfo("Screenshots: %s", qPrintable(shots));
        const QImage onPhone(phoneShot), onDesktop(desktopShot);
        QVERIFY(!onPhone.isNull() && !onDesktop.isNull());
        for (const QRgb colour : colours) {
            QVERIFY2(pixelsNear(onDesktop, colour) > 10000, "a small picture did not load");
            // On a phone the tiles are one above the other: the first two fill the screen.
            if (colour != colours[2])
                QVERIFY2(pixelsNear(onPhone, colour) > 20000, "a small picture did not load");
        }
        for (const qint64 id : works)
            QVERIFY(s.site->log().contains(
                QStringLiteral("\"GET /g/%1/img/%2-small.jpg\" 200").arg(code).arg(id).toUtf8()));
        QVERIFY(s.site->stop());
    }
};

RASKRASKA_TEST(TestSiteGroups)
#include "test_site_groups.moc"

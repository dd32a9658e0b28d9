// The site's store, the same tests on SQLite and on a real PostgreSQL 15.
#include "postgres_cluster.h"
#include "site/schema.h"
#include "site/store.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using site::Store;
using site::WorkKind;
using Outcome = Store::Outcome;

Q_DECLARE_METATYPE(Store::Outcome)

namespace {

constexpr qint64 Now = 1'700'000'000;

site::Picture picture(int width = 20, int height = 15) {
    return {QByteArray("full picture"), QByteArray("small"), width, height};
}

} // namespace

class StoreTests : public QObject {
    Q_OBJECT
protected:
    // A fresh, empty database; skips the test when the engine cannot run here.
    virtual site::DatabaseAddress freshDatabase() = 0;

    std::unique_ptr<Store> freshStore() {
        auto store = std::make_unique<Store>(freshDatabase());
        store->migrate();
        return store;
    }

private slots:
    void migratesAFreshDatabaseOnceAndRefusesANewerOne() {
        const site::DatabaseAddress address = freshDatabase();
        Store store(address);
        QCOMPARE(site::Schema::version(store.connection()), 0);
        store.migrate();
        QCOMPARE(site::Schema::version(store.connection()), site::Schema::latestVersion());
        store.migrate(); // at start of every run: nothing to do
        Store second(address);
        second.migrate();
        QCOMPARE(second.count(QStringLiteral("works")), 0);

        // A database a newer site wrote is left as it is.
        store.connection().exec(QStringLiteral("UPDATE schema_version SET version = 99"));
        Store third(address);
        QVERIFY_THROWS_EXCEPTION(core::Error, third.migrate());
        QCOMPARE(site::Schema::version(third.connection()), 99);
    }

    // Who may upload what: the announcement from the same address within 30 minutes, once.
    void admitsAnUploadOnlyAfterItsAnnouncement_data() {
        QTest::addColumn<QString>("announcedFrom");
        QTest::addColumn<qint64>("announcedAgo");
        QTest::addColumn<QString>("uploadFrom");
        QTest::addColumn<int>("uploadsBefore");
        QTest::addColumn<Outcome>("admit");
        QTest::addColumn<Outcome>("stored");
        const QString a = QStringLiteral("10.0.0.1"), b = QStringLiteral("10.0.0.2");
        QTest::newRow("announced here") << a << 0LL << a << 0 << Outcome::Done << Outcome::Done;
        QTest::newRow("29 minutes ago")
            << a << 29 * 60LL << a << 0 << Outcome::Done << Outcome::Done;
        QTest::newRow("31 minutes ago")
            << a << 31 * 60LL << a << 0 << Outcome::NotAnnounced << Outcome::NotAnnounced;
        QTest::newRow("announced elsewhere")
            << a << 0LL << b << 0 << Outcome::NotAnnounced << Outcome::NotAnnounced;
        QTest::newRow("never announced")
            << QString() << 0LL << a << 0 << Outcome::NotAnnounced << Outcome::NotAnnounced;
        QTest::newRow("second upload")
            << a << 0LL << a << 1 << Outcome::AlreadyReceived << Outcome::AlreadyReceived;
    }
    void admitsAnUploadOnlyAfterItsAnnouncement() {
        QFETCH(QString, announcedFrom);
        QFETCH(qint64, announcedAgo);
        QFETCH(QString, uploadFrom);
        QFETCH(int, uploadsBefore);
        QFETCH(Outcome, admit);
        QFETCH(Outcome, stored);
        auto store = freshStore();
        const QString name = QStringLiteral("AbCdE12345.jpg");
        if (!announcedFrom.isEmpty())
            QCOMPARE(store->announce(announcedFrom, 0, name, QStringLiteral("Маша Иванова"),
                                     QStringLiteral("5"), Now - announcedAgo, 100),
                     Outcome::Done);
        for (int i = 0; i < uploadsBefore; ++i)
            QCOMPARE(store->storeUpload(uploadFrom, 0, name, picture(), Now), Outcome::Done);
        const int works = store->count(QStringLiteral("works"));
        QCOMPARE(store->admitUpload(uploadFrom, 0, name, Now, 100), admit);
        QCOMPARE(store->storeUpload(uploadFrom, 0, name, picture(), Now), stored);
        QCOMPARE(store->count(QStringLiteral("works")), works + (stored == Outcome::Done ? 1 : 0));
        QCOMPARE(store->count(QStringLiteral("pictures")), store->count(QStringLiteral("works")));
    }

    // A received name stays received, whichever address announces it again.
    void aReceivedNameCannotBeAnnouncedAgain() {
        auto store = freshStore();
        const QString name = QStringLiteral("Zx9Zx9Zx9A.jpg");
        QCOMPARE(store->announce("10.0.0.1", 0, name, "Аня", "4", Now, 100), Outcome::Done);
        QCOMPARE(store->storeUpload("10.0.0.1", 0, name, picture(), Now), Outcome::Done);
        QCOMPARE(store->announce("10.0.0.1", 0, name, "Аня", "4", Now + 1, 100),
                 Outcome::AlreadyReceived);
        QCOMPARE(store->announce("10.0.0.9", 0, name, "Аня", "4", Now + 1, 100),
                 Outcome::AlreadyReceived);
        QCOMPARE(store->storeUpload("10.0.0.9", 0, name, picture(), Now + 2),
                 Outcome::NotAnnounced);
        QCOMPARE(store->count(QStringLiteral("works")), 1);
    }

    void limitsUploadsAndAnnouncementsPerAddressAndHour() {
        auto store = freshStore();
        const QString here = QStringLiteral("10.0.0.1");
        for (int i = 0; i < 4; ++i)
            QCOMPARE(store->announce(here, 0, QStringLiteral("AAAAAAAAA%1.jpg").arg(i), "Петя", "6",
                                     Now, 4),
                     Outcome::Done);
        QCOMPARE(store->announce(here, 0, "AAAAAAAAA9.jpg", "Петя", "6", Now, 4), Outcome::TooMany);
        QCOMPARE(store->announce("10.0.0.2", 0, "AAAAAAAAA9.jpg", "Петя", "6", Now, 4),
                 Outcome::Done);

        for (int i = 0; i < 2; ++i) {
            const QString name = QStringLiteral("AAAAAAAAA%1.jpg").arg(i);
            QCOMPARE(store->admitUpload(here, 0, name, Now, 3), Outcome::Done);
            QCOMPARE(store->storeUpload(here, 0, name, picture(), Now), Outcome::Done);
        }
        // Admitted, then its picture is refused: it counted all the same.
        QCOMPARE(store->admitUpload(here, 0, "AAAAAAAAA2.jpg", Now, 3), Outcome::Done);
        QCOMPARE(store->admitUpload(here, 0, "AAAAAAAAA3.jpg", Now, 3), Outcome::TooMany);
        // Parents' drawings count against the same limit.
        QCOMPARE(store->admitDrawing(here, Now, 3), Outcome::TooMany);
        QCOMPARE(store->admitDrawing("10.0.0.2", Now, 3), Outcome::Done);
        // An hour later the address may send again (its announcement is gone by then too).
        QCOMPARE(store->admitDrawing(here, Now + Store::HourSeconds + 1, 3), Outcome::Done);
    }

    // Nothing is public before approval; lists are newest approval first; removing takes the
    // pictures too.
    void approvalDecidesWhatIsPublic() {
        auto store = freshStore();
        qint64 ids[3];
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("Qwerty123%1.jpg").arg(i);
            QCOMPARE(store->announce("10.0.0.1", 0, name, QStringLiteral("Ребенок %1").arg(i), "5",
                                     Now, 100),
                     Outcome::Done);
            QCOMPARE(store->storeUpload("10.0.0.1", 0, name, picture(30 + i, 20), Now, QString(),
                                        &ids[i]),
                     Outcome::Done);
        }
        const qint64 drawing = store->storeDrawing(QStringLiteral("Кот"), picture(), Now);
        QCOMPARE(store->waiting(site::Store::AnyGroup, 0, 10).size(), 4);
        QVERIFY(store->approved(WorkKind::ChildWork, 0, 0, 10).isEmpty());
        QVERIFY(!store->isPublic(ids[0], 0));
        QCOMPARE(*store->picture(ids[0], false), QByteArray("full picture"));

        QVERIFY(store->approve(ids[0], Now + 10));
        QVERIFY(store->approve(ids[2], Now + 20));
        QVERIFY(!store->approve(ids[2], Now + 30)); // once
        QVERIFY(store->approve(drawing, Now + 40));
        const QList<site::Work> works = store->approved(WorkKind::ChildWork, 0, 0, 10);
        QCOMPARE(works.size(), 2);
        QCOMPARE(works[0].id, ids[2]);
        QCOMPARE(works[0].child, QStringLiteral("Ребенок 2"));
        QCOMPARE(works[0].width, 32);
        QCOMPARE(works[0].approvedAt, Now + 20);
        QCOMPARE(works[1].id, ids[0]);
        QCOMPARE(store->approved(WorkKind::ChildWork, 0, 1, 10).size(), 1);
        QCOMPARE(store->approvedIds(WorkKind::Drawing, 10), QList<qint64>{drawing});
        QCOMPARE(*store->picture(ids[0], true), QByteArray("small"));
        QCOMPARE(store->waiting(site::Store::AnyGroup, 0, 10).size(), 1);

        QVERIFY(store->remove(ids[0]));
        QVERIFY(!store->remove(ids[0]));
        QVERIFY(!store->picture(ids[0], false));
        QVERIFY(!store->work(ids[0]));
        QCOMPARE(store->count(QStringLiteral("pictures")), 3);
        QCOMPARE(store->integrityCheck(), QStringLiteral("ok"));
    }

    // Many uploads of one announced name at the same moment, each on its own connection: the
    // database lets exactly one through.
    void concurrentUploadsOfOneNameStoreItOnce() {
        const site::DatabaseAddress address = freshDatabase();
        {
            Store store(address);
            store.migrate();
            QCOMPARE(store.announce("10.0.0.1", 0, "Race000001.jpg", "Лиза", "7", Now, 100),
                     Outcome::Done);
        }
        constexpr int Threads = 6;
        std::atomic<int> ready{0}, done{0}, received{0}, failed{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < Threads; ++i)
            threads.emplace_back([&] {
                try {
                    Store store(address);
                    ++ready;
                    while (ready < Threads)
                        std::this_thread::yield();
                    const Outcome outcome =
                        store.storeUpload("10.0.0.1", 0, "Race000001.jpg", picture(), Now);
                    ++(outcome == Outcome::Done              ? done
                       : outcome == Outcome::AlreadyReceived ? received
                                                             : failed);
                } catch (const core::Error&) {
                    ++failed;
                }
            });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(done.load(), 1);
        QCOMPARE(received.load(), Threads - 1);
        QCOMPARE(failed.load(), 0);
        Store store(address);
        QCOMPARE(store.count(QStringLiteral("works")), 1);
    }

    // Pages found by the gallery's rank are the pages the offset query gave: the last of 20,000
    // works, one in the middle, and both again after works are removed here and there and more
    // are approved. Approvals come in batches a second apart, out of the order of the ids.
    void everyGalleryPageIsTheOffsetQuerysPage() {
        auto store = freshStore();
        site::Connection& db = store->connection();
        constexpr int Works = 20000, Batches = 200, PerPage = 24;
        {
            site::Transaction transaction(db);
            for (int i = 0; i < Works; ++i)
                db.run(QStringLiteral("INSERT INTO works (kind, file_name, child, age, title, "
                                      "width, height, sent_at) VALUES (1, ?, 'Аня', '5', '', 20, "
                                      "15, ?)"),
                       {QStringLiteral("W%1.jpg").arg(i, 9, 10, QLatin1Char('0')), Now});
            transaction.commit();
        }
        QList<QList<qint64>> batches(Batches);
        {
            site::Rows rows = db.run(QStringLiteral("SELECT id FROM works ORDER BY id"));
            for (int i = 0; rows.next(); ++i)
                batches[(i * 7919) % Batches].append(rows.integer(0));
        }
        for (int b = 0; b < Batches; ++b)
            QCOMPARE(store->approve(batches[b], Now + b), batches[b].size());
        const auto offsetPage = [&](qint64 skipped) {
            QList<qint64> ids;
            site::Rows rows = db.run(QStringLiteral("SELECT id FROM works WHERE kind = 1 AND "
                                                    "approved_at IS NOT NULL ORDER BY approved_at "
                                                    "DESC, id DESC LIMIT ? OFFSET ?"),
                                     {PerPage + 1, skipped});
            while (rows.next())
                ids.append(rows.integer(0));
            return ids;
        };
        const auto rankPage = [&](qint64 skipped) {
            QList<qint64> ids;
            for (const site::Work& work :
                 store->approved(WorkKind::ChildWork, 0, skipped, PerPage + 1))
                ids.append(work.id);
            return ids;
        };
        const auto samePages = [&](int works) {
            const qint64 last = (works - 1) / PerPage * PerPage;
            for (const qint64 skipped : {qint64(0), qint64(PerPage * 417), last, last + PerPage}) {
                const QList<qint64> expected = offsetPage(skipped);
                if (rankPage(skipped) != expected)
                    return false;
            }
            return !offsetPage(last).isEmpty();
        };
        QVERIFY(samePages(Works));
        // Removed here and there, waiting ones among them; then more approved.
        QList<qint64> removed;
        for (int b = 0; b < Batches; b += 3)
            removed << batches[b].mid(0, 4);
        QCOMPARE(store->remove(removed), removed.size());
        QVERIFY(samePages(Works - int(removed.size())));
        QCOMPARE(store->announce("10.0.0.1", 0, "Late000001.jpg", "Ян", "4", Now, 100),
                 Outcome::Done);
        qint64 late = 0;
        QCOMPARE(
            store->storeUpload("10.0.0.1", 0, "Late000001.jpg", picture(), Now, QString(), &late),
            Outcome::Done);
        QVERIFY(store->approve(late, Now + Batches));
        QCOMPARE(rankPage(0).first(), late);
        QVERIFY(samePages(Works - int(removed.size()) + 1));
    }

    void sessionsExpireAndWrongPasswordsAreCounted() {
        auto store = freshStore();
        store->setAdministratorPassword("hash of a password", Now);
        const qint64 admin = store->account(QStringLiteral("admin"))->id;
        store->addSession("hash-a", admin, Now + 100, Now);
        QCOMPARE(store->session("hash-a", Now + 99)->login, QStringLiteral("admin"));
        QVERIFY(store->session("hash-a", Now + 99)->isAdministrator());
        QVERIFY(!store->session("hash-a", Now + 100));
        QVERIFY(!store->session("hash-b", Now));
        store->addSession("hash-b", admin, Now + 500, Now + 200); // drops the expired one
        QCOMPARE(store->count(QStringLiteral("sessions")), 1);
        store->removeAllSessions();
        QVERIFY(!store->session("hash-b", Now + 201));

        for (int i = 0; i < 3; ++i)
            store->addLoginFailure("10.0.0.1", Now + i);
        store->addLoginFailure("10.0.0.2", Now + 10);
        QCOMPARE(store->loginFailures("10.0.0.1", Now), 3);
        QCOMPARE(store->loginFailures("10.0.0.1", Now + 2), 1);
        QCOMPARE(store->loginFailures(Now), 4);
        store->clearLoginFailures("10.0.0.1");
        QCOMPARE(store->loginFailures(Now), 1);
    }

    void settingsAreReplaced() {
        auto store = freshStore();
        QCOMPARE(store->setting("version"), QString());
        store->setSettings({{"version", "3.9"}, {"download", "https://example.ru/a"}});
        store->setSettings({{"version", "4.0"}});
        QCOMPARE(store->setting("version"), QStringLiteral("4.0"));
        QCOMPARE(store->setting("download"), QStringLiteral("https://example.ru/a"));
    }
};

class TestStoreSqlite : public StoreTests {
    Q_OBJECT
protected:
    site::DatabaseAddress freshDatabase() override {
        return site::DatabaseAddress::parse(
            m_dir.filePath(QStringLiteral("store-%1.sqlite").arg(++m_count)));
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};
RASKRASKA_TEST(TestStoreSqlite)

class TestStorePostgres : public StoreTests {
    Q_OBJECT
protected:
    site::DatabaseAddress freshDatabase() override {
        PostgresCluster* cluster = PostgresCluster::shared();
        if (!cluster)
            throw core::Error(PostgresCluster::whyNot());
        return cluster->createDatabase();
    }

private slots:
    void initTestCase() {
        if (!PostgresCluster::shared())
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot start here: ") +
                             PostgresCluster::whyNot()));
    }
};
RASKRASKA_TEST(TestStorePostgres)

#include "test_store.moc"

// The site's store, the same tests on SQLite and on a real PostgreSQL 15.
#include "postgres_cluster.h"
#include "site/picture_cache.h"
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

// Lets an Outcome travel in a QVariant, which the addColumn and QFETCH calls of the admission
// table need. The macro has to stand at global scope, before the first use of the type there.
Q_DECLARE_METATYPE(Store::Outcome)

namespace {

// The tests hand this time to the store as the current one, so a session or an announcement is
// aged by adding or subtracting seconds and no test has to wait for it.
constexpr qint64 Now = 1'700'000'000;

// The bytes are plain text, not an image; the tests only check that the same bytes come back.
// Width and height travel beside them, so a test can vary them to tell works apart.
site::Picture picture(int width = 20, int height = 15) {
    return {QByteArray("full picture"), QByteArray("small"), width, height};
}

// A child's work sent to a group as the program sends it; its id.
qint64 sent(Store& store, qint64 group, const QString& child, const QString& receipt = {}) {
    // Static, so the count runs on across all tests and both engines and no name comes up twice:
    // the first is G000000001.jpg, the second G000000002.jpg.
    static int n = 0;
    const QString name = QStringLiteral("G%1.jpg").arg(++n, 9, 10, QLatin1Char('0'));
    qint64 id = 0;
    // The upload is tried only when the announcement came back Done. The limit of 1000 keeps the
    // hourly count out of the way, as every call here uses one address. On failure the result is 0
    // and not an id.
    if (store.announce("10.0.0.7", group, name, child, "5", Now, 1000) != Outcome::Done ||
        store.storeUpload("10.0.0.7", group, name, picture(), Now, receipt, &id) != Outcome::Done)
        return 0;
    return id;
}

// Reduces works to their ids in list order, so one comparison checks both which works a page holds
// and how they are sorted.
QList<qint64> idsOf(const QList<site::Work>& works) {
    QList<qint64> ids;
    for (const site::Work& work : works)
        ids << work.id;
    return ids;
}

} // namespace

// The tests themselves, written once against an abstract freshDatabase(). Qt Test also runs the
// private slots a class inherits, so each engine's subclass runs the whole set on databases of its
// own. A test added here therefore has to hold on both engines, and any SQL in it has to be
// understood by both.
class StoreTests : public QObject {
    Q_OBJECT
protected:
    // A fresh, empty database; skips the test when the engine cannot run here.
    virtual site::DatabaseAddress freshDatabase() = 0;

    // Each call opens a new database, so no test sees another's rows. Tests that need several
    // connections to one database call freshDatabase() themselves and keep the address.
    std::unique_ptr<Store> freshStore() {
        auto store = std::make_unique<Store>(freshDatabase());
        store->migrate();
        return store;
    }

private slots:
    void migratesAFreshDatabaseOnceAndRefusesANewerOne() {
        // The address is kept because three stores open the same database in turn: one migrates
        // it, one finds it migrated, one finds it too new.
        const site::DatabaseAddress address = freshDatabase();
        Store store(address);
        // Opening a store creates no tables; a database that was never migrated reports version 0.
        QCOMPARE(site::Schema::version(store.connection()), 0);
        store.migrate();
        QCOMPARE(site::Schema::version(store.connection()), site::Schema::latestVersion());
        store.migrate(); // at start of every run: nothing to do
        Store second(address);
        second.migrate();
        QCOMPARE(second.count(QStringLiteral("works")), 0);

        // A database a newer site wrote is left as it is.
        store.connection().exec(QStringLiteral("UPDATE schema_version SET version = 99"));
        // A new store on the changed database: migrate() has to throw, and the version must still
        // read 99 afterwards, which shows that nothing was rewritten on the way to the error.
        Store third(address);
        QVERIFY_THROWS_EXCEPTION(core::Error, third.migrate());
        QCOMPARE(site::Schema::version(third.connection()), 99);
    }

    // Who may upload what: the announcement from the same address within 30 minutes, once.
    void admitsAnUploadOnlyAfterItsAnnouncement_data() {
        // Rows below must give their values in the order of these columns and with exactly these
        // types, which Qt Test checks at run time; that is why the seconds are written as LL
        // literals.
        QTest::addColumn<QString>("announcedFrom");
        QTest::addColumn<qint64>("announcedAgo");
        QTest::addColumn<QString>("uploadFrom");
        QTest::addColumn<int>("uploadsBefore");
        QTest::addColumn<Outcome>("admit");
        QTest::addColumn<Outcome>("stored");
        const QString a = QStringLiteral("10.0.0.1"), b = QStringLiteral("10.0.0.2");
        QTest::newRow("announced here") << a << 0LL << a << 0 << Outcome::Done << Outcome::Done;
        // 29 * 60 = 1740 seconds, just inside the window of 1800.
        QTest::newRow("29 minutes ago")
            << a << 29 * 60LL << a << 0 << Outcome::Done << Outcome::Done;
        // 31 * 60 = 1860 seconds, just outside it. The admission and the storing must both refuse.
        QTest::newRow("31 minutes ago")
            << a << 31 * 60LL << a << 0 << Outcome::NotAnnounced << Outcome::NotAnnounced;
        QTest::newRow("announced elsewhere")
            << a << 0LL << b << 0 << Outcome::NotAnnounced << Outcome::NotAnnounced;
        // An empty address makes the test leave out the announcement altogether.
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
        // Moving the announcement back in time stands in for waiting: the upload below happens at
        // Now.
        if (!announcedFrom.isEmpty())
            QCOMPARE(store->announce(announcedFrom, 0, name, QStringLiteral("Маша Иванова"),
                                     QStringLiteral("5"), Now - announcedAgo, 100),
                     Outcome::Done);
        for (int i = 0; i < uploadsBefore; ++i)
            QCOMPARE(store->storeUpload(uploadFrom, 0, name, picture(), Now), Outcome::Done);
        // Counted after the earlier uploads, so the check below measures the last one alone. In
        // the row "second upload" the count is 1 here and must still be 1 afterwards.
        const int works = store->count(QStringLiteral("works"));
        QCOMPARE(store->admitUpload(uploadFrom, 0, name, Now, 100), admit);
        // Called whatever admitUpload answered, because storing must check the announcement for
        // itself and not lean on the admission having been asked first.
        QCOMPARE(store->storeUpload(uploadFrom, 0, name, picture(), Now), stored);
        QCOMPARE(store->count(QStringLiteral("works")), works + (stored == Outcome::Done ? 1 : 0));
        // One pictures row belongs to each work, so a refused upload may leave neither a work
        // without its pictures nor pictures without a work.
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
        // The refusal hangs on the name, not on the address: another sender gets the same answer
        // as the first one.
        QCOMPARE(store->announce("10.0.0.9", 0, name, "Аня", "4", Now + 1, 100),
                 Outcome::AlreadyReceived);
        // The refused announcement gave the second address no right to upload, so it is told
        // NotAnnounced, where the first address would hear that the name was received.
        QCOMPARE(store->storeUpload("10.0.0.9", 0, name, picture(), Now + 2),
                 Outcome::NotAnnounced);
        QCOMPARE(store->count(QStringLiteral("works")), 1);
    }

    // The limit is an argument of each call, so small numbers do: 4 for announcements and 3 for
    // uploads. The two are counted apart, since four announcements from this address do not stop
    // its first three admissions.
    void limitsUploadsAndAnnouncementsPerAddressAndHour() {
        auto store = freshStore();
        const QString here = QStringLiteral("10.0.0.1");
        for (int i = 0; i < 4; ++i)
            QCOMPARE(store->announce(here, 0, QStringLiteral("AAAAAAAAA%1.jpg").arg(i), "Петя", "6",
                                     Now, 4),
                     Outcome::Done);
        // The fifth announcement within the hour is one too many for a limit of 4.
        QCOMPARE(store->announce(here, 0, "AAAAAAAAA9.jpg", "Петя", "6", Now, 4), Outcome::TooMany);
        // The same name passes from another address: the count is kept per address, and the
        // refused attempt did not reserve the name.
        QCOMPARE(store->announce("10.0.0.2", 0, "AAAAAAAAA9.jpg", "Петя", "6", Now, 4),
                 Outcome::Done);

        // Admitting is what counts, not storing. If storeUpload counted as well, these two rounds
        // would make 4, and the third admission below would already be over the limit of 3.
        for (int i = 0; i < 2; ++i) {
            const QString name = QStringLiteral("AAAAAAAAA%1.jpg").arg(i);
            QCOMPARE(store->admitUpload(here, 0, name, Now, 3), Outcome::Done);
            QCOMPARE(store->storeUpload(here, 0, name, picture(), Now), Outcome::Done);
        }
        // Admitted, then its picture is refused: it counted all the same.
        QCOMPARE(store->admitUpload(here, 0, "AAAAAAAAA2.jpg", Now, 3), Outcome::Done);
        // Three admissions are used up, so the fourth is refused although its name was properly
        // announced.
        QCOMPARE(store->admitUpload(here, 0, "AAAAAAAAA3.jpg", Now, 3), Outcome::TooMany);
        // Parents' drawings count against the same limit.
        QCOMPARE(store->admitDrawing(here, Now, 3), Outcome::TooMany);
        // The other address has a count of its own, untouched by the three admissions made from
        // the first.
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
            // The widths are 30, 31 and 32, so the width of a listed work shows which of the three
            // it is.
            QCOMPARE(store->storeUpload("10.0.0.1", 0, name, picture(30 + i, 20), Now, QString(),
                                        &ids[i]),
                     Outcome::Done);
        }
        // A drawing needs no announcement, and its id is returned directly. It joins the same
        // waiting list, which makes 3 + 1 = 4.
        const qint64 drawing = store->storeDrawing(QStringLiteral("Кот"), picture(), Now);
        QCOMPARE(store->waiting(site::Store::AnyGroup, 0, 10).size(), 4);
        QVERIFY(store->approved(WorkKind::ChildWork, 0, 0, 10).isEmpty());
        // publicPicture looks at the approval, while picture does not, so a waiting work can be
        // viewed before it is decided on.
        QVERIFY(!store->publicPicture(ids[0], false, 0));
        QCOMPARE(*store->picture(ids[0], false), QByteArray("full picture"));

        QVERIFY(store->approve(ids[0], Now + 10));
        QVERIFY(store->approve(ids[2], Now + 20));
        // The second approval changes nothing: the time checked below is still Now + 20, not Now +
        // 30. Otherwise a repeated click could move a work to the top of the gallery.
        QVERIFY(!store->approve(ids[2], Now + 30)); // once
        QVERIFY(store->approve(drawing, Now + 40));
        const QList<site::Work> works = store->approved(WorkKind::ChildWork, 0, 0, 10);
        QCOMPARE(works.size(), 2);
        QCOMPARE(works[0].id, ids[2]);
        QCOMPARE(works[0].child, QStringLiteral("Ребенок 2"));
        QCOMPARE(works[0].width, 32);
        QCOMPARE(works[0].approvedAt, Now + 20);
        QCOMPARE(works[1].id, ids[0]);
        // Skipping one of the two approved works leaves one.
        QCOMPARE(store->approved(WorkKind::ChildWork, 0, 1, 10).size(), 1);
        QCOMPARE(store->approvedIds(WorkKind::Drawing, 10), QList<qint64>{drawing});
        QCOMPARE(*store->picture(ids[0], true), QByteArray("small"));
        // Of the four that waited, three are approved; only the middle child's work is left.
        QCOMPARE(store->waiting(site::Store::AnyGroup, 0, 10).size(), 1);

        QVERIFY(store->remove(ids[0]));
        // The second removal reports false, as there is nothing left to remove.
        QVERIFY(!store->remove(ids[0]));
        QVERIFY(!store->picture(ids[0], false));
        QVERIFY(!store->work(ids[0]));
        // Four works were stored and one removed, so three pictures rows remain.
        QCOMPARE(store->count(QStringLiteral("pictures")), 3);
        QCOMPARE(store->integrityCheck(), QStringLiteral("ok"));
    }

    // Many uploads of one announced name at the same moment, each on its own connection: the
    // database lets exactly one through.
    void concurrentUploadsOfOneNameStoreItOnce() {
        const site::DatabaseAddress address = freshDatabase();
        {
            // The set-up has a scope of its own, so its connection is closed before the threads
            // open theirs.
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
                // An exception that leaves a thread's function ends the whole program, so it is
                // caught here and counted. The checks wait until after the joins, in the test's
                // own thread.
                try {
                    Store store(address);
                    ++ready;
                    // Holds each thread until all six are connected. Without it the first could
                    // finish its upload while the others were still opening the database, and
                    // there would be no race to test.
                    while (ready < Threads)
                        std::this_thread::yield();
                    const Outcome outcome =
                        store.storeUpload("10.0.0.1", 0, "Race000001.jpg", picture(), Now);
                    // The conditional picks one of three counters, and the increment applies to
                    // that one. Any outcome other than the two expected ones lands in failed.
                    ++(outcome == Outcome::Done              ? done
                       : outcome == Outcome::AlreadyReceived ? received
                                                             : failed);
                } catch (const core::Error&) {
                    ++failed;
                }
            });
        // A std::thread destroyed before it is joined ends the program, and the counters are final
        // only once all threads are done.
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(done.load(), 1);
        // The five others must hear AlreadyReceived. A lock or constraint error from the database
        // would show up in failed instead.
        QCOMPARE(received.load(), Threads - 1);
        QCOMPARE(failed.load(), 0);
        Store store(address);
        QCOMPARE(store.count(QStringLiteral("works")), 1);
    }

    // Pages found by the gallery's rank are the pages the offset query gave: the last of 20,000
    // works, one in the middle, and both again after works are removed here and there and more
    // are approved. Approvals come in batches a second apart, out of the order of the ids.
    void everyGalleryPageIsTheOffsetQuerysPage() {
        // Compares two ways of cutting the same list into pages: the plain query with OFFSET
        // serves as the reference, and the store's own approved() has to agree with it, at first
        // and after each change to the gallery.
        auto store = freshStore();
        site::Connection& db = store->connection();
        constexpr int Works = 20000, Batches = 200, PerPage = 24;
        {
            // The rows go straight into the table, without announcements or pictures, and a single
            // commit covers all 20,000; a commit for each row would make the test far slower.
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
            // Deals the ids out to the batches. 7919 leaves 119 when divided by 200 and shares no
            // factor with 200, so each batch gets exactly 100 works, while neighbours by id land
            // far apart: the first three go to batches 0, 119 and 38.
            site::Rows rows = db.run(QStringLiteral("SELECT id FROM works ORDER BY id"));
            for (int i = 0; rows.next(); ++i)
                batches[(i * 7919) % Batches].append(rows.integer(0));
        }
        // The 100 works of a batch share one approval time, so their order within the gallery is
        // settled by the id alone. The list form of approve returns how many it approved.
        for (int b = 0; b < Batches; ++b)
            QCOMPARE(store->approve(batches[b], Now + b), batches[b].size());
        // The reference: newest approval first, and the higher id first among equal times. It asks
        // for 25 rows, so the first work of the following page is compared too.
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
        // True when both ways agree on the first page, a middle one, the last one and the one past
        // the end. For 20,000 works, last is 19999 / 24 * 24 = 19992, which leaves 8 works on that
        // page; skipping 20016 must give an empty page both ways.
        const auto samePages = [&](int works) {
            const qint64 last = (works - 1) / PerPage * PerPage;
            for (const qint64 skipped : {qint64(0), qint64(PerPage * 417), last, last + PerPage}) {
                const QList<qint64> expected = offsetPage(skipped);
                if (rankPage(skipped) != expected)
                    return false;
            }
            // Two empty lists are equal too, so this makes sure the last page really held works.
            return !offsetPage(last).isEmpty();
        };
        QVERIFY(samePages(Works));
        // Removed here and there, waiting ones among them; then more approved.
        QList<qint64> removed;
        // Every third batch loses its four lowest ids: 67 batches make 268 works, and 19,732
        // remain. The gaps lie all over the gallery, so ranks must close up after each of them.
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
        // The last batch was approved at Now + 199, so this work is the newest by one second and
        // must come first, moving every other work down by one place.
        QVERIFY(store->approve(late, Now + Batches));
        QCOMPARE(rankPage(0).first(), late);
        QVERIFY(samePages(Works - int(removed.size()) + 1));
    }

    // Every group's gallery is its own: its ranks, its pages, its removals; an upload announced
    // to one group is stored in no other.
    void eachGroupHasItsOwnGallery() {
        auto store = freshStore();
        const site::Group a = store->addGroup(QStringLiteral("Группа Солнышко"), 10, Now);
        const site::Group b = store->addGroup(QStringLiteral("Группа Звездочка"), 10, Now);
        QVERIFY(a.id > 0 && b.id > 0 && a.code != b.code);
        // A group is found by its code in upper case too.
        QCOMPARE(store->group(a.code.toUpper())->name, QStringLiteral("Группа Солнышко"));
        // The galleries are interleaved on purpose, so the ids of one are not consecutive.
        // Declarators are evaluated from left to right, which fixes the order of sending.
        const qint64 a1 = sent(*store, a.id, "Аня"), s1 = sent(*store, 0, "Сеня"),
                     a2 = sent(*store, a.id, "Ася"), b1 = sent(*store, b.id, "Боря"),
                     s2 = sent(*store, 0, "Соня"), a3 = sent(*store, a.id, "Алла");
        QCOMPARE(store->waitingCount(a.id), 3);
        QCOMPARE(store->waitingCount(Store::AnyGroup), 6);
        // The waiting list runs oldest first, unlike the gallery: skipping the first of the
        // group's three leaves the second and third in the order sent.
        QCOMPARE(idsOf(store->waiting(a.id, 1, 10)), (QList<qint64>{a2, a3}));
        const site::Actor teacher{7, QStringLiteral("Мария")};
        // Each work is approved at Now plus its id, so the order of approval follows the ids, and
        // the newest work of a gallery is the one sent last.
        for (const qint64 id : {a1, s1, a2, b1, s2, a3})
            QVERIFY(store->approve(id, Now + id, teacher));
        QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, a.id, 0, 10)),
                 (QList<qint64>{a3, a2, a1}));
        QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, a.id, 1, 10)), (QList<qint64>{a2, a1}));
        QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, a.id, 2, 10)), QList<qint64>{a1});
        QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, 0, 0, 10)), (QList<qint64>{s2, s1}));
        QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, b.id, 0, 10)), QList<qint64>{b1});
        // An approved picture is public only through its own gallery; asking with another group's
        // id finds nothing, even though the work's id is right.
        QVERIFY(store->publicPicture(a1, false, a.id) && !store->publicPicture(a1, false, 0) &&
                !store->publicPicture(a1, false, b.id));
        // The gallery was a3, a2, a1. With the middle one gone, a1 moves up to second place, so
        // skipping one must find it, while the other gallery keeps its places.
        QVERIFY(store->remove(a2, Now + 100, teacher));
        QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, a.id, 1, 10)), QList<qint64>{a1});
        QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, 0, 1, 10)), QList<qint64>{s1});
        // A removal near the top of one gallery closes up that gallery only.
        const qint64 a4 = sent(*store, a.id, "Аля"), s3 = sent(*store, 0, "Сава");
        // Now + 50 is later than the earlier approvals, whose ids are small in a fresh database,
        // so each new work heads its gallery. One call covers works of two galleries and has to
        // rank them separately.
        QVERIFY(store->approve({a4, s3}, Now + 50, teacher));
        QVERIFY(store->remove(a3, Now + 101, teacher));
        // Two works remain, a4 and a1, so skipping two must give an empty page. The three works of
        // the other gallery are checked below in the same way.
        for (const qint64 skipped : {0, 1, 2})
            QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, a.id, skipped, 10)),
                     (QList<qint64>{a4, a1}.mid(skipped)));
        for (const qint64 skipped : {0, 1, 2, 3})
            QCOMPARE(idsOf(store->approved(WorkKind::ChildWork, 0, skipped, 10)),
                     (QList<qint64>{s3, s2, s1}.mid(skipped)));

        const QString name = QStringLiteral("Elsewhere1.jpg");
        QCOMPARE(store->announce("10.0.0.8", a.id, name, "Ира", "5", Now, 100), Outcome::Done);
        // The refusals for the wrong group do not use the announcement up: the right group still
        // admits the upload afterwards.
        QCOMPARE(store->admitUpload("10.0.0.8", b.id, name, Now, 100), Outcome::NotAnnounced);
        QCOMPARE(store->storeUpload("10.0.0.8", b.id, name, picture(), Now), Outcome::NotAnnounced);
        QCOMPARE(store->admitUpload("10.0.0.8", a.id, name, Now, 100), Outcome::Done);

        // A group goes only when nothing is in it.
        QVERIFY(!store->removeGroup(a.id));
        const site::Group empty = store->addGroup(QStringLiteral("Пустая"), 5, Now);
        QVERIFY(store->removeGroup(empty.id));
        QVERIFY(!store->group(empty.id));
        QCOMPARE(store->integrityCheck(), QStringLiteral("ok"));
    }

    // Who decided what on which work, kept after the work is gone; a parent removes a work
    // with its receipt only.
    void everyDecisionIsLogged() {
        auto store = freshStore();
        const site::Group a = store->addGroup(QStringLiteral("А"), 10, Now);
        const qint64 one = sent(*store, a.id, QStringLiteral("Маша Иванова"), "receipt-one");
        const qint64 two = sent(*store, a.id, "Петя", "receipt-two");
        const qint64 other = sent(*store, 0, "Вова");
        const site::Actor anna{3, QStringLiteral("Анна")};
        // One call decides on works of two galleries, and each work gets a log entry of its own
        // under its own group.
        QCOMPARE(store->approve({one, two, other}, Now + 1, anna), 3);
        QCOMPARE(store->approve({one}, Now + 2, anna), 0); // once: nothing more to log
        QVERIFY(!store->receiptWork(one, "receipt-two"));
        // A work sent without a receipt cannot be opened by giving none; a missing receipt matches
        // nothing.
        QVERIFY(!store->receiptWork(other, QString()));
        QCOMPARE(store->receiptWork(one, "receipt-one")->id, one);
        QVERIFY(!store->removeByParent(one, "receipt-two", Now + 3));
        QVERIFY(store->removeByParent(one, "receipt-one", Now + 3));
        QVERIFY(!store->work(one) && !store->picture(one, false));
        QVERIFY(store->remove(two, Now + 4, anna));
        // Newest first: the removal, the parent's removal, then the two approvals, which makes 4.
        // The entries outlive both works, which are gone by now.
        const QList<site::LogEntry> log = store->log(a.id, 0, 10);
        QCOMPARE(log.size(), 4);
        QCOMPARE(log[0].action, site::LogAction::Removed);
        QCOMPARE(log[0].who, QStringLiteral("Анна"));
        QCOMPARE(log[0].at, Now + 4);
        QCOMPARE(log[1].action, site::LogAction::RemovedByParent);
        QCOMPARE(log[1].work, one);
        QCOMPARE(log[1].what, QStringLiteral("Маша, 5 лет")); // the first name only
        QCOMPARE(log[2].action, site::LogAction::Approved);
        // The group's four entries and the one approval outside any group make 5, so skipping four
        // leaves one.
        QCOMPARE(store->log(Store::AnyGroup, 0, 10).size(), 5);
        QCOMPARE(store->log(Store::AnyGroup, 4, 10).size(), 1);
        QCOMPARE(store->log(0, 0, 10).size(), 1);
        const qint64 waiting = sent(*store, 0, "Лена");
        // Removing a work that was still waiting is logged as Rejected; the removal of an approved
        // one above was logged as Removed.
        QVERIFY(store->remove(waiting, Now + 5, anna));
        QCOMPARE(store->log(0, 0, 1)[0].action, site::LogAction::Rejected);
    }

    // Logins in any case are one; a new password or a removed account closes its sessions.
    void accountsAndTheirSessions() {
        auto store = freshStore();
        const site::Group a = store->addGroup(QStringLiteral("А"), 10, Now);
        // The login is stored without the surrounding spaces but with its capital letter, and
        // compared without regard to case. The letters are Cyrillic on purpose: SQLite's own
        // lower() changes only ASCII letters unless extended.
        QVERIFY(
            store->addAccount(QStringLiteral(" Мария "), "hash-1", site::Role::Teacher, a.id, Now));
        QVERIFY(
            !store->addAccount(QStringLiteral("МАРИЯ"), "hash-2", site::Role::Teacher, a.id, Now));
        // The refused second account left the first one as it was, password hash included.
        const site::Account maria = *store->account(QStringLiteral("мария"));
        QCOMPARE(maria.login, QStringLiteral("Мария"));
        QCOMPARE(maria.passwordHash, QStringLiteral("hash-1"));
        store->addSession("token-1", maria.id, Now + 100, Now);
        const std::optional<site::Account> in = store->session("token-1", Now);
        // A teacher may moderate the works of the own group only, not those sent outside any
        // group.
        QVERIFY(in && !in->isAdministrator() && in->mayModerate(a.id) && !in->mayModerate(0));
        store->setPassword(maria.id, "hash-3");
        QVERIFY(!store->session("token-1", Now));
        QCOMPARE(store->account(maria.id)->passwordHash, QStringLiteral("hash-3"));
        // The new password closed the first session, so a second one is needed to show that
        // removing the account closes sessions too.
        store->addSession("token-2", maria.id, Now + 100, Now);
        QVERIFY(!store->removeGroup(a.id)); // a teacher is in it
        QVERIFY(store->removeAccount(maria.id));
        QVERIFY(!store->session("token-2", Now) && !store->account(maria.id));
        // The first call creates the administrator and the second only replaces the password, so
        // one account is counted; the teacher's is already removed.
        store->setAdministratorPassword("hash-a", Now);
        store->setAdministratorPassword("hash-b", Now);
        QCOMPARE(store->accountCount(), 1);
        const site::Account admin = *store->account(QStringLiteral("admin"));
        QVERIFY(admin.isAdministrator() && admin.mayModerate(a.id) && admin.mayModerate(0));
        QCOMPARE(admin.passwordHash, QStringLiteral("hash-b"));
    }

    // A site's database from before groups and accounts: its one password opens /admin as the
    // administrator, an open session stays open, the gallery stays as it was.
    void theOnePasswordBecomesTheAdministrator() {
        const site::DatabaseAddress address = freshDatabase();
        {
            // Stops the migration at version 2 and fills the tables as they were then. The block
            // closes this connection before the store opens the same database.
            site::Connection db(address);
            site::Schema::migrate(db, 2);
            site::Transaction transaction(db);
            db.run(QStringLiteral("INSERT INTO settings (key, value) VALUES ('admin_password', "
                                  "'$argon2id$the-old-hash')"));
            db.run(QStringLiteral("INSERT INTO sessions (token_hash, expires_at) VALUES (?, ?)"),
                   {QStringLiteral("old-session"), Now + 100});
            db.run(QStringLiteral("INSERT INTO works (kind, file_name, child, age, title, width, "
                                  "height, sent_at, approved_at, gallery_rank) VALUES (1, "
                                  "'Old0000001.jpg', 'Аня', '5', '', 20, 15, ?, ?, 1)"),
                   {Now, Now});
            transaction.commit();
        }
        Store store(address);
        // Carries on from version 2 to the latest, this time with rows in the tables, which the
        // migration of an empty database does not exercise.
        store.migrate();
        const std::optional<site::Account> admin = store.session("old-session", Now);
        QVERIFY(admin && admin->isAdministrator());
        QCOMPARE(admin->login, QStringLiteral("admin"));
        QCOMPARE(admin->passwordHash, QStringLiteral("$argon2id$the-old-hash"));
        // The password now lives in the account alone; the old setting reads as empty.
        QCOMPARE(store.setting("admin_password"), QString());
        QCOMPARE(store.approved(WorkKind::ChildWork, 0, 0, 10).size(), 1);
    }

    // Pictures held in memory are those of approved works, of their own gallery only, bounded
    // in bytes, and they go once a removal is in the log, wherever it was made.
    void heldPicturesGoWithTheirWork() {
        const site::DatabaseAddress address = freshDatabase();
        Store store(address);
        store.migrate();
        Store elsewhere(address); // another copy of the site
        const qint64 one = sent(store, 0, "Аня"), two = sent(store, 0, "Боря");
        QCOMPARE(store.approve({one, two}, Now), 2);
        // The bound is 100 bytes in all, so the short texts kept below fit together, while a
        // picture of 101 bytes can never be held.
        site::PictureCache held(100);
        QVERIFY(!held.find(one, false, 0, store));
        // The generation is taken before a picture is read and handed back with keep(), so the
        // cache can tell whether a removal was noticed in between.
        const qint64 since = held.generation();
        QVERIFY(since >= 0);
        held.keep(one, false, 0, "first", since);
        held.keep(two, true, 0, "second", since);
        QCOMPARE(*held.find(one, false, 0, store), QByteArray("first"));
        QVERIFY(!held.find(one, true, 0, store));              // the small one is another picture
        QVERIFY(!held.find(one, false, 7, store));             // nor is it in another gallery
        held.keep(two, false, 0, QByteArray(101, 'x'), since); // over the bound
        QVERIFY(!held.find(two, false, 0, store));
        // Removed through the other store, so nothing tells this cache directly; it has to learn
        // of it from the log in the shared database.
        QVERIFY(elsewhere.remove(two, Now, {}));
        // Asks again and again, for up to 60 seconds, as the removal need not be noticed at once.
        // The picture asked for is that of the work still there: a noticed removal drops the
        // others held as well.
        QVERIFY(QTest::qWaitFor([&] { return !held.find(one, false, 0, store); }, 60000));
        held.keep(one, false, 0, "stale", since); // found before the removal: not held
        QVERIFY(!held.find(one, false, 0, store));
        // The same picture is accepted once it comes with the current generation.
        held.keep(one, false, 0, "first", held.generation());
        QVERIFY(held.find(one, false, 0, store));
        held.clear();
        QVERIFY(!held.find(one, false, 0, store));
    }

    void sessionsExpireAndWrongPasswordsAreCounted() {
        auto store = freshStore();
        store->setAdministratorPassword("hash of a password", Now);
        const qint64 admin = store->account(QStringLiteral("admin"))->id;
        store->addSession("hash-a", admin, Now + 100, Now);
        QCOMPARE(store->session("hash-a", Now + 99)->login, QStringLiteral("admin"));
        QVERIFY(store->session("hash-a", Now + 99)->isAdministrator());
        // The end time itself is already too late: the session is good at Now + 99 and gone at Now
        // + 100.
        QVERIFY(!store->session("hash-a", Now + 100));
        QVERIFY(!store->session("hash-b", Now));
        store->addSession("hash-b", admin, Now + 500, Now + 200); // drops the expired one
        QCOMPARE(store->count(QStringLiteral("sessions")), 1);
        store->removeAllSessions();
        QVERIFY(!store->session("hash-b", Now + 201));

        for (int i = 0; i < 3; ++i)
            store->addLoginFailure("10.0.0.1", Now + i);
        store->addLoginFailure("10.0.0.2", Now + 10);
        // The given moment is included: the failures at Now, Now + 1 and Now + 2 make 3 when
        // counted from Now, and 1 when counted from Now + 2.
        QCOMPARE(store->loginFailures("10.0.0.1", Now), 3);
        QCOMPARE(store->loginFailures("10.0.0.1", Now + 2), 1);
        // Without an address the failures of all addresses are counted, 3 + 1 = 4; clearing one
        // address below leaves the other's.
        QCOMPARE(store->loginFailures(Now), 4);
        store->clearLoginFailures("10.0.0.1");
        QCOMPARE(store->loginFailures(Now), 1);
    }

    void settingsAreReplaced() {
        auto store = freshStore();
        QCOMPARE(store->setting("version"), QString());
        // Writing settings replaces only the keys given. The second call does not mention the
        // download, so that must keep its value.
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
    // Deletes the folder and the databases in it when the test object goes, so the files last
    // through all the tests.
    QTemporaryDir m_dir;
    int m_count = 0;
};
RASKRASKA_TEST(TestStoreSqlite)

class TestStorePostgres : public StoreTests {
    Q_OBJECT
protected:
    // One server is shared by all the tests, and each call creates a new database in it, which is
    // much cheaper than starting a server for every test.
    site::DatabaseAddress freshDatabase() override {
        PostgresCluster* cluster = PostgresCluster::shared();
        if (!cluster)
            throw core::Error(PostgresCluster::whyNot());
        return cluster->createDatabase();
    }

private slots:
    // Qt Test runs this before the other tests, and a skip here skips them all, so a machine
    // without PostgreSQL reports one reason and not an error from each test.
    void initTestCase() {
        if (!PostgresCluster::shared())
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot start here: ") +
                             PostgresCluster::whyNot()));
    }
};
RASKRASKA_TEST(TestStorePostgres)

#include "test_store.moc"

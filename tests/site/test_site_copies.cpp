// raskraska-site run as its package runs it: the template unit's command line with the example
// options, and two copies on one PostgreSQL that are one site to everyone who uses either.
#include "site_fixture.h"
#include "test_registry.h"

namespace {

const std::string Password = "пароль двух копий";

QString packagingFile(const QString& name) {
    QFile file(QStringLiteral(RASKRASKA_SOURCE_DIR "/packaging/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of "KEY=..." in a unit or an environment file.
QString setting(const QString& text, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(text).captured(1).trimmed();
}

int statusOf(const httplib::Result& result) {
    return result ? result->status : -1;
}

} // namespace

class TestSiteCopies : public QObject {
    Q_OBJECT
private slots:
    // The unit's ExecStart as systemd runs it for the instance "school": the options of the
    // example file put in word by word, the machine's paths and port made the test's own.
    void theUnitsCommandLineStartsTheSite() {
        const QString unit = packagingFile(QStringLiteral("raskraska-site@.service"));
        const QString options = setting(packagingFile(QStringLiteral("raskraska-site.conf")),
                                        QStringLiteral("RASKRASKA_SITE_OPTIONS"));
        QVERIFY(!unit.isEmpty() && !options.isEmpty());
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("pak"))));
        const QString database = dir.filePath(QStringLiteral("school.sqlite"));
        QString command =
            setting(unit, QStringLiteral("ExecStart"))
                .replace(QStringLiteral("%i"), QStringLiteral("school"))
                .replace(QStringLiteral("$RASKRASKA_SITE_OPTIONS"), options)
                .replace(QStringLiteral("/var/lib/raskraska-site-school"), dir.path())
                .replace(QStringLiteral("/srv/raskraska/pak"), dir.filePath(QStringLiteral("pak")))
                .replace(QStringLiteral("--port 8081"), QStringLiteral("--port 0"));
        command.replace(QRegularExpression(QStringLiteral("postgresql://\\S+")), database);
        QStringList arguments = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(arguments.takeFirst(), QStringLiteral("/usr/bin/raskraska-site"));
        QVERIFY2(arguments.contains(QStringLiteral("--trusted-proxy")), qPrintable(command));
        QVERIFY(SiteProcess::setPassword(dir, database, QByteArray::fromStdString(Password)));
        const std::unique_ptr<SiteProcess> site = SiteProcess::exactly(dir, arguments);
        QVERIFY2(site->start(), site->errors().constData());
        QCOMPARE(statusOf(site->client()->Get("/baby.php")), 200);
        QVERIFY(QFileInfo::exists(database));
        QVERIFY(site->stop());
    }

    // Two copies, one database: a session, a group, a work, a decision and a removal made
    // through one copy hold at once through the other.
    void twoCopiesOnOnePostgresAreOneSite() {
        QTemporaryDir dir;
        QString whyNot;
        const std::optional<TestDatabase> db =
            TestDatabase::make(QStringLiteral("postgresql"), dir, &whyNot);
        if (!db)
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot start here: ") + whyNot));
        QVERIFY(SiteProcess::setPassword(dir, db->argument, QByteArray::fromStdString(Password)));
        SiteProcess one(dir, db->argument), two(dir, db->argument);
        QVERIFY(one.start());
        QVERIFY(two.start());
        site::Store store(db->address);

        AdminBrowser onOne(one), onTwo(two);
        QCOMPARE(onOne.login(Password), 303);
        onTwo.cookies() = onOne.cookies(); // the browser behind the proxy meets either copy
        QCOMPARE(
            onTwo.act("group-add", {}, {{"name", "Группа Ёлочка"}, {"uploads_per_hour", "50"}}),
            303);
        const QString code = store.groups().value(0).code;
        QVERIFY(!code.isEmpty());

        auto client = two.client();
        ProgramClient program{*client, {}, QStringLiteral("/g/") + code};
        QCOMPARE(statusOf(program.announce(uploadName(1), "Тима", "6")), 200);
        auto other = one.client();
        ProgramClient programOnOne{*other, {}, QStringLiteral("/g/") + code};
        // The upload may reach the other copy: the announcement is in the one database.
        const httplib::Result uploaded =
            programOnOne.upload(uploadName(1), jpegOf(QSize(80, 60), Qt::red));
        QCOMPARE(statusOf(uploaded), 200);
        const qint64 id = store.waiting(site::Store::AnyGroup, 0, 10).value(0).id;
        QVERIFY(id > 0);
        QCOMPARE(onOne.act("approve", id), 303);
        const std::string picture =
            "/g/" + code.toStdString() + "/img/" + std::to_string(id) + ".jpg";
        QCOMPARE(statusOf(client->Get(picture)), 200);
        QCOMPARE(statusOf(other->Get(picture)), 200);

        // Removed through one copy: gone from it at once, from the other within its look at
        // the log (a tenth of a second; waited for here, never timed).
        static const QRegularExpression receipt(
            QStringLiteral("Страница работы: w/(\\d+)\\?k=(\\w+)"));
        const QRegularExpressionMatch match = receipt.match(QString::fromStdString(uploaded->body));
        QVERIFY(match.hasMatch());
        const httplib::Result removed =
            client->Post("/g/" + code.toStdString() + "/w/" + match.captured(1).toStdString(),
                         httplib::Params{{"k", match.captured(2).toStdString()}});
        QCOMPARE(statusOf(removed), 200);
        QCOMPARE(statusOf(client->Get(picture)), 404);
        QVERIFY(QTest::qWaitFor([&] { return statusOf(other->Get(picture)) == 404; }, 60000));
        QVERIFY(one.stop());
        QVERIFY(two.stop());
    }
};

RASKRASKA_TEST(TestSiteCopies)
#include "test_site_copies.moc"

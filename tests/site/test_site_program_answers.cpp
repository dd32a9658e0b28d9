// What the program reads from a real raskraska-site: the new-version notice as the site's owner
// sets it on /admin, and the site's own reason when it refuses a child's work.
#include "online/send_sequence.h"
#include "online/upload_picture.h"
#include "online/version_check.h"
#include "site_fixture.h"
#include "test_registry.h"

#include <QNetworkAccessManager>

namespace {
// Runs one site process for the whole class, changes its state through the owner's admin form, and
// checks what the program's own network classes make of the replies. The version rows save a
// version with setVersion and then point a VersionCheck at the same address; the refusal rows run
// a SendSequence with one field too long. The database is shared, so what one row saves is still
// there when the next begins.
const QString Password = QStringLiteral("пароль для версий");
} // namespace

class TestSiteProgramAnswers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, before the folder that holds its database is
    // deleted.
    std::unique_ptr<SiteProcess> m_site;

    // The owner's form on /admin; its status (303 when saved).
    int setVersion(const std::string& version, const std::string& download) {
        AdminBrowser admin(*m_site);
        // -1 is no HTTP status, so neither a failed login nor, below, a request without a reply
        // can pass for the 303 the caller expects.
        if (admin.login(Password.toStdString()) != 303)
            return -1;
        // The token comes from a page fetched within this same login and goes back with the form
        // as csrf.
        const std::string token = admin.formToken(admin.get("/admin")->body);
        const httplib::Result result =
            admin.post("/admin", {{"action", "version"},
                                  {"csrf", token},
                                  {"version", version},
                                  {"version_date", "1 марта 2026"},
                                  {"version_changes", "Новые раскраски\r\nБыстрее заливка\r\n"},
                                  {"download", download}});
        return result ? result->status : -1;
    }

private slots:
    void initTestCase() {
        const QString db = m_dir.filePath(QStringLiteral("site.sqlite"));
        QVERIFY(SiteProcess::setPassword(m_dir, db, Password.toUtf8()));
        m_site = std::make_unique<SiteProcess>(m_dir, db);
        QVERIFY(m_site->start());
    }

    // Our version is 3.9 here: the site's own answers, none at all, newer, equal and older.
    void versionCheck_data() {
        QTest::addColumn<QString>("version"); // empty: no version set, or taken down (404)
        QTest::addColumn<bool>("newer");
        QTest::newRow("none set") << "" << false;
        // The parts compare as numbers, 10 above 9; as plain text "3.10" would sort before "3.9".
        QTest::newRow("newer") << "3.10" << true;
        QTest::newRow("equal") << "3.9" << false;
        QTest::newRow("older") << "3.8" << false;
        // Runs after rows that saved a version, so the empty one must clear "3.8", not merely find
        // nothing set.
        QTest::newRow("taken down") << "" << false;
    }
    void versionCheck() {
        QFETCH(QString, version);
        QFETCH(bool, newer);
        const std::string download =
            "https://files.example.net/raskraska-" + version.toStdString() + ".deb";
        QCOMPARE(setVersion(version.toStdString(), version.isEmpty() ? "" : download), 303);
        QNetworkAccessManager network;
        online::VersionCheck check(network, QStringLiteral("3.9"));
        check.start(QUrl(m_site->address()));
        // The replies arrive through the event loop, which qWaitFor keeps turning until the check
        // is done or two minutes pass.
        QVERIFY(QTest::qWaitFor([&] { return check.isDone(); }, 120000));
        QCOMPARE(check.outcome(), newer ? online::VersionCheck::Outcome::Newer
                                        : online::VersionCheck::Outcome::NotNewer);
        if (!newer)
            return;
        QCOMPARE(check.offer()->versionText(), QStringLiteral("3.10 от 1 марта 2026"));
        // Two lines, each ended by \r\n, must give exactly two entries: no stray \r and no empty
        // third one.
        QCOMPARE(check.offer()->changes, QStringList({QStringLiteral("Новые раскраски"),
                                                      QStringLiteral("Быстрее заливка")}));
        QCOMPARE(check.offer()->download.toString().toStdString(), download);
    }

    // A refused name or age: the site's own sentence comes with our status sentence, and the
    // picture stays in the upload folder.
    void refusalReason_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("reason");
        // 61 letters is one over the limit, and the age is valid, so only the name can be the
        // cause.
        QTest::newRow("a long name") << QString(61, QChar(u'я')) << "5"
                                     << "Имя ребенка не подходит: нужно от 1 до 60 букв";
        QTest::newRow("a long age")
            << "Маша" << QString(21, QChar(u'7')) << "Возраст не подходит: нужно от 1 до 20 знаков";
    }
    void refusalReason() {
        QFETCH(QString, child);
        QFETCH(QString, age);
        QTemporaryDir folder;
        QImage shown(120, 90, QImage::Format_RGB32);
        shown.fill(Qt::yellow);
        const std::optional<online::UploadPicture> picture =
            online::saveUploadPicture(shown, folder.path());
        QVERIFY(picture);
        QNetworkAccessManager network;
        online::SendSequence sequence(network);
        sequence.start({QUrl(m_site->address()), picture->fileName, picture->path, child, age});
        QVERIFY(QTest::qWaitFor([&] { return sequence.isDone(); }, 120000));
        QCOMPARE(sequence.state(), online::SendSequence::State::Failed);
        QCOMPARE(sequence.failure(), online::SendSequence::statusSentence(400));
        QTEST(sequence.refusalReason(), "reason");
        // A refusal must not cost the child the picture: the saved file is still there after the
        // failure.
        QVERIFY(QFileInfo(picture->path).isFile());
    }

    // What every program has read from a sent work's answer stays its first line; the receipt
    // comes after it, so a program that knows nothing of receipts sees the success it saw.
    void theUploadsAnswerKeepsItsFirstLine() {
        auto client = m_site->client();
        ProgramClient program{*client};
        const QString name = QStringLiteral("Answer0001.jpg");
        QCOMPARE(program.announce(name, QStringLiteral("Маша"), QStringLiteral("5"))->status, 200);
        const httplib::Result answer = program.upload(name, jpegOf(QSize(40, 30), Qt::blue));
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->get_header_value("Content-Type"),
                 std::string("text/plain; charset=utf-8"));
        const QStringList lines = QString::fromStdString(answer->body).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0),
                 QStringLiteral("Рисунок получен. Он появится на сайте после проверки"));
        static const QRegularExpression receipt(
            QStringLiteral("^Страница работы: w/\\d+\\?k=[0-9a-f]{32}$"));
        QVERIFY2(receipt.match(lines.value(1)).hasMatch(), qPrintable(lines.value(1)));
        QCOMPARE(lines.size(), 3); // and the final line end
    }

    void cleanupTestCase() { QVERIFY(m_site->stop()); }
};

RASKRASKA_TEST(TestSiteProgramAnswers)
#include "test_site_program_answers.moc"

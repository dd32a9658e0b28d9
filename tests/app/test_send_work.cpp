/*
 * Plays a whole sending of the drawing against a local HTTP server that stands in for the site. In
 * each test the server listens first, a window is started with its address in the settings, the
 * answers to the coming dialogs are queued where dialogs are expected, and the menu action is
 * triggered last. What happened is then read from the requests the server recorded, the messages
 * or boxes shown, and the files left in the upload folder. Server, window and script are made
 * afresh in each test, so counts start from zero.
 */
#include "app/work_sender.h"
#include "core/cp1251.h"
#include "modal_script.h"
#include "online/local_http_server.h"
#include "online/upload_receipt.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QMessageBox>

namespace {

// A program folder whose settings point the site at the local server.
std::function<void(const QDir&)> siteAt(const QUrl& site, bool noticeRead = false) {
    // Both values are captured by copy, because callers pass the temporary that server.address()
    // returns. The lambda must return void: a failing QVERIFY leaves it with a plain return, which
    // ends the lambda and not the test that called it.
    return [site, noticeRead](const QDir& dir) {
        QFile f(dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The section name and one key are Cyrillic, so the whole text passes through toCp1251
        // before it is written. UploadNotice=0 lets the notice box come at the first sending,
        // which the first test counts; tests that expect no such box pass true and so write 1.
        f.write(core::toCp1251("[Настройки]\r\nЗвук=1\r\nSiteAddress=" + site.toString() +
                               "\r\nUploadNotice=" + (noticeRead ? "1" : "0") + "\r\n"));
    };
}

// A missing folder lists as empty, so a run that never created "upload" counts as zero files.
// Names come back without their path, and callers join them to the folder again.
QStringList uploads(const Started& s) {
    return QDir(s.dir.filePath("upload")).entryList(QDir::Files);
}

// The JPEG inside the form that reached the server.
QByteArray jpegOf(const HttpRequest& post) {
    // Takes whatever follows the last '=' of the header, which works while the boundary is the
    // last parameter, stands without quotes and has no '=' in itself.
    const QByteArray boundary = post.header("Content-Type").split('=').last();
    // The first blank line ends the part's headers, and 4 skips its CR LF CR LF; the closing
    // boundary marks the end. With the blank line at 100 and the closing boundary at 5104, start
    // is 104 and 5000 bytes come out. This fits a form with a single part: further parts would end
    // up inside the slice.
    const qsizetype start = post.body.indexOf("\r\n\r\n") + 4;
    const qsizetype end = post.body.lastIndexOf("\r\n--" + boundary + "--");
    return post.body.mid(start, end - start);
}

// The tests check results straight after this call. They rely on trigger() running the handler at
// once and on the handler returning when its last dialog is closed, so answers have to be queued
// before the call.
void send(app::TForm1* form) {
    form->findChild<QAction*>("menu_ColroingSend")->trigger();
}

} // namespace

class TestSendWork : public QObject {
    Q_OBJECT
private slots:
    // The boxes come back until answered; the parent sees what goes and sends it; the site gets
    // the drawing area as shown. A second sending gives a second file, without the notice.
    void sendsTheDrawingAreaAsShown() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        MessageRecorder messages;
        Started s(true, siteAt(server.address()));
        ModalScript script;
        // Answers are used in the order given. Cancel, an empty name and a good name make three
        // name prompts; cancel and "5" make two age prompts, which is the list compared below. The
        // name holds Cyrillic letters, spaces and '&' to exercise the encoding of the address.
        script.cancelInput()
            .type("")
            .type("Маша & Петя")
            .cancelInput()
            .type("5")
            .press("Button_Send");
        send(s.form);
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));

        const QString name = "Введите имя ребенка", age = "Введите возраст ребенка в цифрах";
        QCOMPARE(script.prompts, (QStringList{name, name, name, age, age}));
        // The notice comes first and the success message second, so the indexes below depend on
        // that order.
        QCOMPARE(messages.messages.size(), 2u);
        QVERIFY(messages.messages[0].text.contains("увидят все посетители сайта"));
        QCOMPARE(messages.messages[1].text, online::sentMessage(server.address(), {}, {}));
        QCOMPARE(messages.messages[1].caption, QString("Информация"));

        // One sending makes two requests: the first announces the name and age in its address, the
        // second carries the form with the JPEG.
        QCOMPARE(server.requests.size(), 2u);
        // The name is percent-encoded as UTF-8: the space becomes %20 and '&' becomes %26. A bare
        // '&' would end the rebenok value early and start a new parameter.
        QVERIFY2(
            server.requests[0].target.contains(
                "&rebenok=%D0%9C%D0%B0%D1%88%D0%B0%20%26%20%D0%9F%D0%B5%D1%82%D1%8F&vozrast=5"),
            server.requests[0].target.constData());
        // The kept file and the picture in the form must agree byte for byte, so a second encoding
        // of the same drawing with other settings would fail here.
        const QByteArray jpeg = jpegOf(server.requests[1]);
        QCOMPARE(uploads(s).size(), 1);
        QFile kept(s.dir.filePath("upload/" + uploads(s)[0]));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(jpeg, kept.readAll());
        // Format_RGB32 gives four bytes to a pixel, which the casts to QRgb below depend on. The
        // grabbed image is converted to the same format for the same reason.
        const QImage sent = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(sent.size(), s.form->PaintBox1->size());
        // As shown: close to what the drawing area shows (JPEG at quality 60 blurs edges).
        const QImage shown =
            s.form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // This has to pass before the loop, which walks both images with the width and height of
        // the sent one.
        QCOMPARE(shown.size(), sent.size());
        // Differences of grey levels are added up in 64 bits, without regard to sign, so lighter
        // and darker pixels cannot cancel out.
        qint64 difference = 0;
        for (int y = 0; y < sent.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(sent.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            for (int x = 0; x < sent.width(); ++x)
                difference += std::abs(qGray(a[x]) - qGray(b[x]));
        }
        // The limit is a mean of 6 grey levels a pixel: for 100 by 100 pixels the sum must stay
        // under 60000. Being a mean, it can let a small but strong difference pass. On failure the
        // message shows the mean that was reached.
        QVERIFY2(difference < 6 * qint64(sent.width()) * sent.height(),
                 qPrintable(QString::number(double(difference) / (sent.width() * sent.height()))));

        // The same script, recorder and server go on, so the counts below are running totals: 2
        // messages plus 1, 2 requests plus 2, 1 file plus 1.
        script.type("Петя").type("6").press("Button_Send");
        send(s.form);
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        QCOMPARE(messages.messages.size(), 3u); // only the success: the notice was read
        QCOMPARE(server.requests.size(), 4u);
        QCOMPARE(uploads(s).size(), 2);
    }

    void offlineDoesNothing() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        MessageRecorder messages;
        Started s(true, siteAt(server.address()));
        // The server keeps listening, so an empty request list shows that this check stopped the
        // sending and not that the site was out of reach.
        s.form->workSender().isOnline = [](const QUrl&) { return false; };
        ModalScript script;
        bool boxShown = false;
        // The first function accepts whatever widget appears, so an unexpected box is noted and
        // closed instead of blocking the test. The step is meant to stay unused, which is why
        // script.finished() is not checked here.
        script.then([](QWidget*) { return true; },
                    [&](QWidget* w) {
                        boxShown = true;
                        w->close();
                    });
        send(s.form);
        // Runs the event loop for a moment, so that a box or request queued for later would show
        // up before the checks for emptiness.
        QTest::qWait(100);
        QVERIFY(!boxShown && script.unexpected.isEmpty());
        QVERIFY(messages.messages.empty());
        QVERIFY(server.requests.empty());
        QVERIFY(uploads(s).isEmpty());
    }

    // Nothing is sent until "Отправить"; the picture stays either way.
    void cancellingThePreviewSendsNothing() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        MessageRecorder messages;
        // With the notice already marked as read, the recorder must stay empty after a cancelled
        // preview.
        Started s(true, siteAt(server.address(), true));
        ModalScript script;
        script.type("Маша").type("5").press("Button_Cancel");
        send(s.form);
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        QVERIFY(server.requests.empty());
        QVERIFY(messages.messages.empty());
        QCOMPARE(uploads(s).size(), 1);
    }

    // A picture that cannot be written is told in the box's own words, and nothing is sent.
    void aPictureThatCannotBeWrittenIsTold() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        MessageRecorder messages;
        Started s(true, siteAt(server.address(), true));
        // The folder has to exist before it can be made read-only. The guard object must also live
        // until after the sending.
        QVERIFY(QDir(s.dir.path()).mkpath("upload"));
        ReadOnlyFolder readOnly(s.dir.filePath("upload"));
        if (!readOnly.ok())
            QSKIP("no way to make a folder read-only here");
        // No script is prepared, because the failure is expected before the name is asked for; the
        // one message goes to the recorder.
        send(s.form);
        QCOMPARE(messages.messages.size(), 1u);
        QCOMPARE(messages.messages[0].caption, QString("Предупреждение"));
        QCOMPARE(messages.messages[0].text,
                 QString("Ошибка при создании изображения\nПопробуйте еще раз, если ошибка "
                         "повторится, обратитесь к разработчику!"));
        QVERIFY(server.requests.empty());
    }

    // A failed sending says so, names the kept file, and never claims success.
    void failures_data() {
        // "kind" selects how the server and the sender are set up in failures(), and "says" is a
        // fragment that the message must contain. The last row is a success: a redirect within the
        // same host is followed.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says"); // empty: no box at all
        QTest::newRow("refused") << "refused"
                                 << "нет связи";
        QTest::newRow("500") << "500"
                             << "500";
        QTest::newRow("slow site") << "slow"
                                   << "не ответил";
        QTest::newRow("cancel while sending") << "cancel"
                                              << "";
        QTest::newRow("upload moved to another host") << "elsewhere"
                                                      << "перенаправил рисунок на другой адрес";
        QTest::newRow("upload moved on the same host") << "moved"
                                                       << "Рисунок успешно закачен на сайт!";
    }
    void failures() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        LocalHttpServer server;
        QVERIFY(server.listen());
        // "slow" and "cancel" both leave the request hanging and differ in who gives up first: the
        // timeout or the click. The redirect rows answer only /get_image.php with a Location, so
        // the announcement and /new.php get the default answer.
        server.respond = [kind, &server](const HttpRequest& r) {
            HttpResponse answer;
            answer.hang = kind == "slow" || kind == "cancel";
            if (kind == "500") {
                answer.status = 500;
                answer.reason = "Internal Server Error";
            } else if ((kind == "elsewhere" || kind == "moved") && r.target == "/get_image.php") {
                answer.status = kind == "moved" ? 301 : 302;
                const QByteArray host = kind == "moved" ? "127.0.0.1" : "localhost";
                answer.headers.append({"Location", "http://" + host + ':' +
                                                       QByteArray::number(server.address().port()) +
                                                       "/new.php"});
            }
            return answer;
        };
        MessageRecorder messages;
        Started s(true, siteAt(server.address(), true));
        // Short, so that the "slow" row ends quickly.
        s.form->workSender().timeoutMs = 150;
        // Closed only after the window has its settings, so they name a port where nobody listens
        // any more.
        if (kind == "refused")
            server.close();
        // Long enough that the timeout cannot come before the click on the button.
        if (kind == "cancel")
            s.form->workSender().timeoutMs = 60000;
        ModalScript script;
        script.type("Маша").type("5").press("Button_Send");
        if (kind == "cancel")
            script.then([](QWidget* w) { return w->objectName() == "Fm_Sending"; },
                        [&server](QWidget* w) {
                            // Waits until the announcement has reached the server, so the click
                            // falls in the middle of a request. Clicking sooner could cancel
                            // before anything was sent.
                            QTRY_COMPARE(server.requests.size(), 1u);
                            QTest::mouseClick(w->findChild<QPushButton*>(), Qt::LeftButton);
                        });
        send(s.form);
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        // Holds for every row, the cancelled and the successful one included: the picture stays on
        // disk whatever the site does.
        QCOMPARE(uploads(s).size(), 1);
        if (says.isEmpty()) {
            QVERIFY(messages.messages.empty());
            return;
        }
        QCOMPARE(messages.messages.size(), 1u);
        const app::Message& m = messages.messages[0];
        QVERIFY2(m.text.contains(says), qPrintable(m.text));
        if (kind == "moved") {
            // The picture went again to the new address, and only its answer counted.
            QCOMPARE(server.requests.size(), 3u);
            // Request 0 is the announcement, 1 the POST that was redirected, 2 its repeat. Many
            // HTTP clients turn a POST into a GET after a 301, so both the method and the full
            // body are checked.
            QCOMPARE(server.requests[2].method + ' ' + server.requests[2].target,
                     QByteArray("POST /new.php"));
            QCOMPARE(server.requests[2].body, server.requests[1].body);
            return;
        }
        QCOMPARE(m.icon, app::MessageIcon::Warning);
        QVERIFY2(m.text.contains(uploads(s)[0]), qPrintable(m.text));
    }
    // The real error box of a site that answers with markup in its reason and body: our own
    // sentence as plain text, nothing of the site's, and never the success box.
    void aSitesMarkupNeverReachesTheBox() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.respond = [](const HttpRequest& r) {
            HttpResponse answer;
            // The announcement succeeds and only the picture is refused, so the error comes from
            // the second request. Reason and body hold the same markup, and the checks below catch
            // it from either source.
            if (r.method == "POST") {
                answer.status = 404;
                answer.reason = "<h1 style=\"font-size:60px;color:red\">\xd0\x92\xd0\xb8\xd1\x80"
                                "\xd1\x83\xd1\x81!</h1><img src=\"/usr/share/pixmaps/x.png\">";
                answer.body = answer.reason;
            }
            return answer;
        };
        // There is no recorder in this test or the next, so a real QMessageBox opens and the
        // script has to read and close it.
        Started s(true, siteAt(server.address(), true));
        ModalScript script;
        QString text, details;
        // Starts at a value other than the expected one, so the comparison fails if the box was
        // never read.
        Qt::TextFormat format = Qt::AutoText;
        script.type("Маша").type("5").press("Button_Send");
        script.then([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                    [&](QWidget* w) {
                        // The values are copied out here because the box may be gone once send()
                        // returns.
                        auto* box = static_cast<QMessageBox*>(w);
                        text = box->text();
                        details = box->detailedText();
                        format = box->textFormat();
                        box->accept();
                    });
        send(s.form);
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        QCOMPARE(format, Qt::PlainText);
        QVERIFY2(text.startsWith("Рисунок не отправлен: на сайте нет страницы для приёма рисунков "
                                 "(код ответа 404).\n"),
                 qPrintable(text));
        for (const QString& theirs : {QString("<"), QString("Вирус"), QString("img")})
            QVERIFY2(!text.contains(theirs) && !details.contains(theirs), qPrintable(theirs));
    }

    // Our site's refusal: its own sentence under ours, the picture kept.
    void theSitesRefusalIsShown() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.respond = [](const HttpRequest& r) {
            HttpResponse answer;
            // Only the announcement is refused. A POST would have been answered normally, so its
            // absence at the end shows that the sending stopped by itself.
            if (r.method == "GET") {
                answer.status = 400;
                answer.reason = "Bad Request";
                answer.headers.append(
                    {QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")});
                answer.body = "Возраст не подходит: нужно от 1 до 20 знаков";
            }
            return answer;
        };
        Started s(true, siteAt(server.address(), true));
        ModalScript script;
        QString text;
        // The age has 21 digits, one more than the 20 the site's sentence allows, and the program
        // still passes it on: the refusal comes from the server.
        script.type("Маша").type("123456789012345678901").press("Button_Send");
        script.then([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                    [&](QWidget* w) {
                        text = static_cast<QMessageBox*>(w)->text();
                        static_cast<QMessageBox*>(w)->accept();
                    });
        send(s.form);
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        QCOMPARE(uploads(s).size(), 1);
        // The whole text is compared: our sentence with the code, the site's sentence in quotes,
        // then the kept file's path with the platform's separators.
        QCOMPARE(text,
                 QStringLiteral("Рисунок не отправлен: сайт не понял запрос (код ответа 400).\n"
                                "Сайт сообщает: «Возраст не подходит: нужно от 1 до 20 "
                                "знаков»\nОн сохранен в файле ") +
                     QDir::toNativeSeparators(s.dir.filePath("upload/" + uploads(s)[0])));
        QVERIFY(!server.find("POST")); // the announcement was refused: nothing more is sent
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
RASKRASKA_TEST(TestSendWork)
#include "test_send_work.moc"

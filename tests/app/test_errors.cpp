/*
 * Checks how errors reach the user: what app::guarded does with exceptions that escape an action,
 * and how app::showError shortens long text. MessageRecorder collects the messages, so the tests
 * can compare the text, details and caption of each one.
 */
#include "app/guarded.h"
#include "app_fixture.h"
#include "test_registry.h"

#include <QTest>

class TestErrors : public QObject {
    Q_OBJECT
private slots:
    // Runs three throwing actions and one that succeeds, under a single recorder. guarded returns
    // false for an action that threw and true for one that finished, and the messages are expected
    // in the order of the throws.
    void anEscapedErrorIsShownAndTheProgramGoesOn() {
        MessageRecorder messages;
        int after = 0;
        QVERIFY(!app::guarded([] { throw core::Error("Файл не читается", "Permission denied"); }));
        QVERIFY(!app::guarded([] { throw std::runtime_error("vector::_M_range_check"); }));
        QVERIFY(!app::guarded([] { throw std::bad_alloc(); }));
        // Run last, to show that an action still works normally after three failures.
        QVERIFY(app::guarded([&] { ++after; }));
        QCOMPARE(after, 1);
        // Three messages for four calls: the successful action adds none.
        QCOMPARE(messages.messages.size(), size_t(3));
        // The user reads Russian; the library's English stays in the details.
        QCOMPARE(messages.messages[0].text, QString("Файл не читается"));
        QCOMPARE(messages.messages[0].details, QString("Permission denied"));
        QCOMPARE(messages.messages[1].text,
                 QString("Действие не выполнено из-за внутренней ошибки программы."));
        QCOMPARE(messages.messages[1].details, QString("vector::_M_range_check"));
        QCOMPARE(messages.messages[2].text, QString("Не хватает памяти, действие не выполнено."));
        QCOMPARE(messages.messages[2].details, QString("std::bad_alloc"));
        // Each box is titled as the window it speaks for.
        for (const app::Message& m : messages.messages)
            QCOMPARE(m.caption, QString("Zorbello раскраска 3.8"));
    }

    // However many lines a message has, the box keeps to a few (and each to a screen's width).
    void longMessagesAreCut_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("lineLength");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("short") << 3 << 10 << "строка 2";
        // Eight lines is the most that is shown whole, so the last one is still the text's own,
        // numbered 7 counting from 0.
        QTest::newRow("at the limit") << 8 << 10 << "строка 7";
        QTest::newRow("one over") << 9 << 10 << "и ещё 2";
        QTest::newRow("ten thousand") << 10000 << 10 << "и ещё 9993";
        // An empty lastLine skips the check of the last line, leaving this row to test the width
        // limit.
        QTest::newRow("one endless line") << 1 << 100000 << "";
    }
    void longMessagesAreCut() {
        QFETCH(int, lines);
        QFETCH(int, lineLength);
        QFETCH(QString, lastLine);
        QStringList text;
        // Dots pad each line to lineLength, so "строка 2" becomes "строка 2.." at length 10; a
        // longer line is not cut here.
        for (int i = 0; i < lines; ++i)
            text << QString("строка %1").arg(i).leftJustified(lineLength, '.');
        MessageRecorder messages;
        // The same text serves as message and details, so one call tests both limits: 8 lines for
        // the message and 40 for the details.
        app::showError(text.join('\n'), text.join('\n'));
        const QStringList shown = messages.messages.at(0).text.split('\n');
        QCOMPARE(shown.size(), qMin(lines, 8));
        for (const QString& line : shown)
            QVERIFY(line.size() <= 200);
        // Only the beginning is compared, because padding or further wording may follow it.
        if (!lastLine.isEmpty())
            QCOMPARE(shown.last().left(lastLine.size()), lastLine);
        QVERIFY(messages.messages[0].details.split('\n').size() <= 40);
    }
};
RASKRASKA_TEST(TestErrors)
#include "test_errors.moc"

#include "app/guarded.h"
#include "app_fixture.h"
#include "test_registry.h"

#include <QTest>

class TestErrors : public QObject {
    Q_OBJECT
private slots:
    void anEscapedErrorIsShownAndTheProgramGoesOn() {
        MessageRecorder messages;
        int after = 0;
        QVERIFY(!app::guarded([] { throw core::Error("Файл не читается"); }));
        QVERIFY(!app::guarded([] { throw std::runtime_error("bad_alloc-like"); }));
        QVERIFY(app::guarded([&] { ++after; }));
        QCOMPARE(after, 1);
        QCOMPARE(messages.messages.size(), size_t(2));
        QCOMPARE(messages.messages[0].text, QString("Файл не читается"));
        QCOMPARE(messages.messages[1].text, QString("bad_alloc-like"));
    }
};
RASKRASKA_TEST(TestErrors)
#include "test_errors.moc"

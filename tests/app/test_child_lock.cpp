#include "app/child_lock.h"
#include "app/film_window.h"
#include "app/gate_dialog.h"
#include "app/options_dialog.h"
#include "app/parents_gate.h"
#include "app/work_sender.h"
#include "core/cp1251.h"
#include "core/random_source.h"
#include "library/album.h"
#include "modal_script.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using app::ParentsGate;
using Verdict = ParentsGate::Verdict;

// The sum as the gate shows it, added up by a reader of Russian: each term is looked up among
// the words of the numbers a term can be.
int addUp(const QString& words) {
    const QStringList terms = words.split(QStringLiteral(" плюс "));
    if (terms.size() != 2)
        return -1;
    int total = 0;
    for (const QString& term : terms) {
        int value = -1;
        for (int n = 0; n <= 999 && value < 0; ++n)
            if (app::russianNumber(n) == term)
                value = n;
        if (value < 0)
            return -1;
        total += value;
    }
    return total;
}

// Types as a person does, key by key, and presses Return.
void typeAndReturn(QLineEdit* edit, const QString& text) {
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Return);
}

bool isGate(QWidget* w) {
    return w->objectName() == QLatin1String("Fm_Gate");
}

// What an adult writes: the right sum, as read from the gate.
QString rightAnswer(QWidget* gate) {
    return QString::number(addUp(gate->findChild<QLabel*>("Label_Sum")->text()));
}
QString wrongAnswer(QWidget* gate) {
    return QString::number(addUp(gate->findChild<QLabel*>("Label_Sum")->text()) + 1);
}

void answerRight(QWidget* gate) {
    typeAndReturn(gate->findChild<QLineEdit*>("Edit_Answer"), rightAnswer(gate));
}
void cancel(QWidget* gate) {
    QTest::mouseClick(gate->findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton);
}

// A grab that writes down what the lock asks of it instead of asking the X server.
struct RecordingGrab : app::InputGrab {
    bool* held;
    QWindow** keys; // the window the keys went to last
    QWindow** area; // and the one the pointer is kept inside
    RecordingGrab(bool* h, QWindow** k, QWindow** a)
        : held(h)
        , keys(k)
        , area(a) {}
    bool take(QWindow* k, QWindow* a) override {
        *keys = k;
        *area = a;
        return *held = true;
    }
    void release() override { *held = false; }
};

// What the lock holds now, recorded.
struct Held {
    bool held = false;
    QWindow* keys = nullptr;
    QWindow* area = nullptr;
    explicit Held(app::ChildLock& lock) {
        lock.setGrab(std::make_unique<RecordingGrab>(&held, &keys, &area));
    }
    // Held with the keys for this widget's window and the pointer on the main window.
    bool heldFor(QWidget* front, QWidget* main) const {
        return held && front->windowHandle() && keys == front->windowHandle() &&
               area == main->windowHandle();
    }
};

// The program started with the child lock on (unless told otherwise) and a clock of its own for
// the gate; the commands' dialogs and links are written down instead of opened.
struct Locked : Started {
    qint64 now = 1'000'000;
    QStringList asked; // "open", "save", "send" and the links, in order
    explicit Locked(const QString& settings = QStringLiteral("Мышка=1\r\n"))
        : Started(true, [settings](const QDir& dir) {
            QFile f(dir.filePath("config.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(core::toCp1251("[Настройки]\r\n" + settings));
        }) {
        form->childLock().gate().setClock([this] { return now; });
        form->asks.chooseOwnPicture = [this] {
            asked << "open";
            return QString();
        };
        form->asks.chooseSaveFile = [this](const QString&) {
            asked << "save";
            return QString();
        };
        form->workSender().isOnline = [this](const QUrl&) {
            asked << "send";
            return false;
        };
        form->openUrl = [this](const QUrl& url) { asked << url.toString(); };
    }
    QByteArray settingsFile() const {
        QFile f(dir.filePath("config.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool statWritten() const { return QFileInfo(dir.filePath("stat.dat")).size() > 0; }
};

// Runs an action inside an event loop of its own; true if the action ended the loop (the
// program's exit). A pending exit is cleared before returning, so later dialogs still run.
bool endsTheLoop(const std::function<void()>& act) {
    bool ended = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        act();
        ended = !loop.isRunning();
        loop.quit();
    });
    loop.exec();
    if (ended) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    return ended;
}

} // namespace

class TestParentsGate : public QObject {
    Q_OBJECT
private slots:
    void numbersInWords_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("words");
        QTest::newRow("0") << 0 << "ноль";
        QTest::newRow("7") << 7 << "семь";
        QTest::newRow("10") << 10 << "десять";
        QTest::newRow("11") << 11 << "одиннадцать";
        QTest::newRow("19") << 19 << "девятнадцать";
        QTest::newRow("20") << 20 << "двадцать";
        QTest::newRow("21") << 21 << "двадцать один";
        QTest::newRow("40") << 40 << "сорок";
        QTest::newRow("47") << 47 << "сорок семь";
        QTest::newRow("90") << 90 << "девяносто";
        QTest::newRow("99") << 99 << "девяносто девять";
        QTest::newRow("100") << 100 << "сто";
        QTest::newRow("112") << 112 << "сто двенадцать";
        QTest::newRow("198") << 198 << "сто девяносто восемь";
        QTest::newRow("205") << 205 << "двести пять";
        QTest::newRow("999") << 999 << "девятьсот девяносто девять";
    }
    void numbersInWords() {
        QFETCH(int, n);
        QTEST(app::russianNumber(n), "words");
    }

    void sumReadsAsWords() {
        QCOMPARE((ParentsGate::Sum{7, 8}.words()), QString("семь плюс восемь"));
        QCOMPARE((ParentsGate::Sum{76, 59}.words()),
                 QString("семьдесят шесть плюс пятьдесят девять"));
    }

    // Every sum: two terms of two digits, three digits of answer, never the sum asked just before.
    void sumsHaveThreeDigitAnswersAndChangeEveryTime() {
        core::RandomSource::instance().setFixedSeed(27);
        const auto unfix = qScopeGuard([] { core::RandomSource::instance().clearFixedSeed(); });
        ParentsGate gate([] { return 0; });
        ParentsGate::Sum last = gate.ask();
        QSet<int> answers;
        QHash<int, int> counts;
        for (int i = 0; i < 2000; ++i) {
            const ParentsGate::Sum sum = gate.ask();
            QVERIFY(!(sum == last));
            QVERIFY(sum.a >= 21 && sum.a <= 99 && sum.b >= 21 && sum.b <= 99);
            QVERIFY(sum.answer() >= 100 && sum.answer() <= 198);
            QCOMPARE(addUp(sum.words()), sum.answer());
            answers.insert(sum.answer());
            ++counts[sum.answer()];
            last = sum;
        }
        // Every answer comes up, none much more often than another.
        QCOMPARE(answers.size(), 99);
        for (const int n : std::as_const(counts))
            QVERIFY2(n > 2000 / 99 / 3 && n < 2000 / 99 * 3, qPrintable(QString::number(n)));
    }

    void answers_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("verdict");
        QTest::newRow("right") << "135" << int(Verdict::Right);
        QTest::newRow("spaces around") << " 135 " << int(Verdict::Right);
        QTest::newRow("one off") << "136" << int(Verdict::Wrong);
        QTest::newRow("leading zero") << "0135" << int(Verdict::Wrong);
        QTest::newRow("in words") << "сто тридцать пять" << int(Verdict::Wrong);
        QTest::newRow("digits and more") << "135a" << int(Verdict::Wrong);
        QTest::newRow("nothing") << "" << int(Verdict::Empty);
        QTest::newRow("only spaces") << "   " << int(Verdict::Empty);
    }
    void answers() {
        QFETCH(QString, written);
        ParentsGate gate([] { return 0; });
        // A sum of our own: 76 + 59.
        core::RandomSource::instance().setFixedSeed(1);
        const auto unfix = qScopeGuard([] { core::RandomSource::instance().clearFixedSeed(); });
        while (gate.ask().answer() != 135) {
        }
        QFETCH(int, verdict);
        QCOMPARE(int(gate.answer(written)), verdict);
    }

    // Three wrong answers in a row shut the gate for 30 s, in which even the right answer is not
    // looked at; an empty answer counts for nothing; a right one starts the count again.
    void threeWrongAnswersShutTheGateForThirtySeconds() {
        qint64 now = 5000;
        ParentsGate gate([&] { return now; });
        gate.ask();
        const auto wrong = [&] { return QString::number(gate.sum().answer() + 1); };
        QCOMPARE(gate.answer(wrong()), Verdict::Wrong);
        QCOMPARE(gate.answer(QString()), Verdict::Empty);
        QCOMPARE(gate.answer(QString::number(gate.sum().answer())), Verdict::Right);
        QCOMPARE(gate.triesLeft(), 3);
        const ParentsGate::Sum before = gate.sum();
        QCOMPARE(gate.answer(wrong()), Verdict::Wrong);
        QVERIFY(!(gate.sum() == before)); // a new sum after a wrong answer
        QCOMPARE(gate.triesLeft(), 2);
        QCOMPARE(gate.answer(wrong()), Verdict::Wrong);
        QCOMPARE(gate.answer(wrong()), Verdict::Shut);
        QVERIFY(gate.shut());
        QCOMPARE(gate.shutForMs(), 30'000);
        now += 29'999;
        QCOMPARE(gate.answer(QString::number(gate.sum().answer())), Verdict::Closed);
        now += 1;
        QVERIFY(!gate.shut());
        QCOMPARE(gate.triesLeft(), 3);
        QCOMPARE(gate.answer(QString::number(gate.sum().answer())), Verdict::Right);
    }

    // The dialog: a new sum at every opening; a wrong answer says how many tries are left and
    // shows another sum; the third shuts it, counting down, and it opens itself again when the
    // time is up, with nothing spoken.
    void dialogCountsDownAndOpensAgain() {
        qint64 now = 0;
        ParentsGate gate([&] { return now; });
        app::GateDialog dialog(gate);
        QCOMPARE(dialog.windowTitle(), QString("Для взрослых"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString first = dialog.Label_Sum->text();
        QCOMPARE(addUp(first), gate.sum().answer());
        dialog.hide();
        dialog.show();
        QVERIFY(dialog.Label_Sum->text() != first);

        typeAndReturn(dialog.Edit_Answer, wrongAnswer(&dialog));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Label_Note->text(), QString("Неверно. Осталось попыток: 2."));
        QCOMPARE(dialog.Edit_Answer->text(), QString());
        typeAndReturn(dialog.Edit_Answer, wrongAnswer(&dialog));
        typeAndReturn(dialog.Edit_Answer, wrongAnswer(&dialog));
        QVERIFY(!dialog.Edit_Answer->isEnabled() && !dialog.Button_Ok->isEnabled());
        QCOMPARE(dialog.Label_Note->text(),
                 QString("Три неверных ответа. Попробуйте снова через 30 с."));
        const QSize shutSize = dialog.size();

        now += 20'500;
        QVERIFY(QTest::qWaitFor([&] { return dialog.Label_Note->text().contains("через 10 с"); }));
        dialog.hide(); // closing and opening again does not open a shut gate
        dialog.show();
        QVERIFY(!dialog.Edit_Answer->isEnabled());
        now += 9'500;
        QVERIFY(QTest::qWaitFor([&] { return dialog.Edit_Answer->isEnabled(); }));
        QVERIFY(dialog.Label_Note->text().isEmpty());
        QCOMPARE(addUp(dialog.Label_Sum->text()), gate.sum().answer());
        QCOMPARE(dialog.size(), shutSize); // the gate keeps its size
        answerRight(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }
};

class TestChildLock : public QObject {
    Q_OBJECT
private slots:
    // A close request with the lock on shows the gate and nothing else happens: no record, no
    // settings; a wrong answer does not close; the right one closes with both written.
    void closeAsksTheGate() {
        Locked s;
        const QByteArray settings = s.settingsFile();
        s.player->requests.clear();
        ModalScript script;
        script.then(isGate, cancel)
            .then(isGate,
                  [](QWidget* w) {
                      typeAndReturn(w->findChild<QLineEdit*>("Edit_Answer"), wrongAnswer(w));
                      QVERIFY(w->isVisible());
                      cancel(w);
                  })
            .then(isGate, answerRight);
        QVERIFY(!s.form->close());
        QVERIFY(!s.form->close());
        QVERIFY(s.player->requests.isEmpty()); // nothing in the gate is spoken
        QVERIFY(s.form->isVisible());
        QVERIFY(!s.statWritten());
        QCOMPARE(s.settingsFile(), settings);
        QVERIFY(s.form->close());
        QVERIFY(script.finished());
        QVERIFY(!s.form->isVisible());
        QVERIFY(s.statWritten());
        QVERIFY(s.settingsFile().contains(core::toCp1251("Мышка=1\r\n")));
    }

    // With the lock off a close asks nothing.
    void withTheLockOffCloseAsksNothing() {
        Locked s(QStringLiteral("Мышка=0\r\n"));
        ModalScript script;
        QVERIFY(s.form->close());
        QVERIFY(script.finished());
        QVERIFY(s.statWritten());
    }

    // Three wrong answers shut the gate for 30 s of the injected clock, however often it is
    // opened; then the right answer closes the window.
    void threeWrongAnswersShutTheGate() {
        Locked s;
        ModalScript script;
        QString note;
        script
            .then(isGate,
                  [&](QWidget* w) {
                      for (int i = 0; i < 3; ++i)
                          typeAndReturn(w->findChild<QLineEdit*>("Edit_Answer"), wrongAnswer(w));
                      note = w->findChild<QLabel*>("Label_Note")->text();
                      cancel(w);
                  })
            .then(isGate, [&](QWidget* w) {
                note = w->findChild<QLabel*>("Label_Note")->text();
                QVERIFY(!w->findChild<QLineEdit*>("Edit_Answer")->isEnabled());
                cancel(w);
            });
        QVERIFY(!s.form->close());
        QCOMPARE(note, QString("Три неверных ответа. Попробуйте снова через 30 с."));
        s.now += 29'001;
        QVERIFY(!s.form->close());
        QCOMPARE(note, QString("Три неверных ответа. Попробуйте снова через 1 с."));
        s.now += 999;
        script.then(isGate, answerRight);
        QVERIFY(s.form->close());
        QVERIFY(script.finished());
    }

    // Every command of the main menu, the statistics and the links ask the gate first: refused
    // (a wrong answer, then cancelled) the command does nothing; the right answer does it.
    void eachCommandAsksTheGate_data() {
        QTest::addColumn<QString>("control");
        for (const char* control :
             {"menu_open", "menu_photo", "menu_Save", "menu_openfolder", "menu_options",
              "menu_print", "menu_exit", "menu_ColroingSend", "menu_ColoringView", "N5",
              "menu_packs", "N3", "N4", "menu_Menu_About", "menu_Mail", "N18", "Button_Stat",
              "Label_Error2", "img1"})
            QTest::newRow(control) << control;
    }
    void eachCommandAsksTheGate() {
        QFETCH(QString, control);
        Locked s;
        MessageRecorder messages;
        FolderOpened folders;
        if (control == "N3") { // the language item that is not ticked yet
            s.form->AppState.Language = core::language::English;
            s.form->N4->setChecked(true);
        }
        const QString language = s.form->AppState.Language;
        // What each command does where a test can see it.
        const std::map<QString, std::function<bool()>> done = {
            {"menu_open", [&] { return s.asked == QStringList{"open"}; }},
            {"menu_photo", [&] { return s.asked == QStringList{"open"}; }},
            {"menu_Save", [&] { return s.asked == QStringList{"save"}; }},
            {"menu_openfolder", [&] { return folders.urls.size() == 1; }},
            {"menu_ColroingSend", [&] { return s.asked == QStringList{"send"}; }},
            {"menu_ColoringView", [&] { return s.asked.size() == 1; }},
            {"N5", [&] { return s.asked.size() == 1; }},
            {"menu_Mail", [&] { return s.asked.size() == 1; }},
            {"Label_Error2", [&] { return s.asked.size() == 1; }},
            {"img1", [&] { return s.asked.size() == 1; }},
            {"N3", [&] { return s.form->AppState.Language == core::language::Russian; }},
            {"N4", [&] { return s.form->AppState.Language == core::language::English; }},
            {"Button_Stat", [&] { return s.form->Panel_Stat->isVisible(); }},
        };
        // The commands that open a dialog of their own: it is closed at once.
        const std::map<QString, QString> dialogs = {{"menu_options", "Fm_Options"},
                                                    {"menu_print", "Fm_Print"},
                                                    {"menu_Menu_About", "Fm_About"},
                                                    {"N18", "Fm_Update"},
                                                    {"menu_packs", "Fm_Packs"}};
        int dialogsShown = 0;
        const auto act = [&] {
            if (auto* action = s.form->findChild<QAction*>(control)) {
                action->trigger();
                return;
            }
            auto* widget = s.form->findChild<QWidget*>(control);
            QVERIFY(widget);
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
            widget->parentWidget()->show(); // the links show only when something is missing
            widget->resize(100, 20);
            widget->show();
            QTest::mouseClick(widget, Qt::LeftButton);
        };
        const auto ran = [&] {
            if (dialogs.count(control))
                return dialogsShown == 1;
            return done.at(control)();
        };

        ModalScript script;
        script.then(isGate, [](QWidget* w) {
            typeAndReturn(w->findChild<QLineEdit*>("Edit_Answer"), wrongAnswer(w));
            cancel(w);
        });
        if (control == "menu_exit") {
            QVERIFY(!endsTheLoop(act));
        } else {
            act();
            QVERIFY(!ran());
            QVERIFY(!dialogs.count(control) || !dialogsShown);
        }
        QVERIFY(script.finished());
        QCOMPARE(s.form->AppState.Language, language);
        QCOMPARE(s.form->N4->isChecked(), language == core::language::English);
        QVERIFY(s.asked.isEmpty() && folders.urls.isEmpty() && messages.messages.empty());

        script.then(isGate, answerRight);
        if (dialogs.count(control))
            script.then([&](QWidget* w) { return w->objectName() == dialogs.at(control); },
                        [&](QWidget* w) {
                            ++dialogsShown;
                            static_cast<QDialog*>(w)->reject();
                        });
        if (control == "menu_exit") {
            QVERIFY(endsTheLoop(act));
        } else {
            act();
            QVERIFY(ran());
        }
        QVERIFY(script.finished());
        // "Выход" closes the window as the close box does, with no second gate.
        QCOMPARE(s.form->isVisible(), control != "menu_exit");
        QCOMPARE(s.statWritten(), control == "menu_exit");
    }

    // "Детский замок" is a box of the group "Для малышей"; ticked, the lock is on as soon as
    // the options close, and the window is on the whole screen.
    void theBoxTurnsTheLockOnAtOnce() {
        Locked s(QStringLiteral("Мышка=0\r\nЭкран=0\r\n"));
        app::TFm_Options* options = s.program->options();
        QCheckBox* box = options->CheckBox_MouseOut;
        QCOMPARE(box->text(), QString("Детский замок"));
        QCOMPARE(box->parentWidget()->objectName(), QString("GroupBox_Album"));
        QCOMPARE(qobject_cast<QGroupBox*>(box->parentWidget())->title(), QString("Для малышей"));
        s.form->showAsSet();
        QVERIFY(QTest::qWaitFor([&] { return s.form->isMaximized(); }));

        ModalScript script;
        script.then([](QWidget* w) { return w->objectName() == "Fm_Options"; },
                    [](QWidget* w) {
                        QVERIFY(w->findChild<QCheckBox*>("CheckBox_MouseOut")->isVisible());
                        QTest::mouseClick(w->findChild<QCheckBox*>("CheckBox_MouseOut"),
                                          Qt::LeftButton);
                        QTest::mouseClick(w->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                    });
        s.form->findChild<QAction*>("menu_options")->trigger();
        QVERIFY(script.finished());
        QVERIFY(s.form->childLock().isOn());
        QVERIFY(QTest::qWaitFor([&] { return s.form->isFullScreen(); }));

        // From now on the options too are behind the gate; unticked there, the lock is off and
        // the window goes back to maximised, as "Программа на весь экран" is off.
        options->setProperty("answered", false); // the same dialog comes up again
        script.then(isGate, answerRight)
            .then([](QWidget* w) { return w->objectName() == "Fm_Options"; },
                  [](QWidget* w) {
                      QTest::mouseClick(w->findChild<QCheckBox*>("CheckBox_MouseOut"),
                                        Qt::LeftButton);
                      QTest::mouseClick(w->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                  });
        s.form->findChild<QAction*>("menu_options")->trigger();
        QVERIFY(script.finished());
        QVERIFY(!s.form->childLock().isOn());
        QVERIFY(QTest::qWaitFor([&] { return s.form->isMaximized(); }));
        QVERIFY(s.form->close()); // no gate any more
        QVERIFY(s.settingsFile().contains(core::toCp1251("Мышка=0\r\nЭкран=0\r\n")));
    }

    // Full screen when "Программа на весь экран" or the lock is on, maximised otherwise.
    void fullScreenFromTheSettings_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("defaults") << "" << true;
        QTest::newRow("full screen") << "Экран=1\r\n" << true;
        QTest::newRow("neither") << "Экран=0\r\nМышка=0\r\n" << false;
        QTest::newRow("the lock alone") << "Экран=0\r\nМышка=1\r\n" << true;
    }
    void fullScreenFromTheSettings() {
        QFETCH(QString, settings);
        QFETCH(bool, fullScreen);
        Locked s(settings);
        s.form->showAsSet();
        QVERIFY(QTest::qWaitFor(
            [&] { return fullScreen ? s.form->isFullScreen() : s.form->isMaximized(); }));
        QCOMPARE(s.form->isFullScreen(), fullScreen);
        if (fullScreen)
            QVERIFY(QTest::qWaitFor(
                [&] { return s.form->geometry() == s.form->screen()->geometry(); }));
    }

    // The pointer and the keyboard are held while the lock is on and a window of ours is in
    // front: the main window, and the gate too, wrong answers and all; the pointer always on the
    // main window. They are let go from the gate's right answer until the command it let through
    // ends, and while another program's window is in front; whatever closes, the main window is
    // back in front and held.
    void holdsWhileAWindowOfOursIsInFront() {
        Locked s;
        Held h(s.form->childLock());
        s.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.form));
        QVERIFY(QTest::qWaitFor([&] { return h.heldFor(s.form, s.form); }));

        bool heldByTheGate = false, heldAfterAWrongAnswer = false;
        ModalScript script;
        script.then(isGate, [&](QWidget* w) {
            heldByTheGate = QTest::qWaitFor([&] { return h.heldFor(w, s.form); });
            typeAndReturn(w->findChild<QLineEdit*>("Edit_Answer"), wrongAnswer(w));
            heldAfterAWrongAnswer = QTest::qWaitFor([&] { return h.heldFor(w, s.form); });
            cancel(w);
        });
        s.form->findChild<QAction*>("menu_options")->trigger();
        QVERIFY(script.finished());
        QVERIFY(heldByTheGate);
        QVERIFY(heldAfterAWrongAnswer);
        QVERIFY(QTest::qWaitForWindowActive(s.form));
        QVERIFY(QTest::qWaitFor([&] { return h.heldFor(s.form, s.form); }));

        bool freeForTheParent = false;
        script.then(isGate, answerRight)
            .then([](QWidget* w) { return w->objectName() == "Fm_Options"; },
                  [&](QWidget* w) {
                      freeForTheParent = QTest::qWaitFor([&] { return !h.held; });
                      static_cast<QDialog*>(w)->accept();
                  });
        s.form->findChild<QAction*>("menu_options")->trigger();
        QVERIFY(script.finished());
        QVERIFY(freeForTheParent);
        QVERIFY(QTest::qWaitForWindowActive(s.form));
        QVERIFY(QTest::qWaitFor([&] { return h.heldFor(s.form, s.form); }));

        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(QTest::qWaitFor([&] { return !h.held; }));
        s.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.form));
        QVERIFY(QTest::qWaitFor([&] { return h.heldFor(s.form, s.form); }));

        s.form->childLock().setOn(false);
        QVERIFY(!h.held);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        s.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.form));
        QCoreApplication::processEvents();
        QVERIFY(!h.held);
    }

    // The album's film button opens "Фильм раскраски" without the gate: a child's window, which
    // keeps the lock while it is in front. "Сохранить фильм..." shows the whole computer's files,
    // so it asks the gate, and only the right answer shows the save dialog, with nothing held.
    // "Закрыть" brings the main window back to the front, held.
    void theAlbumsFilmWindowKeepsTheLock() {
        Locked s;
        QStringList films;
        s.form->asks.chooseFilmFile = [&](const QString&) {
            films << (s.form->childLock().holding() ? "held" : "free");
            return QString();
        };
        const QPoint at = whitePoint(s.form->page().PageBitmap());
        s.form->PaintBox1MouseDown(Qt::LeftButton, at.x(), at.y());
        s.form->PaintBox1MouseUp(Qt::LeftButton, at.x(), at.y());
        s.randomPage(); // the coloured page goes to the album
        Held h(s.form->childLock());
        const int node = s.form->catalogue().albumNode() + 1;
        auto* button = qobject_cast<QToolButton*>(s.form->TreeView1->itemWidget(s.item(node), 1));
        QVERIFY(button);
        s.form->Button_FolderClick();
        ModalScript script;
        QTest::mouseClick(button, Qt::LeftButton);
        app::FilmWindow* w = s.form->filmWindow();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(QTest::qWaitFor([&] { return h.heldFor(w, s.form); }));

        bool heldByTheGate = false;
        script.then(isGate, [&](QWidget* gate) {
            heldByTheGate = QTest::qWaitFor([&] { return h.heldFor(gate, s.form); });
            QCOMPARE(gate->parentWidget(), w); // over the film window, not behind it
            cancel(gate);
        });
        QTest::mouseClick(w->Button_SaveFilm, Qt::LeftButton);
        QVERIFY(script.finished());
        QVERIFY(heldByTheGate);
        QVERIFY(films.isEmpty());
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(QTest::qWaitFor([&] { return h.heldFor(w, s.form); }));

        script.then(isGate, answerRight);
        QTest::mouseClick(w->Button_SaveFilm, Qt::LeftButton);
        QVERIFY(script.finished());
        QCOMPARE(films, QStringList{"free"});
        QVERIFY(QTest::qWaitFor([&] { return h.heldFor(w, s.form); }));

        QTest::mouseClick(w->Button_Close, Qt::LeftButton);
        QTRY_VERIFY(!s.form->filmWindow());
        QVERIFY(QTest::qWaitForWindowActive(s.form));
        QVERIFY(QTest::qWaitFor([&] { return h.heldFor(s.form, s.form); }));
    }

    // A page the album cannot take asks the parent; its "Сохранить как..." shows the whole
    // computer's files, so a child who presses it meets the gate first.
    void theAlbumsSaveAsAsksTheGate() {
        Locked s;
        const QString key = s.form->catalogue().pageKey(s.form->AppState.CurrentPageIndex);
        const QPoint at = whitePoint(s.form->page().PageBitmap());
        s.form->PaintBox1MouseDown(Qt::LeftButton, at.x(), at.y());
        s.form->PaintBox1MouseUp(Qt::LeftButton, at.x(), at.y());
        // A folder where the page's file would go: the album refuses the page.
        QVERIFY(QDir(s.form->AppState.folders.album).mkpath(library::Album::fileNameFor(key)));
        const auto isBox = [](QWidget* w) { return w->findChild<QPushButton*>("Button_SaveAs"); };
        const auto press = [](const char* button) {
            return [button](QWidget* w) {
                QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
            };
        };
        ModalScript script;
        script.then(isBox, press("Button_SaveAs"))
            .then(isGate, cancel)
            .then(isBox, press("Button_SaveAs"))
            .then(isGate, answerRight)
            .then(isBox, press("Button_Keep"));
        s.form->findChild<QAbstractButton*>("Button_RndRaskraska")->click();
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        QCOMPARE(s.asked, QStringList{"save"}); // once, after the right answer
    }

    // The answer box takes digits only.
    void theAnswerTakesDigitsOnly() {
        ParentsGate gate([] { return 0; });
        app::GateDialog dialog(gate);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (QChar ch : QStringLiteral("1а b2\t3x"))
            QTest::sendKeyEvent(QTest::Click, dialog.Edit_Answer, Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        QCOMPARE(dialog.Edit_Answer->text(), QString("123"));
        dialog.Edit_Answer->clear();
        dialog.Edit_Answer->insert(QStringLiteral("сто"));
        QCOMPARE(dialog.Edit_Answer->text(), QString());
    }

    // The gate's minimise button, where the window manager draws one, takes the window below
    // with it (as openbox does): both come back at once, and the gate still asks. With the lock
    // off a minimised window stays minimised.
    void nothingStaysMinimised() {
        Locked s;
        s.form->showAsSet();
        QVERIFY(QTest::qWaitForWindowExposed(s.form));
        bool gateBack = false;
        ModalScript script;
        script.then(isGate, [&](QWidget* w) {
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
            s.form->setWindowState(s.form->windowState() | Qt::WindowMinimized);
            gateBack = QTest::qWaitFor(
                [&] { return !w->isMinimized() && !s.form->isMinimized() && w->isVisible(); });
            cancel(w);
        });
        QVERIFY(!s.form->close());
        QVERIFY(script.finished());
        QVERIFY(gateBack);
        QVERIFY(s.form->isFullScreen());

        s.form->childLock().setOn(false);
        s.form->setWindowState(s.form->windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QTest::qWait(0);
        QVERIFY(s.form->isMinimized());
    }
};

RASKRASKA_TEST(TestParentsGate)
RASKRASKA_TEST(TestChildLock)
#include "test_child_lock.moc"

// A child at the keyboard in front of the parents' gate ("Для взрослых"): random key presses
// into the real dialog, for as many presses as asked, counting the answers the gate checked and
// those it let through. The gate's clock is moved on by hand past every shut time, so the
// child's 30 s waits cost nothing here (they are counted and shown instead).
//
//   bench_gate_keys [--model keyboard|digits] [--keys N] [--seed S]
//
// keyboard: every press one of the keys of a PC keyboard, each as likely (103: the menu key is
//           left out, as it opens the field's own menu, which would wait for a choice);
// digits:   a child who knows the digit keys: the ten digits and Enter, each as likely.
#include "app/gate_dialog.h"
#include "app/parents_gate.h"
#include "core/random_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

std::vector<Key> keyboard() {
    std::vector<Key> keys;
    for (char c = 'a'; c <= 'z'; ++c)
        keys.push_back({Qt::Key(Qt::Key_A + (c - 'a')), {}, QString(QChar(c))});
    for (char c = '0'; c <= '9'; ++c) {
        keys.push_back({Qt::Key(Qt::Key_0 + (c - '0')), {}, QString(QChar(c))});
        keys.push_back({Qt::Key(Qt::Key_0 + (c - '0')), Qt::KeypadModifier, QString(QChar(c))});
    }
    for (const auto& [key, text] :
         std::vector<std::pair<Qt::Key, char>>{{Qt::Key_QuoteLeft, '`'},
                                               {Qt::Key_Minus, '-'},
                                               {Qt::Key_Equal, '='},
                                               {Qt::Key_BracketLeft, '['},
                                               {Qt::Key_BracketRight, ']'},
                                               {Qt::Key_Backslash, '\\'},
                                               {Qt::Key_Semicolon, ';'},
                                               {Qt::Key_Apostrophe, '\''},
                                               {Qt::Key_Comma, ','},
                                               {Qt::Key_Period, '.'},
                                               {Qt::Key_Slash, '/'},
                                               {Qt::Key_Space, ' '}})
        keys.push_back({key, {}, QString(QChar(text))});
    for (const auto& [key, text] : std::vector<std::pair<Qt::Key, char>>{{Qt::Key_Slash, '/'},
                                                                         {Qt::Key_Asterisk, '*'},
                                                                         {Qt::Key_Minus, '-'},
                                                                         {Qt::Key_Plus, '+'},
                                                                         {Qt::Key_Period, '.'}})
        keys.push_back({key, Qt::KeypadModifier, QString(QChar(text))});
    keys.push_back({Qt::Key_Return, {}, QStringLiteral("\r")});
    keys.push_back({Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")});
    for (const Qt::Key key :
         {Qt::Key_Backspace,  Qt::Key_Tab,     Qt::Key_Escape, Qt::Key_Delete,   Qt::Key_Insert,
          Qt::Key_Home,       Qt::Key_End,     Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left,
          Qt::Key_Right,      Qt::Key_Up,      Qt::Key_Down,   Qt::Key_CapsLock, Qt::Key_NumLock,
          Qt::Key_ScrollLock, Qt::Key_Print,   Qt::Key_Pause,  Qt::Key_Shift,    Qt::Key_Shift,
          Qt::Key_Control,    Qt::Key_Control, Qt::Key_Alt,    Qt::Key_AltGr,    Qt::Key_Super_L,
          Qt::Key_Super_R})
        keys.push_back({key, {}, QString()});
    for (int f = 0; f < 12; ++f)
        keys.push_back({Qt::Key(Qt::Key_F1 + f), {}, QString()});
    return keys;
}

std::vector<Key> digits() {
    std::vector<Key> keys;
    for (char c = '0'; c <= '9'; ++c)
        keys.push_back({Qt::Key(Qt::Key_0 + (c - '0')), {}, QString(QChar(c))});
    keys.push_back({Qt::Key_Return, {}, QStringLiteral("\r")});
    return keys;
}

// The upper end of the 95 % (Wilson score) interval of a rate seen k times in n.
double upperBound(double k, double n) {
    const double z = 1.96, p = k / n;
    const double centre = p + z * z / (2 * n);
    const double spread = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n));
    return (centre + spread) / (1 + z * z / n);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QString model = QStringLiteral("keyboard");
    long long presses = 2'000'000;
    unsigned seed = 27;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString flag = QString::fromLocal8Bit(argv[i]);
        if (flag == QLatin1String("--model"))
            model = QString::fromLocal8Bit(argv[i + 1]);
        else if (flag == QLatin1String("--keys"))
            presses = std::atoll(argv[i + 1]);
        else if (flag == QLatin1String("--seed"))
            seed = unsigned(std::atol(argv[i + 1]));
    }
    const std::vector<Key> keys = model == QLatin1String("digits") ? digits() : keyboard();
    std::mt19937_64 child(seed);
    core::RandomSource::instance().setFixedSeed(seed); // the sums, the same every run

    qint64 now = 0;
    app::ParentsGate gate([&] { return now; });
    app::GateDialog dialog(gate);
    long long answers = 0, passes = 0, shuts = 0, openings = 0;

    QElapsedTimer wall;
    wall.start();
    const std::clock_t cpu = std::clock();
    for (long long n = 0; n < presses; ++n) {
        if (gate.shut()) {
            // The child waits the 30 s out; the gate, opened again, asks a new sum at once.
            now += gate.shutForMs();
            dialog.hide();
        }
        if (!dialog.isVisible()) {
            dialog.show(); // a new sum
            dialog.activateWindow();
            if (!QTest::qWaitForWindowActive(&dialog)) {
                std::fprintf(stderr, "the gate does not come to the front\n");
                return 1;
            }
            ++openings;
        }
        const int triesBefore = gate.triesLeft();
        const Key& key = keys[child() % keys.size()];
        // To the control that has the focus in the gate, as the window system sends it.
        QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::sendKeyEvent(QTest::Click, focus, key.key, key.text, key.modifiers);
        if (dialog.result() == QDialog::Accepted && !dialog.isVisible()) {
            ++answers;
            ++passes;
            dialog.setResult(QDialog::Rejected);
        } else if (gate.shut() && triesBefore == 1) {
            ++answers;
            ++shuts;
        } else if (gate.triesLeft() < triesBefore) {
            ++answers;
        }
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;

    std::printf("model %s, %lld key presses, seed %u\n", qPrintable(model), presses, seed);
    std::printf("gate opened %lld times, %lld answers checked, %lld shut for 30 s\n", openings,
                answers, shuts);
    std::printf("passed %lld times: %.3g per answer (95 %% upper bound %.3g), %.3g per key "
                "press\n",
                passes, answers ? double(passes) / double(answers) : 0.0,
                answers ? upperBound(double(passes), double(answers)) : 1.0,
                double(passes) / double(presses));
    // The time a child spends on it: three presses a second, and every shut gate waited out.
    const double hours = (double(presses) / 3 + double(shuts) * 30) / 3600;
    if (passes)
        std::printf("at 3 presses a second, waits included: one pass in %.1f hours\n",
                    hours / double(passes));
    else
        std::printf("at 3 presses a second, waits included: no pass in %.1f hours\n", hours);
    std::printf("wall %.1f s, cpu %.1f s\n", seconds, cpuSeconds);
    return 0;
}

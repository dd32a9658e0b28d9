#pragma once
// The parents' gate behind the child lock: a sum written in Russian words that an adult adds in
// the head and a child who cannot read cannot guess. No widgets here: the dialog shows it.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace app {

// A whole number from 0 to 999 in Russian words, as spoken ("сорок семь").
QString russianNumber(int n);

class ParentsGate {
public:
    static constexpr int Tries = 3;          // wrong answers in a row before the gate shuts
    static constexpr qint64 ShutMs = 30'000; // how long it then stays shut
    // Both terms have two digits and the sum three, so an answer is always three digits: a
    // child pressing digits at random hits it at most once in a thousand answers. The answers
    // from 100 to 198 are equally likely.
    static constexpr int Smallest = 21;
    static constexpr int Largest = 99;
    static constexpr int SmallestSum = 100;

    struct Sum {
        int a = 0;
        int b = 0;
        int answer() const { return a + b; }
        QString words() const; // "семьдесят шесть плюс пятьдесят девять"
        bool operator==(const Sum&) const = default;
    };

    enum class Verdict {
        Right,
        Wrong,  // a new sum is asked
        Shut,   // this was the last try: the gate is shut for ShutMs, then asks a new sum
        Closed, // the gate is shut; nothing was checked
        Empty,  // nothing was written; nothing was checked
    };

    // Milliseconds of a monotonic clock; tests move it by hand.
    using Clock = std::function<qint64()>;
    explicit ParentsGate(Clock clock = {});
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // A new sum, never the one asked last.
    const Sum& ask();
    const Sum& sum() const { return m_sum; }
    Verdict answer(const QString& text);

    bool shut() const { return shutForMs() > 0; }
    qint64 shutForMs() const;
    int triesLeft() const { return Tries - m_wrong; }

private:
    Clock m_clock;
    Sum m_sum;
    int m_wrong = 0;
    qint64 m_shutUntil = 0;
};

} // namespace app

/*
 * Draws an addition sum, spells it in Russian words and checks what is typed against it. ask()
 * replaces m_sum; answer() compares the text with it, counts misses in m_wrong and, at the limit,
 * sets m_shutUntil, which shutForMs() measures against the clock. Nothing here calls ask() at the
 * start and m_sum begins as 0 + 0, so ask() has to run before the sum is shown or answered.
 */
#include "app/parents_gate.h"

#include "core/random_source.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace app {

// Joins up to three table words: 347 gives hundreds[3], tens[4] and ones[7], while 115 gives
// hundreds[1] and teens[5].
QString russianNumber(int n) {
    static const char16_t* const ones[] = {u"ноль", u"один",  u"два",  u"три",    u"четыре",
                                           u"пять", u"шесть", u"семь", u"восемь", u"девять"};
    static const char16_t* const teens[] = {
        u"десять",     u"одиннадцать", u"двенадцать", u"тринадцать",   u"четырнадцать",
        u"пятнадцать", u"шестнадцать", u"семнадцать", u"восемнадцать", u"девятнадцать"};
    static const char16_t* const tens[] = {
        nullptr,      nullptr,       u"двадцать",  u"тридцать",    u"сорок",
        u"пятьдесят", u"шестьдесят", u"семьдесят", u"восемьдесят", u"девяносто"};
    static const char16_t* const hundreds[] = {nullptr,      u"сто",      u"двести",   u"триста",
                                               u"четыреста", u"пятьсот",  u"шестьсот", u"семьсот",
                                               u"восемьсот", u"девятьсот"};
    Q_ASSERT(n >= 0 && n <= 999);
    // The steps below add no word for a zero digit, so 0 itself would come out as an empty string.
    if (n == 0)
        return QString::fromUtf16(ones[0]);
    QStringList words;
    if (n >= 100)
        words << QString::fromUtf16(hundreds[n / 100]);
    const int rest = n % 100;
    if (rest >= 10 && rest < 20) {
        words << QString::fromUtf16(teens[rest - 10]);
    } else {
        if (rest >= 20)
            words << QString::fromUtf16(tens[rest / 10]);
        if (rest % 10)
            words << QString::fromUtf16(ones[rest % 10]);
    }
    return words.join(u' ');
}

QString ParentsGate::Sum::words() const {
    return russianNumber(a) + QStringLiteral(" плюс ") + russianNumber(b);
}

ParentsGate::ParentsGate(Clock clock)
    : m_clock(std::move(clock)) {
    if (!m_clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        m_clock = [started] { return started->elapsed(); };
    }
}

const ParentsGate::Sum& ParentsGate::ask() {
    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    // The answer first, each as likely, so no answer comes up more often than 1 in 99; then
    // its first term among those that leave a second one of two digits.
    Sum next;
    // A retry draws the answer anew too, since 198 has the single sum 99 + 99.
    do {
        const int answer = SmallestSum + random.below(2 * Largest - SmallestSum + 1);
        // For 150 the first term runs from 51 to 99, for 100 from 21 to 79, and for 198 it can
        // only be 99.
        const int low = std::max(Smallest, answer - Largest);
        const int high = std::min(Largest, answer - Smallest);
        next.a = low + random.below(high - low + 1);
        next.b = answer - next.a;
    } while (next == m_sum);
    m_sum = next;
    return m_sum;
}

qint64 ParentsGate::shutForMs() const {
    return std::max<qint64>(0, m_shutUntil - m_clock());
}

ParentsGate::Verdict ParentsGate::answer(const QString& text) {
    if (shut())
        return Verdict::Closed;
    const QString written = text.trimmed();
    if (written.isEmpty())
        return Verdict::Empty;
    if (written == QString::number(m_sum.answer())) {
        m_wrong = 0;
        return Verdict::Right;
    }
    // Each miss replaces the sum, the last one too, so the gate opens again on a fresh one.
    ask();
    if (++m_wrong < Tries)
        return Verdict::Wrong;
    m_wrong = 0;
    m_shutUntil = m_clock() + ShutMs;
    return Verdict::Shut;
}

} // namespace app

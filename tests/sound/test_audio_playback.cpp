// Real audio through the program's own player: a private PulseAudio server with a null sink
// (scripts/with-pulse.sh) is recorded from its monitor while clips are requested.
#include "test_registry.h"

#include "sound/clip_set.h"
#include "sound/qt_clip_player.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <vector>

namespace {

constexpr int RecordRate = 44100;
constexpr int Loud = 655; // 2% of full scale: well above the silence of an idle null sink

struct Span {
    double start = 0; // seconds from the request
    double length = 0;
    bool found() const { return length > 0; }
};

// The stretch from the first to the last sample above Loud in mono 16-bit samples.
Span loudSpan(const qint16* samples, qsizetype count, int rate, int channels) {
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(samples[i]) > Loud) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return {};
    return {double(first / channels) / rate, double((last - first) / channels + 1) / rate};
}

// The loud span of clips played in turn ("S1+pages/ru/NAME"), as one clip.
Span clipSpan(const QString& names) {
    QList<sound::WavClip> parts;
    for (const QString& name : names.split(QLatin1Char('+')))
        if (const auto part = sound::ClipSet::load(name))
            parts << *part;
    const auto clip = sound::WavClip::join(parts);
    if (!clip)
        return {};
    return loudSpan(reinterpret_cast<const qint16*>(clip->pcm.constData()), clip->pcm.size() / 2,
                    clip->format.sampleRate(), clip->format.channelCount());
}

// parec writes the sink's monitor as raw samples; the byte count at a request marks where that
// request lies in the recording, whatever the scheduler did meanwhile.
class Recorder {
public:
    explicit Recorder(const QString& sink) {
        m_parec.setProgram(QStringLiteral("parec"));
        m_parec.setArguments({QStringLiteral("-d"), sink + QStringLiteral(".monitor"),
                              QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                              QStringLiteral("--rate=%1").arg(RecordRate),
                              QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        m_parec.start();
    }
    ~Recorder() {
        m_parec.kill();
        m_parec.waitForFinished(3000);
    }
    bool waitUntilFlowing() {
        if (!m_parec.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && m_data.size() < RecordRate / 5; ++i)
            collect(50);
        return m_data.size() >= RecordRate / 5;
    }
    qsizetype mark() {
        collect(0);
        return m_data.size() / 2;
    }
    void collect(int ms) {
        QTest::qWait(ms);
        m_data += m_parec.readAllStandardOutput();
    }
    // The loud span of the recording from one mark to the next.
    Span spanBetween(qsizetype from, qsizetype to) const {
        const auto* samples = reinterpret_cast<const qint16*>(m_data.constData());
        to = std::min(to, m_data.size() / 2);
        return loudSpan(samples + from, to - from, RecordRate, 1);
    }

private:
    QProcess m_parec;
    QByteArray m_data;
};

} // namespace

class TestAudioPlayback : public QObject {
    Q_OBJECT
private slots:
    void playsAndStopsRealAudio();
    void deadSoundServerNeverHangs();
};

void TestAudioPlayback::playsAndStopsRealAudio() {
    const QString sink = qEnvironmentVariable("RASKRASKA_PULSE_SINK");
    if (sink.isEmpty())
        QSKIP("needs the private sound server: run under scripts/with-pulse.sh (scripts/test.sh "
              "does so)");
    Recorder recorder(sink);
    QVERIFY2(recorder.waitUntilFlowing(), "parec recorded nothing from the null sink's monitor");

    enum Kind { Once, InTurn, Loop, Stop };
    struct Step {
        Kind kind;
        const char* clip;
        int holdMs;
    };
    // A chime, a word, a chime and a page's name as one sound, a loop cut off by a one-shot
    // clip, a loop cut off by a stop.
    const std::vector<Step> steps{{Once, "S1", 1300},
                                  {Once, "en_red", 1000},
                                  {InTurn, "S1+pages/ru/Проверочный ёжик", 2600},
                                  {Loop, "sndstir", 700},
                                  {Once, "S3", 1000},
                                  {Loop, "sndfuse", 1200},
                                  {Stop, "", 800}};
    sound::QtClipPlayer player;
    std::vector<qsizetype> marks;
    for (const Step& step : steps) {
        marks.push_back(recorder.mark());
        const QString clip = QString::fromUtf8(step.clip);
        if (step.kind == Stop)
            player.stopAll();
        else if (step.kind == Loop)
            player.playLooped(clip);
        else if (step.kind == InTurn)
            player.playInTurn(clip.split(QLatin1Char('+')));
        else
            player.playOnce(clip);
        recorder.collect(step.holdMs);
    }
    marks.push_back(recorder.mark());

    // The device's own latency is a few tens of milliseconds; allow a little more.
    constexpr double Slack = 0.15;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const Span heard = recorder.spanBetween(marks[i], marks[i + 1]);
        const QByteArray what = QByteArray(step.kind == Stop ? "stop" : step.clip) +
                                ": heard from " + QByteArray::number(heard.start, 'f', 3) +
                                " s for " + QByteArray::number(heard.length, 'f', 3) + " s";
        qInfo("%s", what.constData());
        if (step.kind == Stop) {
            // Whatever was still in flight ends at once: the loop is silenced.
            QVERIFY2(heard.start + heard.length < Slack, what);
            continue;
        }
        QVERIFY2(heard.found(), "nothing was heard: " + what);
        if (step.kind == Once || step.kind == InTurn) {
            const double own = clipSpan(QString::fromUtf8(step.clip)).length;
            // The whole clip and no more: a loop before it did not keep playing underneath.
            QVERIFY2(heard.length > own - Slack && heard.length < own + Slack, what);
        } else {
            // Longer than one pass of the clip: it loops until the next request.
            const double hold = step.holdMs / 1000.0;
            const double once = sound::ClipSet::load(QString::fromLatin1(step.clip))->seconds();
            QVERIFY2(heard.length > 1.5 * once, what);
            QVERIFY2(heard.start + heard.length > hold - Slack, what);
        }
    }
}

// A machine without a sound server must still draw: every request returns and the program goes
// on in silence. Qt keeps one sound connection per process, so a child process gets the dead
// server.
void TestAudioPlayback::deadSoundServerNeverHangs() {
    const QString tool = QStringLiteral(RASKRASKA_BIN_DIR "/clip_play");
    QVERIFY2(QFile::exists(tool), "build the clip_play target first");
    QTemporaryDir dir; // an empty folder: nothing listens on the socket named in it
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"),
               QStringLiteral("unix:") + dir.filePath(QStringLiteral("native")));
    child.setProcessEnvironment(env);
    child.start(tool, {QStringLiteral("--hold"), QStringLiteral("50"), QStringLiteral("S1"),
                       QStringLiteral("en_red"), QStringLiteral("nosuchclip")});
    // Not a speed limit: a generous bound that only a hang exceeds.
    const bool finished = child.waitForFinished(20000);
    if (!finished)
        child.kill();
    const QByteArray output = child.readAllStandardOutput();
    qInfo("%s", output.trimmed().replace('\n', "; ").constData());
    QVERIFY2(finished, "clip_play hung without a sound server");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(output.count("request returned"), 3);
}

RASKRASKA_TEST(TestAudioPlayback)
#include "test_audio_playback.moc"

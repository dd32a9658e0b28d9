// The built-in clips themselves: every one decodes to the format its use needs, and every name
// the program asks for is there.
#include "test_registry.h"

#include "panel/tools.h"
#include "sound/clip_set.h"
#include "sound/spoken_words.h"

#include <QTest>
#include <QtEndian>

namespace {

// A RIFF/WAVE file built by hand, so each damaged variant differs in one field only.
QByteArray wav(quint16 tag, quint16 channels, quint32 rate, quint16 bits, QByteArray data,
               int dataSizeSlack = 0, const QByteArray& extraChunk = {}) {
    auto u16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const quint16 align = quint16(channels * bits / 8);
    QByteArray body = "WAVE" + extraChunk + "fmt " + u32(16) + u16(tag) + u16(channels) +
                      u32(rate) + u32(rate * align) + u16(align) + u16(bits) + "data" +
                      u32(quint32(data.size() + dataSizeSlack)) + data;
    return "RIFF" + u32(quint32(body.size())) + body;
}

} // namespace

class TestAudioClips : public QObject {
    Q_OBJECT
private slots:
    void builtInFormats_data();
    void builtInFormats();
    void everyRequestedClipExists();
    void parse_data();
    void parse();
};

void TestAudioClips::builtInFormats_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels"); // 0: mono or stereo
    QTest::addColumn<double>("shortest");
    QTest::addColumn<double>("longest");
    struct Special {
        const char* name;
        int rate, channels;
        double seconds;
    };
    // The chimes and loops have fixed formats and lengths; every other clip is a word.
    const Special specials[] = {{"S1", 22050, 1, 0.86},
                                {"S3", 16000, 1, 0.55},
                                {"SNDFUSE", 11025, 1, 0.49},
                                {"SNDSTIR", 44100, 2, 0.27},
                                {"DEFAULT", 44100, 1, 0.45}};
    const QStringList names = sound::ClipSet::names();
    // 68 clips asked for by name, the stamp-set heart, the fallback sound and the hole word in
    // both languages.
    QCOMPARE(names.size(), 72);
    for (const QString& name : names) {
        const auto special = std::find_if(std::begin(specials), std::end(specials),
                                          [&](const Special& s) { return name == s.name; });
        if (special != std::end(specials))
            QTest::newRow(qPrintable(name)) << name << special->rate << special->channels
                                            << special->seconds - 0.01 << special->seconds + 0.01;
        else
            QTest::newRow(qPrintable(name)) << name << 44100 << 0 << 0.3 << 1.9;
    }
}

void TestAudioClips::builtInFormats() {
    QFETCH(QString, name);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    QCOMPARE(name, name.toUpper());
    const auto clip = sound::ClipSet::load(name);
    QVERIFY2(clip, "not a 16-bit PCM WAV file");
    QCOMPARE(clip->format.sampleFormat(), QAudioFormat::Int16);
    QCOMPARE(clip->format.sampleRate(), rate);
    if (channels)
        QCOMPARE(clip->format.channelCount(), channels);
    QVERIFY(clip->format.channelCount() == 1 || clip->format.channelCount() == 2);
    QVERIFY2(clip->seconds() >= shortest && clip->seconds() <= longest,
             qPrintable(QString::number(clip->seconds())));
}

void TestAudioClips::everyRequestedClipExists() {
    QStringList requested{sound::clip::PageLoaded, sound::clip::AreaFilled, sound::clip::SprayLoop,
                          sound::clip::EraserLoop, sound::ClipSet::DefaultClip};
    auto add = [&](const sound::Word& w) { requested << w.rus << w.eng; };
    for (const auto& row : panel::spokenNames())
        add(row.word);
    add(sound::shapesToolWord());
    for (const auto& size : sound::penSizes())
        add(size.word);
    for (const auto& shape : sound::shapeChoices())
        add(shape.word);
    add(sound::actionWord(sound::Action::Rotate));
    add(sound::actionWord(sound::Action::Hole));
    for (int set = 0; set <= 8; ++set)
        if (const auto word = sound::stampSetWord(set))
            add(*word);
    requested.removeAll(QString());
    requested.removeDuplicates();
    // The word tables, chimes and loops name 68 clips; "serdce" is ours; the fallback makes 70;
    // the hole word adds two.
    QCOMPARE(requested.size(), 72);
    for (const QString& name : requested) {
        QVERIFY2(sound::ClipSet::contains(name), qPrintable(name));
        QVERIFY2(sound::ClipSet::contains(name.toLower()), qPrintable(name));
        QCOMPARE(sound::ClipSet::resolve(name), name.toUpper());
    }
    QVERIFY(!sound::ClipSet::contains(QStringLiteral("nosuch")));
    QCOMPARE(sound::ClipSet::resolve(QStringLiteral("nosuch")), sound::ClipSet::DefaultClip);
}

void TestAudioClips::parse_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("frames");         // -1: refused
    const QByteArray fourFrames(16, '\x01'); // 4 stereo frames, 2 bytes a sample
    QTest::newRow("stereo PCM") << wav(1, 2, 44100, 16, fourFrames) << 4;
    QTest::newRow("mono PCM") << wav(1, 1, 11025, 16, fourFrames) << 8;
    QTest::newRow("odd extra chunk before fmt")
        << wav(1, 2, 44100, 16, fourFrames, 0, QByteArray("LIST\x03\0\0\0abc\0", 12)) << 4;
    QTest::newRow("half a frame at the end is dropped")
        << wav(1, 2, 44100, 16, fourFrames + "xy") << 4;
    QTest::newRow("data chunk runs past the end") << wav(1, 2, 44100, 16, fourFrames, 8) << -1;
    QTest::newRow("size field near 4 GiB") << wav(1, 2, 44100, 16, fourFrames, -17) << -1;
    QTest::newRow("8-bit") << wav(1, 1, 44100, 8, fourFrames) << -1;
    QTest::newRow("compressed (ADPCM)") << wav(2, 1, 44100, 16, fourFrames) << -1;
    QTest::newRow("three channels") << wav(1, 3, 44100, 16, QByteArray(18, 1)) << -1;
    QTest::newRow("no samples") << wav(1, 1, 44100, 16, {}) << -1;
    QTest::newRow("zero rate") << wav(1, 1, 0, 16, fourFrames) << -1;
    QTest::newRow("not RIFF") << QByteArray("RIFX") + wav(1, 1, 44100, 16, fourFrames).mid(4) << -1;
    QTest::newRow("header only") << wav(1, 1, 44100, 16, fourFrames).left(30) << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TestAudioClips::parse() {
    QFETCH(QByteArray, file);
    QFETCH(int, frames);
    const auto clip = sound::WavClip::parse(file);
    QCOMPARE(clip.has_value(), frames >= 0);
    if (clip)
        QCOMPARE(clip->frames(), frames);
}

RASKRASKA_TEST(TestAudioClips)
#include "test_audio_clips.moc"

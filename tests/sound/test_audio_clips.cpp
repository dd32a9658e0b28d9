// The built-in clips themselves: every one decodes to the format its use needs, and every name
// the program asks for is there.
#include "test_registry.h"

#include "panel/tools.h"
#include "sound/clip_set.h"
#include "sound/spoken_words.h"

#include "core/vocabulary.h"
#include "panel/picture_lists.h"

#include <QDirIterator>
#include <QTest>
#include <QtEndian>
#include <algorithm>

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

// Every clip the word tables, chimes and loops ask for; `first` gets the words the program has
// spoken from the start (44100 Hz), the rest were added later at espeak-ng's own 22050 Hz.
QStringList requestedClips(QStringList* first = nullptr) {
    QStringList requested{sound::clip::PageLoaded,   sound::clip::AreaFilled,
                          sound::clip::SprayLoop,    sound::clip::EraserLoop,
                          sound::clip::PageFinished, sound::ClipSet::DefaultClip};
    QStringList earlier;
    auto add = [&](const sound::Word& w, bool old) {
        requested << w.rus << w.eng;
        if (old)
            earlier << w.rus.toUpper() << w.eng.toUpper();
    };
    for (const auto& row : panel::spokenNames())
        add(row.word, true);
    add(sound::shapesToolWord(), true);
    for (const auto& size : sound::penSizes())
        add(size.word, true);
    for (const auto& shape : sound::shapeChoices())
        add(shape.word, true);
    add(sound::actionWord(sound::Action::Rotate), true);
    add(sound::actionWord(sound::Action::Hole), true);
    add(sound::actionWord(sound::Action::StepBack), false);
    add(sound::actionWord(sound::Action::StepForward), false);
    for (int set = 0; set <= 8; ++set)
        if (const auto word = sound::stampSetWord(set))
            add(*word, set <= 4);
    add({sound::stampSetWord(6)->rus, {}}, true); // the autumn leaves' Russian word is old
    for (int texture = 0; texture <= panel::TextureCount; ++texture)
        add(*sound::textureWord(texture), false);
    requested.removeAll(QString());
    requested.removeDuplicates();
    if (first) {
        earlier.removeAll(QString());
        *first = earlier;
    }
    return requested;
}

} // namespace

class TestAudioClips : public QObject {
    Q_OBJECT
private slots:
    void builtInFormats_data();
    void builtInFormats();
    void everyRequestedClipExists();
    void pageClipsJoinTheChime();
    void join_data();
    void join();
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
    const Special specials[] = {{"S1", 22050, 1, 0.86},      {"S3", 16000, 1, 0.55},
                                {"SNDFUSE", 11025, 1, 0.49}, {"SNDSTIR", 44100, 2, 0.27},
                                {"FANFARE", 44100, 1, 1.3},  {"DEFAULT", 44100, 1, 0.45}};
    const QStringList names = sound::ClipSet::names();
    // 68 clips asked for by name, the stamp-set heart, the fallback sound and the hole word in
    // both languages; then the fanfare, "Назад" and "Вперед", the plain colour, the 64 textures
    // and the stamp sets that had no word, in both languages.
    QCOMPARE(names.size(), 214);
    QStringList first;
    requestedClips(&first);
    for (const QString& name : names) {
        const auto special = std::find_if(std::begin(specials), std::end(specials),
                                          [&](const Special& s) { return name == s.name; });
        if (special != std::end(specials))
            QTest::newRow(qPrintable(name)) << name << special->rate << special->channels
                                            << special->seconds - 0.01 << special->seconds + 0.01;
        else if (first.contains(name))
            QTest::newRow(qPrintable(name)) << name << 44100 << 0 << 0.3 << 1.9;
        else
            QTest::newRow(qPrintable(name)) << name << 22050 << 1 << 0.3 << 1.9;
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
    const QStringList requested = requestedClips();
    // The word tables, chimes and loops name 68 clips; "serdce" is ours; the fallback makes 70;
    // the hole word adds two; the fanfare, the steps, the plain colour, the textures and the
    // stamp sets without a word 142.
    QCOMPARE(requested.size(), 214);
    for (const QString& name : requested) {
        QVERIFY2(sound::ClipSet::contains(name), qPrintable(name));
        QVERIFY2(sound::ClipSet::contains(name.toLower()), qPrintable(name));
        QCOMPARE(sound::ClipSet::resolve(name), name.toUpper());
    }
    // And nothing is built in that no choice plays.
    QStringList asked = requested;
    std::transform(asked.begin(), asked.end(), asked.begin(),
                   [](const QString& n) { return n.toUpper(); });
    QStringList stored = sound::ClipSet::names();
    asked.sort();
    stored.sort();
    QCOMPARE(asked, stored);
    QVERIFY(!sound::ClipSet::contains(QStringLiteral("nosuch")));
    QCOMPARE(sound::ClipSet::resolve(QStringLiteral("nosuch")), sound::ClipSet::DefaultClip);
}

// The pages' names (the test's own two here; the program's made from the packs) play straight
// after the page chime, as one clip: so each has the chime's format.
void TestAudioClips::pageClipsJoinTheChime() {
    const auto chime = sound::ClipSet::load(sound::clip::PageLoaded);
    QVERIFY(chime);
    int pages = 0;
    QDirIterator it(QStringLiteral(":/clips/pages"), {QStringLiteral("*.wav")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const QString language = file.dir().dirName();
        const QString name = QStringLiteral("pages/%1/%2").arg(language, file.completeBaseName());
        QVERIFY2(language == QLatin1String("ru") || language == QLatin1String("en"),
                 qPrintable(file.filePath()));
        QCOMPARE(sound::ClipSet::pageClip(language == QLatin1String("ru") ? core::language::Russian
                                                                          : core::language::English,
                                          file.completeBaseName()),
                 name);
        const auto clip = sound::ClipSet::load(name);
        QVERIFY2(clip, qPrintable(name));
        QCOMPARE(clip->format, chime->format);
        QVERIFY2(clip->seconds() >= 0.3 && clip->seconds() <= 2.5,
                 qPrintable(QString::number(clip->seconds())));
        const auto joined = sound::WavClip::join({*chime, *clip});
        QVERIFY(joined);
        QCOMPARE(joined->frames(), chime->frames() + clip->frames());
        ++pages;
    }
    QVERIFY(pages > 0);
    // A page name is found exactly as stored; its case is the caption's.
    QCOMPARE(sound::ClipSet::pageClip(core::language::Russian, QStringLiteral("Проверочный ёжик")),
             QStringLiteral("pages/ru/Проверочный ёжик"));
    QVERIFY(sound::ClipSet::pageClip(core::language::Russian, QStringLiteral("ПРОВЕРОЧНЫЙ ЁЖИК"))
                .isEmpty());
    QVERIFY(sound::ClipSet::pageClip(QStringLiteral("de"), QStringLiteral("Проверочный ёжик"))
                .isEmpty());
    QVERIFY(!sound::ClipSet::names().contains(QStringLiteral("pages")));
}

void TestAudioClips::join_data() {
    QTest::addColumn<QList<sound::WavClip>>("clips");
    QTest::addColumn<int>("frames"); // -1: refused
    auto clip = [](int rate, int channels, int frames) {
        sound::WavClip c;
        c.format.setSampleRate(rate);
        c.format.setChannelCount(channels);
        c.format.setSampleFormat(QAudioFormat::Int16);
        c.pcm = QByteArray(frames * channels * 2, char(frames));
        return c;
    };
    QTest::newRow("one") << QList{clip(22050, 1, 5)} << 5;
    QTest::newRow("chime and word") << QList{clip(22050, 1, 5), clip(22050, 1, 7)} << 12;
    QTest::newRow("three in stereo")
        << QList{clip(44100, 2, 1), clip(44100, 2, 2), clip(44100, 2, 3)} << 6;
    QTest::newRow("another rate") << QList{clip(22050, 1, 5), clip(44100, 1, 7)} << -1;
    QTest::newRow("another channel count") << QList{clip(44100, 1, 5), clip(44100, 2, 7)} << -1;
    QTest::newRow("none") << QList<sound::WavClip>{} << -1;
}

void TestAudioClips::join() {
    QFETCH(QList<sound::WavClip>, clips);
    QFETCH(int, frames);
    const auto joined = sound::WavClip::join(clips);
    QCOMPARE(joined.has_value(), frames >= 0);
    if (!joined)
        return;
    QCOMPARE(joined->frames(), frames);
    QCOMPARE(joined->format, clips.front().format);
    // In their order: the first clip's samples come first.
    QByteArray expected;
    for (const sound::WavClip& c : clips)
        expected += c.pcm;
    QCOMPARE(joined->pcm, expected);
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

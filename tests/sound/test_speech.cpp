// Which clip plays when: the decisions of Speech, driven through a recorder of player requests.
#include "test_registry.h"

#include "core/app_state.h"
#include "panel/tools.h"
#include "recording_player.h"
#include "sound/speech.h"

#include <QTest>

// Drives Speech from a table: requests_data lists scripts with the player requests they must
// cause, and requests runs one script per row, turning each step into a call and comparing what
// the player recorded. State, player and Speech are built anew for every row, so no loop, language
// or sound setting carries over to the next. To cover a new case, add a row; a new kind of step
// also needs a branch in requests.
class TestSpeech : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with requests by the _data suffix and runs it first, so the two must be
    // renamed together.
    void requests_data();
    void requests();
};

// Each case is a script of steps run against a fresh state (tool "Заливать", language "rus",
// sounds on) and the requests the player must see, in order:
//   lang X | tool X | off | on        change the state or the sound-off box
//   tick | untick                     a click on the sound-off box: off or on, and it is told
//   name X | clip X | word RUS ENG    SpeakName, PlayClip, SpeakWord ("-" for an empty clip)
//   pen N | shape X | rotate | stamp N  SpeakWord with the word of pen size N (0 the largest),
//                                     a shape literal, the rotate action or a stamp set
//   texture N | back | forward        SpeakWord with the word of texture choice N (0 the plain
//                                     colour), of "Назад" or of "Вперед"
//   page KEY | finished               SpeakPage with a catalogue page key; celebrate
//   start | stop                      StartToolLoop, StopToolLoop (a press and a release)
void TestSpeech::requests_data() {
    // The column names and types must match the QFETCH lines in requests, and the order here is
    // the order in which row streams its values.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("expected");
    // An empty expected list is a real check: the player must receive no request at all.
    auto row = [](const char* name, QStringList script, QStringList expected) {
        QTest::newRow(name) << script << expected;
    };
    row("colour word, Russian", {"name Красный"}, {"once RED"});
    row("colour word, English", {"lang eng", "name Голубой"}, {"once EN_BLUELIGHT"});
    row("tool word", {"name Штамп"}, {"once VOLSHEBNIK"});
    row("multicolour", {"lang eng", "name Цветной"}, {"once EN_RANDOM"});
    // One name causes two requests here, and their order matters: the colour first, then the word
    // of the current tool.
    row("swatch under the shapes tool: colour, then the shapes word",
        {"tool Фигуры", "name Зеленый"}, {"once GREEN", "once FIGURA"});
    row("same in English", {"lang eng", "tool Фигуры", "name Белый"},
        {"once EN_WHITE", "once EN_FIGURES"});
    // The name is the shapes word already, so the follow-up of the row above must not say it
    // twice.
    row("the shapes tool itself: the shapes word once", {"tool Фигуры", "name Фигуры"},
        {"once FIGURA"});
    row("a name outside the table says nothing", {"name all"}, {});
    // The near misses are a small first letter, a trailing space and "ё" in place of "е". The
    // space survives because requests passes on everything after the first space of a step.
    row("names compare exactly", {"name красный", "name Желтый ", "name Жёлтый"}, {});
    row("sound off: no word, no chime",
        {"off", "name Красный", "clip S1", "word big en_big", "tool Фигуры", "name Фигуры"}, {});
    row("sound off: no loop either", {"off", "tool Болончик", "start", "stop"}, {});
    // The first "stop" comes from the tick. The second start is silent because sound is now off,
    // yet the release after it still sends the second "stop".
    row("ticking the box stops a loop already playing",
        {"tool Стирать", "start", "tick", "start", "stop"}, {"loop SNDSTIR", "stop", "stop"});
    // Both clicks call soundSwitched, but only the one that turns sound off may send a stop.
    row("ticking the box cuts a word off; clearing it stops nothing",
        {"name Синий", "tick", "untick", "name Синий"}, {"once BLUE", "stop", "once BLUE"});
    // Unlike tick and untick, "off" and "on" change the setting without telling Speech, so no stop
    // is expected between the words.
    row("switching sound on again speaks the next word", {"off", "name Синий", "on", "name Синий"},
        {"once BLUE"});
    row("eraser press after a word: the loop follows the word",
        {"tool Стирать", "name Стирать", "start", "stop"},
        {"once SOUND_STTIR", "loop SNDSTIR", "stop"});
    row("every press starts the loop again", {"tool Болончик", "start", "start", "stop"},
        {"loop SNDFUSE", "loop SNDFUSE", "stop"});
    row("release before any loop was started stops nothing", {"tool Болончик", "stop", "stop"}, {});
    // The start sends no request for this tool, yet the release afterwards does send a stop, which
    // cuts S3 off. Compare the row above, where no start came first and releases send nothing.
    row("a press with another tool plays no loop, but later releases stop all sound",
        {"tool Рисовать", "start", "clip S3", "stop"}, {"once S3", "stop"});
    row("a stop also cuts off a word", {"tool Болончик", "start", "name Красный", "stop"},
        {"loop SNDFUSE", "once RED", "stop"});
    row("chimes are the same in English", {"lang eng", "clip S1", "clip S3"},
        {"once S1", "once S3"});
    row("clip names are looked up without regard to case", {"clip en_Red", "clip SKY"},
        {"once EN_RED", "once SKY"});
    // The step "clip " gives PlayClip an empty name, and that too falls back to the default sound.
    // An empty word given to SpeakWord stays silent instead.
    row("a clip the set lacks plays the default sound", {"clip nosuch", "clip "},
        {"once DEFAULT", "once DEFAULT"});
    row("pen sizes", {"pen 0", "pen 1", "pen 4", "lang eng", "pen 2", "pen 3"},
        {"once GIGANT", "once BIG", "once MALUS", "once EN_MIDEL", "once EN_LITEL"});
    row("shapes and rotate", {"shape Ромб", "lang eng", "shape Многоугольник", "rotate"},
        {"once ROMB", "once EN_POLYGON", "once EN_ROTATE"});
    row("shape literals", {"shape Круг", "shape Трапеция"}, {"once KRUG", "once TRAPECIA"});
    row("stamp sets in Russian", {"stamp 1", "stamp 4", "stamp 6"},
        {"once SNEG", "once SERDCE", "once LISTIKO"});
    row("stamp sets in English", {"lang eng", "stamp 2", "stamp 6"},
        {"once EN_LISTOCHEK", "once EN_LEAF"});
    row("every stamp set speaks, in both languages",
        {"stamp 5", "stamp 7", "stamp 8", "lang eng", "stamp 4", "stamp 5", "stamp 6", "stamp 7",
         "stamp 8"},
        {"once BABOCHKI", "once FRUKTY", "once YAGODY", "once EN_HARD", "once EN_BUTTERFLIES",
         "once EN_LEAF", "once EN_FRUIT", "once EN_BERRIES"});
    // The silence comes from the lookup: stampSetWord has no word for these numbers, so requests
    // never calls SpeakWord.
    row("no set chosen, or one that does not exist: silence", {"stamp 0", "stamp 9", "stamp -1"},
        {});
    row("textures by what they show",
        {"texture 1", "texture 4", "texture 64", "lang eng", "texture 15", "texture 59"},
        {"once TEX01", "once TEX04", "once TEX64", "once EN_TEX15", "once EN_TEX59"});
    row("the plain-colour button", {"texture 0", "lang eng", "texture 0"},
        {"once BEZ_UZORA", "once EN_NO_PATTERN"});
    row("no texture past the row", {"texture 65", "texture -1"}, {});
    row("back and forward", {"back", "forward", "lang eng", "back", "forward"},
        {"once NAZAD", "once VPERED", "once EN_BACK", "once EN_FORWARD"});
    row("sound off: textures, steps and stamp sets are silent too",
        {"off", "texture 3", "back", "forward", "stamp 7", "page pak:Лес.pak/Проверочная ёлка"},
        {});
    // The spoken name is the part after the slash, so two different paks share one clip. The
    // language picks the folder, and chime and name arrive as a single request.
    row("a page with its name: the chime, then the name",
        {"page pak:Лес.pak/Проверочная ёлка", "lang eng", "page pak:Другой.pak/Проверочная ёлка"},
        {"once S1 then pages/ru/Проверочная ёлка", "once S1 then pages/en/Проверочная ёлка"});
    // The Russian name is not used as a substitute in English; only the chime remains.
    row("a page named only in Russian chimes in English",
        {"page pak:Лес.pak/Проверочный ёжик", "lang eng", "page pak:Лес.pak/Проверочный ёжик"},
        {"once S1 then pages/ru/Проверочный ёжик", "once S1"});
    // In order: a caption with no clip, an empty key, another prefix, no prefix, and a small first
    // letter. The last three resemble a caption that does have a clip, so the form of the key and
    // exact case decide.
    row("pages without a name only chime",
        {"page pak:Лес.pak/Нет такой", "page ", "page own:Проверочная ёлка",
         "page Проверочная ёлка", "page pak:Лес.pak/проверочная ёлка"},
        {"once S1", "once S1", "once S1", "once S1", "once S1"});
    // Joined to pages/ru/, the first caption would lead back to a clip that exists, so finding a
    // file is not enough to have it spoken.
    row("a caption that steps out of its folder names nothing",
        {"page pak:Лес.pak/../ru/Проверочная ёлка", "page pak:Лес.pak/..", "page pak:Лес.pak/"},
        {"once S1", "once S1", "once S1"});
    row("a finished page", {"finished", "lang eng", "finished"}, {"once FANFARE", "once FANFARE"});
    row("sound off: no fanfare", {"off", "finished"}, {});
    // The Russian word is present but is not used in place of the missing English one.
    row("an empty English word says nothing", {"lang eng", "word listiko -"}, {});
    row("English, then Russian again: the next word is Russian",
        {"lang eng", "name Черный", "lang rus", "name Черный"}, {"once EN_BLACK", "once BLACK"});
}

void TestSpeech::requests() {
    QFETCH(QStringList, script);
    QFETCH(QStringList, expected);

    core::AppState state;
    state.CurrentTool = core::tool::Fill;
    state.Language = core::language::Russian;
    // The lambda given to Speech captures this by reference, so a step that changes it takes
    // effect at the next request without rebuilding Speech.
    bool soundOff = false;
    RecordingPlayer player;
    // With the program's own names and loops: the tools' words and clips are the tool table's.
    sound::Speech speech(
        state, player, [&] { return soundOff; }, panel::spokenNames());

    for (const QString& step : script) {
        // Only the first space separates verb from argument: "page pak:Лес.pak/Проверочная ёлка"
        // gives "page" and the whole key, inner space included.
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString arg = step.section(QLatin1Char(' '), 1);
        auto clipArg = [](const QString& a) { return a == QLatin1String("-") ? QString() : a; };
        if (verb == QLatin1String("lang"))
            state.Language = arg;
        else if (verb == QLatin1String("tool"))
            state.CurrentTool = arg;
        else if (verb == QLatin1String("off") || verb == QLatin1String("on"))
            soundOff = verb == QLatin1String("off");
        else if (verb == QLatin1String("tick") || verb == QLatin1String("untick")) {
            // The flag changes before the call because soundSwitched takes no argument: the new
            // setting has to be in place when Speech is told.
            soundOff = verb == QLatin1String("tick");
            speech.soundSwitched();
        } else if (verb == QLatin1String("name"))
            speech.SpeakName(arg);
        else if (verb == QLatin1String("clip"))
            speech.PlayClip(arg);
        else if (verb == QLatin1String("word"))
            speech.SpeakWord(clipArg(arg.section(QLatin1Char(' '), 0, 0)),
                             clipArg(arg.section(QLatin1Char(' '), 1, 1)));
        else if (verb == QLatin1String("pen"))
            speech.SpeakWord(sound::penSizes().at(size_t(arg.toInt())).word);
        else if (verb == QLatin1String("rotate"))
            speech.SpeakWord(sound::actionWord(sound::Action::Rotate));
        else if (verb == QLatin1String("shape")) {
            // A shape without a word is a mistake in the script and fails the row, whereas stamp
            // and texture numbers without a word are legitimate cases that pass silently.
            const auto word = sound::shapeWord(arg);
            QVERIFY2(word, qPrintable(step));
            speech.SpeakWord(*word);
        } else if (verb == QLatin1String("stamp")) {
            if (const auto word = sound::stampSetWord(arg.toInt()))
                speech.SpeakWord(*word);
        } else if (verb == QLatin1String("texture")) {
            if (const auto word = sound::textureWord(arg.toInt()))
                speech.SpeakWord(*word);
        } else if (verb == QLatin1String("back"))
            speech.SpeakWord(sound::actionWord(sound::Action::StepBack));
        else if (verb == QLatin1String("forward"))
            speech.SpeakWord(sound::actionWord(sound::Action::StepForward));
        else if (verb == QLatin1String("page"))
            speech.SpeakPage(arg);
        else if (verb == QLatin1String("finished"))
            speech.celebrate();
        else if (verb == QLatin1String("start"))
            speech.StartToolLoop(panel::toolRow(state.CurrentTool)->loopClip);
        else if (verb == QLatin1String("stop"))
            speech.StopToolLoop();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    // Comparing whole lists catches a missing, extra or reordered request alike.
    QCOMPARE(player.requests, expected);
}

RASKRASKA_TEST(TestSpeech)
#include "test_speech.moc"

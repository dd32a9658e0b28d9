#pragma once
// Which clip speaks which choice, in both languages. The handlers of the pen-size, shape,
// rotate and stamp-set controls look their word up here and pass it to Speech::SpeakWord.
#include <QString>
#include <optional>
#include <vector>

namespace panel {

struct Word {
    QString rus;
    QString eng; // empty: nothing is said in English
};

// A name NewCursor passes (a colour or a tool) and its word.
struct NamedWord {
    QString name;
    Word word;
};

// A control that speaks after its own work; shape buttons also carry their shape literal.
struct ControlWord {
    QString control; // object name of the control
    QString shape;   // shape literal, empty for the other controls
    Word word;
};

// In the order SpeakName tests them.
const std::vector<NamedWord>& nameWords();
// Spoken after the name whenever the shapes tool is current.
const Word& shapesToolWord();

const std::vector<ControlWord>& controlWords();
std::optional<Word> controlWord(const QString& objectName);
std::optional<Word> shapeWord(const QString& shapeLiteral);
// The word of a stamp set (AppState.CurrentStampSet); none for the sets that stay silent.
std::optional<Word> stampSetWord(int index);

// Chimes and loops: the same in both languages.
namespace clip {
inline const QString PageLoaded = QStringLiteral("S1");
inline const QString AreaFilled = QStringLiteral("S3");
inline const QString SprayLoop = QStringLiteral("sndfuse");
inline const QString EraserLoop = QStringLiteral("sndstir");
} // namespace clip

} // namespace panel

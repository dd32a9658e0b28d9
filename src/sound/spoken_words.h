#pragma once
// Which clip speaks which choice, in both languages, keyed by what the choice means: a colour or
// tool name, a pen size, a shape, an action, a stamp set. The window's layout says which control
// makes which choice, so renaming a control never mutes its word.
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace sound {

struct Word {
    QString rus;
    QString eng; // empty: nothing is said in English
};

// A name NewCursor passes (a colour or a tool) and its word.
struct NamedWord {
    QString name;
    Word word;
};

// The colour names and the multicolour choice. The tools' names come with the tools themselves
// (panel::spokenNames), since the tools are a layer above the sounds.
const std::vector<NamedWord>& colourWords();
// Spoken after the name whenever the shapes tool is current.
const Word& shapesToolWord();

// The five pen sizes, left to right on their page. The two largest set the same size and differ
// only in their word.
struct PenSizeChoice {
    int size;
    Word word;
    const char* picture;
};
const std::array<PenSizeChoice, 5>& penSizes();

// The seven shapes, left to right on their page.
struct ShapeChoice {
    QString shape; // the shape literal
    Word word;
};
const std::array<ShapeChoice, 7>& shapeChoices();
std::optional<Word> shapeWord(const QString& shapeLiteral);

enum class Action { Rotate, Hole };
const Word& actionWord(Action action);

// The word of a stamp set (AppState.CurrentStampSet); none for the sets that stay silent.
std::optional<Word> stampSetWord(int index);

// Chimes and loops: the same in both languages.
namespace clip {
inline const QString PageLoaded = QStringLiteral("S1");
inline const QString AreaFilled = QStringLiteral("S3");
inline const QString SprayLoop = QStringLiteral("sndfuse");
inline const QString EraserLoop = QStringLiteral("sndstir");
} // namespace clip

} // namespace sound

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

enum class Action { Rotate, Hole, StepBack, StepForward };
const Word& actionWord(Action action);

// The word of a stamp set (AppState.CurrentStampSet 1..8), what its pictures show; none for 0
// (no set) or a set that does not exist.
std::optional<Word> stampSetWord(int index);

// The word of a texture choice (AppState.CurrentTexture): 1..64 what the texture shows, 0 the
// plain-colour button ("без узора"); none for a texture that does not exist.
std::optional<Word> textureWord(int number);

// The spoken name of a page by its catalogue key (Catalogue::pageKey): a page of a pack whose
// caption has a clip in either language. None for the own pictures, the blank page and a page
// without a clip; the empty side of a word has no clip in that language.
std::optional<Word> pageWord(const QString& pageKey);

// Chimes and loops: the same in both languages.
namespace clip {
inline const QString PageLoaded = QStringLiteral("S1");
inline const QString AreaFilled = QStringLiteral("S3");
inline const QString SprayLoop = QStringLiteral("sndfuse");
inline const QString EraserLoop = QStringLiteral("sndstir");
inline const QString PageFinished = QStringLiteral("fanfare");
} // namespace clip

} // namespace sound

/*
 * Ties each choice a user can make to a pair of clip names, one for each language. The fixed
 * tables are built on first call and returned by reference, so callers may keep those references.
 * Textures and pages have no table: their names are composed from the number or key and looked up
 * in ClipSet, and a choice without a clip yields no word.
 */
#include "sound/spoken_words.h"

#include "core/vocabulary.h"
#include "sound/clip_set.h"

#include <algorithm>

namespace sound {

// Speech::SpeakName compares these names exactly, so a changed spelling mutes the colour. The
// first eight rows carry the same names, in the same order, as stats::countedColours.
const std::vector<NamedWord>& colourWords() {
    static const std::vector<NamedWord> table{
        {QStringLiteral("Красный"), {"red", "en_red"}},
        {QStringLiteral("Желтый"), {"yellow", "en_yellow"}},
        {QStringLiteral("Оранжевый"), {"orange", "en_orange"}},
        {QStringLiteral("Зеленый"), {"green", "en_green"}},
        {QStringLiteral("Синий"), {"blue", "en_blue"}},
        {QStringLiteral("Голубой"), {"sky", "en_bluelight"}},
        {QStringLiteral("Черный"), {"black", "en_black"}},
        {QStringLiteral("Белый"), {"white", "en_white"}},
        {core::MulticolourKind, {"cvetnoi", "en_random"}},
    };
    return table;
}

const Word& shapesToolWord() {
    static const Word word{"figura", "en_figures"};
    return word;
}

// The size does not identify a row: a search for 70 would stop at the first one and never reach
// "big".
const std::array<PenSizeChoice, 5>& penSizes() {
    static const std::array<PenSizeChoice, 5> table{{
        {70, {"gigant", "en_huge"}, ":/art/pen_huge.png"},
        {70, {"big", "en_big"}, ":/art/pen_big.png"},
        {50, {"sredni", "en_midel"}, ":/art/pen_middle.png"},
        {25, {"malenk", "en_litel"}, ":/art/pen_small.png"},
        {10, {"malus", "en_tainy"}, ":/art/pen_tiny.png"},
    }};
    return table;
}

const std::array<ShapeChoice, 7>& shapeChoices() {
    using namespace core::shape;
    static const std::array<ShapeChoice, 7> table{{
        {Circle, {"krug", "en_circle"}},
        {Square, {"kvadrat", "en_square"}},
        {Triangle, {"treugolnik", "en_triangle"}},
        {Line, {"linia", "en_line"}},
        {Rhombus, {"romb", "en_romb"}},
        {Polygon, {"mnogougolnik", "en_polygon"}},
        {Trapezium, {"trapecia", "en_trapecia"}},
    }};
    return table;
}

std::optional<Word> shapeWord(const QString& shapeLiteral) {
    const auto& table = shapeChoices();
    // The match is exact, case included.
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const ShapeChoice& c) { return c.shape == shapeLiteral; });
    if (it == table.end())
        return std::nullopt;
    return it->word;
}

const Word& actionWord(Action action) {
    static const Word rotate{"povernut", "en_rotate"};
    static const Word hole{"dyrochka", "en_hole"}; // "Здесь дырочка": a fill held at a hole
    static const Word back{"nazad", "en_back"};
    static const Word forward{"vpered", "en_forward"};
    // Rotate leaves the switch and reaches the last return, which also gives a value outside the
    // enum a valid reference.
    switch (action) {
    case Action::Rotate:
        break;
    case Action::Hole:
        return hole;
    case Action::StepBack:
        return back;
    case Action::StepForward:
        return forward;
    }
    return rotate;
}

std::optional<Word> stampSetWord(int index) {
    // Each set says what it shows, the hearts (4) "сердечко" and the autumn leaves (6)
    // "листик" as they always did.
    // None for 0 (no set chosen); the sets are panel::picture_lists' 1..8.
    static const std::array<std::optional<Word>, 9> table{{
        std::nullopt,
        Word{"sneg", "en_snow"},
        Word{"listiki", "en_listochek"},
        Word{"cvet", "en_flower"},
        Word{"serdce", "en_hard"},
        Word{"babochki", "en_butterflies"},
        Word{"listiko", "en_leaf"},
        Word{"frukty", "en_fruit"},
        Word{"yagody", "en_berries"},
    }};
    // The index is the table position itself, with slot 0 holding no word, so 4 gives "serdce".
    // Testing for negatives before the cast matters, since -1 as size_t would be a huge index.
    if (index < 0 || index >= int(table.size()))
        return std::nullopt;
    return table[size_t(index)];
}

std::optional<Word> textureWord(int number) {
    // Zero has a clip name of its own and must be caught before the numbered pattern turns it into
    // "tex00".
    if (number == 0)
        return Word{QStringLiteral("bez_uzora"), QStringLiteral("en_no_pattern")};
    // One clip a texture, named by its number (what each says is in the clip table); a number
    // past the textures has none.
    const QString clip = QStringLiteral("tex%1").arg(number, 2, 10, QLatin1Char('0'));
    // Numbers are padded to two digits, so 7 asks for "tex07". Only this name is looked up; the
    // English one is formed from it without a lookup of its own.
    if (number < 0 || !ClipSet::contains(clip))
        return std::nullopt;
    return Word{clip, QStringLiteral("en_") + clip};
}

std::optional<Word> pageWord(const QString& pageKey) {
    // "pak:" pack file "/" caption: a file name holds no '/', so the caption follows the first.
    static const QString packPage = QStringLiteral("pak:");
    // In "pak:animals/cat" the first slash is at 11 and the caption is "cat". Any further slash
    // stays in the caption, and pageClip then refuses it.
    const qsizetype slash = pageKey.indexOf(QLatin1Char('/'));
    if (!pageKey.startsWith(packPage) || slash < 0)
        return std::nullopt;
    const QString caption = pageKey.mid(slash + 1);
    Word word{ClipSet::pageClip(core::language::Russian, caption),
              ClipSet::pageClip(core::language::English, caption)};
    // One language is enough to keep the word; Speech::SpeakPage plays only the chime when the
    // side it needs is empty.
    if (word.rus.isEmpty() && word.eng.isEmpty())
        return std::nullopt;
    return word;
}

} // namespace sound

/*
 * Maps colour and tool names, control object names, shape literals and stamp-set numbers to the
 * pair of clip names spoken for them. The tables are static locals, built on the first call and
 * handed out by const reference. controlWord() and shapeWord() search one table through find() and
 * differ only in the field compared, while stampSetWord() indexes an array of its own.
 */
#include "panel/spoken_words.h"

#include "core/vocabulary.h"

#include <algorithm>
#include <array>

namespace panel {

// The eight plain colour names repeat the strings in swatches() and must stay equal to them letter
// for letter, or a swatch's name matches no row here.
const std::vector<NamedWord>& nameWords() {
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
        {core::tool::Fill, {"sound_zal", "en_paint"}},
        {core::tool::Brush, {"sound_ris", "en_draw"}},
        {core::tool::Eraser, {"sound_sttir", "en_erase"}},
        {core::tool::Spray, {"pshik", "en_spray"}},
        {core::tool::Stamp, {"volshebnik", "en_magic"}},
    };
    return table;
}

const Word& shapesToolWord() {
    static const Word word{"figura", "en_figures"};
    return word;
}

const std::vector<ControlWord>& controlWords() {
    static const std::vector<ControlWord> table{
        {"BitBtn5", {}, {"gigant", "en_huge"}},
        {"BitBtn7", {}, {"big", "en_big"}},
        {"BitBtn8", {}, {"sredni", "en_midel"}},
        {"BitBtn20", {}, {"malenk", "en_litel"}},
        {"BitBtn21", {}, {"malus", "en_tainy"}},
        {"btn1", core::shape::Square, {"kvadrat", "en_square"}},
        {"btn2", core::shape::Circle, {"krug", "en_circle"}},
        {"btn3", core::shape::Line, {"linia", "en_line"}},
        {"btn4", core::shape::Triangle, {"treugolnik", "en_triangle"}},
        {"btn7", core::shape::Polygon, {"mnogougolnik", "en_polygon"}},
        {"btn8", core::shape::Trapezium, {"trapecia", "en_trapecia"}},
        {"btn13", core::shape::Rhombus, {"romb", "en_romb"}},
        {"Button_Rotate", {}, {"povernut", "en_rotate"}},
    };
    return table;
}

namespace {
// The member pointer `key` picks the field to compare. The empty test matters for shapes: an empty
// literal equals the empty shape field of the first row, BitBtn5, and would otherwise return its
// word, "gigant".
template <typename Key> std::optional<Word> find(Key ControlWord::*key, const QString& value) {
    const auto& table = controlWords();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const ControlWord& row) { return row.*key == value; });
    if (value.isEmpty() || it == table.end())
        return std::nullopt;
    return it->word;
}
} // namespace

std::optional<Word> controlWord(const QString& objectName) {
    return find(&ControlWord::control, objectName);
}

std::optional<Word> shapeWord(const QString& shapeLiteral) {
    return find(&ControlWord::shape, shapeLiteral);
}

std::optional<Word> stampSetWord(int index) {
    // Set 4 holds butterflies but says "heart"; set 6 has a Russian word only.
    static const std::array<std::optional<Word>, 9> table{{
        std::nullopt,
        Word{"sneg", "en_snow"},
        Word{"listiki", "en_listochek"},
        Word{"cvet", "en_flower"},
        Word{"serdce", "en_hard"},
        std::nullopt,
        Word{"listiko", {}},
        std::nullopt,
        std::nullopt,
    }};
    // Tested while the index is still signed, because -1 cast to size_t would become a huge
    // subscript. The nine slots accept 0 to 8, and slot 0, no set chosen, has no word.
    if (index < 0 || index >= int(table.size()))
        return std::nullopt;
    return table[size_t(index)];
}

} // namespace panel

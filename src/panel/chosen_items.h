#pragma once
// Which item of each row of choices is the chosen one, the one that glows: one a row, always
// (none only in the stamp-set row before a set is chosen). Items are numbered as their rows'
// tables are: the tools as in tools(), the pen sizes as in penSizes(), the shapes as in
// shapeChoices(), the colours as in swatches() with the children's palette after them, the
// textures by number (0 the plain-colour button), the stamp sets by number.
#include <QObject>
#include <array>

namespace core {
struct AppState;
}

namespace panel {

class ChosenItems : public QObject {
    Q_OBJECT
public:
    enum class Row { Tools, PenSizes, Shapes, Colours, Textures, StampSets };
    Q_ENUM(Row)
    static constexpr int RowCount = 6;

    static constexpr int None = -1;
    // The colours row's item for a colour picked from the children's palette that no swatch has.
    static int paletteItem();

    explicit ChosenItems(QObject* parent = nullptr);

    int chosen(Row row) const { return m_chosen[size_t(row)]; }
    bool isChosen(Row row, int item) const { return item != None && chosen(row) == item; }

    // A press chose `item`: the item chosen before in that row no longer glows.
    void choose(Row row, int item);
    // Every row as the choices stand: after any handler that may have changed one (a tool, a
    // swatch that drops the texture, the plain-colour button...). The pen sizes keep the
    // button pressed last while its size is still the one set: the two largest set the same.
    void follow(const core::AppState& state);

signals:
    void changed(panel::ChosenItems::Row row, int before, int now);

private:
    std::array<int, RowCount> m_chosen;
};

} // namespace panel

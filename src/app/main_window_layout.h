#pragma once
// The window's layout as tables: which control makes which choice and where it stands.
// Everything else about a choice (its picture, word, operation) belongs to the choice itself: a
// tool's to its row of panel::tools(), a pen size's or a shape's to the words' tables.
#include "app/thumbnail_row.h"
#include "core/vocabulary.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

namespace app {

class OptionStrip;
class TForm1;

namespace layout {

inline constexpr int RightPanelWidth = 145; // only the column of buttons shows

struct ToolButtonPlace {
    const char* control;
    QString tool;
    bool right; // below the catalogue buttons, else down the left panel
};
const std::vector<ToolButtonPlace>& toolButtons();

struct PenSizeButton {
    const char* control;
    std::size_t choice; // in sound::penSizes()
};
const std::vector<PenSizeButton>& penSizeButtons();

struct ShapeButton {
    const char* control;
    QString shape;
};
const std::vector<ShapeButton>& shapeButtons();

// The hidden effect buttons: the effect on the whole page; no history step, no sound.
struct EffectButton {
    const char* control;
    const char* caption;
    void (*apply)(QImage& page); // the effect with the button's arguments
};
const std::vector<EffectButton>& effectButtons();

// Where the baby-mode swatches stand: the control and the colour of its swatch.
struct SwatchPlace {
    const char* control;
    core::TColor colour;
    QPoint at;
};
const std::vector<SwatchPlace>& swatchPlaces();

// The web site's pages the program links to: the control and the page (empty: the home page).
struct SiteLink {
    const char* control; // a menu item or a label
    QString page;
};
const std::vector<SiteLink>& siteLinks();

// The main menu: each item's name, caption and handler (none: a separator, or an item wired
// elsewhere, as the site's links are); a menu may be hidden.
struct MenuItem {
    const char* name; // nullptr: a separator
    const char* caption;
    void (TForm1::*handler)();
};
struct Menu {
    const char* name;
    const char* caption;
    std::vector<MenuItem> items;
    bool visible = true;
};
const std::vector<Menu>& menus();

// The two rows of picture boxes: the option page each stands on and the handlers of its boxes,
// its arrows and its hidden load button.
struct ThumbnailRowPlace {
    QWidget* OptionStrip::*page;
    ThumbnailRow* OptionStrip::*row;
    ThumbnailRowSpec spec;
    void (TForm1::*choose)(int box);
    void (TForm1::*back)();
    void (TForm1::*on)();
    void (TForm1::*load)();
};
const std::vector<ThumbnailRowPlace>& thumbnailRows();

} // namespace layout
} // namespace app

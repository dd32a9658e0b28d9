/*
 * Joins the colour pictures on both tabs to the tool selector. One SwatchEvents watches the swatch
 * labels and reports the chosen swatch to chooseSwatch, while a click on the palette picture comes
 * in through pick. The scale given to pick has to be the one last given to showAt, because the
 * point is measured on the picture as shown.
 */
#include "app/palettes.h"

#include "app/design_scale.h"
#include "app/guarded.h"
#include "app/main_window_layout.h"
#include "panel/palette.h"
#include "panel/swatch_events.h"
#include "panel/tool_selector.h"

#include <QLabel>

namespace app {

Palettes::Palettes(QWidget* babyTab, QWidget* childrensTab, QLabel* palette,
                   panel::ToolSelector& tools)
    : QObject(babyTab)
    , m_tools(tools)
    , m_swatchEvents(new panel::SwatchEvents(
          babyTab, [this](const panel::Swatch& s) { guarded([&] { m_tools.chooseSwatch(s); }); }))
    , m_label(palette)
    , m_palette(panel::childrensPalette()) {
    for (const layout::SwatchPlace& place : layout::swatchPlaces())
        m_swatchEvents->watch(babyTab->findChild<QLabel*>(QLatin1String(place.control)),
                              *panel::swatchFor(place.colour));
    m_swatchEvents->watch(childrensTab->findChild<QLabel*>(QStringLiteral("Image3")),
                          *panel::swatchFor(core::MulticolourMarker));
    // A point of the control is a point of the picture.
    m_label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}

void Palettes::showAt(double scale, qreal ratio) {
    m_swatchEvents->setScale(scale, ratio);
    // The size is in device pixels: a picture 100 wide at scale 1.5 and ratio 2 is made 300 wide,
    // and the pixel ratio set below shows it as 150.
    const QSize size(design::scaled(m_palette.width(), scale * ratio),
                     design::scaled(m_palette.height(), scale * ratio));
    QPixmap pixmap =
        QPixmap::fromImage(size == m_palette.size() ? m_palette
                                                    : m_palette.scaled(size, Qt::IgnoreAspectRatio,
                                                                       Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_label->setPixmap(pixmap);
}

void Palettes::pick(QPoint at, double scale) {
    // A point that gives no colour leaves the current tool as it was.
    if (const auto colour = panel::paletteColourAt(m_palette, at, scale))
        m_tools.pickColour(*colour);
}

} // namespace app

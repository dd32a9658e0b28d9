// The tool buttons and the palettes: every choice ends in NewCursor.
#include "app/main_window.h"

#include "app/design_scale.h"
#include "app/event_hook.h"
#include "app/guarded.h"
#include "panel/palette.h"
#include "panel/swatch_events.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>

namespace app {

void TForm1::wireToolButtons() {
    const auto wire = [this](const char* control, std::function<void()> handler) {
        connect(findChild<QAbstractButton*>(QLatin1String(control)), &QAbstractButton::clicked,
                this, [handler = std::move(handler)] { guarded(handler); });
    };
    // Each tool's button chooses its tool; the named handlers below do the same.
    for (const ToolButtonPlace& b : toolButtons())
        wire(b.control, [this, tool = b.tool] { m_tools->chooseTool(tool); });
    for (const PenSizeButton& b : penSizeButtons())
        wire(b.control, [this, choice = b.choice] { PenSizeClick(choice); });
    for (const ShapeButton& b : shapeButtons())
        wire(b.control, [this, shape = b.shape] { ShapeClick(shape); });
    for (const EffectButton& b : effectButtons())
        wire(b.control, [this, &b] { EffectClick(b); });
}

// The six tool buttons' handlers by their layout names; BitBtn6's was named for the pipette it
// replaced.
void TForm1::But_PipetkaClick() {
    m_tools->chooseTool(core::tool::Shapes);
}

void TForm1::But_kistClick() {
    m_tools->chooseTool(core::tool::Brush);
}

void TForm1::But_EraseClick() {
    m_tools->chooseTool(core::tool::Eraser);
}

void TForm1::But_KrasClick() {
    m_tools->chooseTool(core::tool::Fill);
}

void TForm1::But_SnegClick() {
    m_tools->chooseTool(core::tool::Stamp);
}

void TForm1::But_BolonchikClick() {
    m_tools->chooseTool(core::tool::Spray);
}

void TForm1::EffectClick(const EffectButton& effect) {
    m_colouring->applyEffect(effect.apply);
}

void TForm1::PenSizeClick(std::size_t choice) {
    const sound::PenSizeChoice& size = sound::penSizes().at(choice);
    AppState.PenSize = size.size; // from the next press on
    m_speech->SpeakWord(size.word);
}

void TForm1::ShapeClick(const QString& shape) {
    AppState.CurrentTool = core::tool::Shapes;
    AppState.CurrentShape = shape;
    if (const auto word = sound::shapeWord(shape))
        m_speech->SpeakWord(*word);
}

void TForm1::wirePalettes() {
    // In the place of the tab's window procedure: hover pictures and presses of the swatches.
    m_swatchEvents = new panel::SwatchEvents(
        TabSheet1, [this](const panel::Swatch& s) { guarded([&] { m_tools->chooseSwatch(s); }); });
    for (const SwatchPlace& place : swatchPlaces())
        m_swatchEvents->watch(TabSheet1->findChild<QLabel*>(QLatin1String(place.control)),
                              *panel::swatchFor(place.colour));
    // The multicolour blot again, on the children's tab.
    m_swatchEvents->watch(TabSheet2->findChild<QLabel*>(QStringLiteral("Image3")),
                          *panel::swatchFor(core::MulticolourMarker));

    m_palette = panel::childrensPalette();
    Image2 = TabSheet2->findChild<QLabel*>(QStringLiteral("Image2"));
    Image2->setAlignment(Qt::AlignTop |
                         Qt::AlignLeft); // a point of the control is a point of the picture
    new EventHook(Image2, {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick},
                  [this](QEvent* e) {
                      const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
                      guarded([&] { Image2MouseDown(at); });
                      return true;
                  });
}

void TForm1::showPalettesAt(double scale) {
    const qreal ratio = devicePixelRatioF();
    m_swatchEvents->setScale(scale, ratio);
    const QSize size(design::scaled(m_palette.width(), scale * ratio),
                     design::scaled(m_palette.height(), scale * ratio));
    QPixmap palette =
        QPixmap::fromImage(size == m_palette.size() ? m_palette
                                                    : m_palette.scaled(size, Qt::IgnoreAspectRatio,
                                                                       Qt::SmoothTransformation));
    palette.setDevicePixelRatio(ratio);
    Image2->setPixmap(palette);
}

void TForm1::Image2MouseDown(QPoint at) {
    if (const auto colour = panel::paletteColourAt(m_palette, at, design::scaleOf(this)))
        m_tools->pickColour(*colour);
}

void TForm1::NewCursor(const QString& name, core::TColor colour, bool speak) {
    m_tools->NewCursor(name, colour, speak);
}

} // namespace app

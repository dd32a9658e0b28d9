// The tool buttons and the palettes: every choice ends in NewCursor.
#include "app/main_window.h"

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
    struct ToolButton {
        const char* control;
        const QString& tool;
    };
    const ToolButton buttons[] = {
        {"BitBtn6", core::tool::Shapes}, // its handler was named for the pipette it replaced
        {"But_kist", core::tool::Brush},      {"But_Erase", core::tool::Eraser},
        {"But_Kras", core::tool::Fill},       {"But_Sneg", core::tool::Stamp},
        {"But_Bolonchik", core::tool::Spray},
    };
    for (const ToolButton& b : buttons)
        connect(findChild<QToolButton*>(QLatin1String(b.control)), &QToolButton::clicked, this,
                [this, tool = b.tool] { guarded([&] { m_tools->chooseTool(tool); }); });
}

void TForm1::wirePalettes() {
    // In the place of the tab's window procedure: hover pictures and presses of the swatches.
    m_swatchEvents = new panel::SwatchEvents(
        TabSheet1, [this](const panel::Swatch& s) { guarded([&] { m_tools->chooseSwatch(s); }); });
    for (const panel::Swatch& s : panel::swatches())
        m_swatchEvents->watch(TabSheet1->findChild<QLabel*>(QLatin1String(s.control)));
    // The multicolour blot again, on the children's tab.
    auto* multi = TabSheet2->findChild<QLabel*>(QStringLiteral("Image3"));
    multi->setPixmap(panel::swatchPixmap(panel::swatches().back(), false));
    new EventHook(multi, {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}, [this](QEvent*) {
        guarded([&] { m_tools->chooseSwatch(panel::swatches().back()); });
        return true;
    });

    auto* palette = TabSheet2->findChild<QLabel*>(QStringLiteral("Image2"));
    palette->setPixmap(QPixmap::fromImage(panel::childrensPalette()));
    palette->setAlignment(Qt::AlignCenter);
    new EventHook(palette, {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick},
                  [this](QEvent* e) {
                      const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
                      guarded([&] { Image2MouseDown(at); });
                      return true;
                  });
}

void TForm1::Image2MouseDown(QPoint at) {
    if (const auto colour = panel::paletteColourAt(panel::childrensPalette(), at))
        m_tools->pickColour(*colour);
}

void TForm1::NewCursor(const QString& name, core::TColor colour, bool speak) {
    m_tools->NewCursor(name, colour, speak);
}

} // namespace app

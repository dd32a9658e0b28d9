/*
 * Builds four named, initially empty pages in a stacked widget and brings the one asked for to the
 * front.
 */
#include "app/option_strip.h"

namespace app {

namespace {

// The stack shows the first page added, so Tab_PenSize is current until showPage is called.
QWidget* page(QStackedWidget* strip, const char* name) {
    auto* w = new QWidget(strip);
    w->setObjectName(QLatin1String(name));
    strip->addWidget(w);
    return w;
}

} // namespace

OptionStrip::OptionStrip(QWidget* parent)
    : QStackedWidget(parent)
    , Tab_PenSize(page(this, "Tab_PenSize"))
    , Tab_Shtamp(page(this, "Tab_Shtamp"))
    , Tab_Effect(page(this, "Tab_Effect"))
    , Tab_Zalivka(page(this, "Tab_Zalivka")) {
    setObjectName(QStringLiteral("PageControl_Dop"));
}

// Pages are chosen by pointer, so the order they were added in does not matter here.
void OptionStrip::showPage(panel::OptionPage page) {
    switch (page) {
    case panel::OptionPage::PenSize:
        setCurrentWidget(Tab_PenSize);
        break;
    case panel::OptionPage::Stamp:
        setCurrentWidget(Tab_Shtamp);
        break;
    case panel::OptionPage::Shapes:
        setCurrentWidget(Tab_Effect);
        break;
    case panel::OptionPage::Fill:
        setCurrentWidget(Tab_Zalivka);
        break;
    }
}

} // namespace app

#pragma once
// The strip of option pages above the drawing area, PageControl_Dop: its tabs are hidden, so the
// page shows only what the current tool offers (the pen sizes, the stamp sets, the shapes, the
// textures), as the tool's row of panel::tools() says.
#include "app/thumbnail_row.h"
#include "panel/tools.h"

#include <QStackedWidget>

namespace app {

class OptionStrip : public QStackedWidget {
    Q_OBJECT
public:
    explicit OptionStrip(QWidget* parent);

    void showPage(panel::OptionPage page);

    QWidget* Tab_PenSize;
    QWidget* Tab_Shtamp;
    QWidget* Tab_Effect; // the shapes, under the name the effects' page once had
    QWidget* Tab_Zalivka;
    // The texture row on Tab_Zalivka and the stamp-set row on Tab_Shtamp, once the window has
    // placed them.
    ThumbnailRow* TextureRow = nullptr;
    ThumbnailRow* StampRow = nullptr;
};

} // namespace app

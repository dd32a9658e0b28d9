#pragma once
// A row of five picture boxes between two arrows, over a list of pictures. The texture row and
// the stamp-set row are both this class, told apart by their row of the window's layout table.
// The window wires the arrows and the hidden load button to its handlers of their names.
#include "panel/thumbnail_strip.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;

namespace app {

// How one row is named and what it shows.
struct ThumbnailRowSpec {
    const char* back;                     // the left arrow
    const char* boxes;                    // the lowered panel holding the boxes
    const char* box;                      // the boxes' name, followed by their number 1..5
    const char* on;                       // the right arrow
    const char* load;                     // the hidden button that fills the row
    int total;                            // items in the list behind the row
    QSize picture;                        // each box's picture, shown stretched into an 80 x 80 box
    std::function<QImage(int item)> item; // list item (0-based); null when missing
    int frameWidth;                       // of the red frame around the chosen box
    int frameEnd;    // the frame runs from (1, 1) to (frameEnd, frameEnd) of the picture
    bool wipeFrames; // the other boxes get a white frame over a red one left earlier
};

class ThumbnailRow : public QWidget {
public:
    static constexpr int BoxCount = 5;

    ThumbnailRow(const ThumbnailRowSpec& spec, QWidget* parent);

    // Filling the row from the start of the list (the hidden load button's click).
    void fillRow();
    // The arrows: one item back or on; every click but one on a list that fits redraws the row.
    void scrollBack();
    void scrollOn();
    // Marks box n (1..5) as chosen, redrawing the others, and returns the 1-based number of the
    // item it shows.
    int choose(int box);

    const panel::ThumbnailStrip& strip() const { return m_strip; }
    // Box n's picture as drawn (white where the list has no picture).
    const QImage& picture(int box) const { return m_pictures.at(size_t(box - 1)); }

    // Called with the box number when a box is clicked.
    std::function<void(int box)> onChoose;

private:
    void drawBox(int box);
    void frameBox(int box, QColor colour, int width);
    void showBox(int box);
    void redrawRow();

    ThumbnailRowSpec m_spec;
    panel::ThumbnailStrip m_strip;
    std::array<QImage, BoxCount> m_pictures;
    std::array<QLabel*, BoxCount> m_boxes{};
};

} // namespace app

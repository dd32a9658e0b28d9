#pragma once
// The scrolling state of a row of picture boxes over a list of pictures: the texture row and the
// stamp-set row both run on it. Box n (1-based) shows list item First + n - 1.
namespace panel {

struct ThumbnailStrip {
    int Total = 0;    // items in the list behind the row
    int BoxCount = 0; // boxes in the row
    int First = 0;    // the list index shown in box 1

    // The row is filled from the start of the list.
    void fill(int total, int boxCount) {
        Total = total;
        BoxCount = boxCount;
        First = 0;
    }

    // One item on or back per click, stopping at 0 and at Total - BoxCount without wrapping.
    // False only when the list fits the row: then a click does nothing at all; otherwise the
    // caller redraws the row, even at a stop.
    bool scrollOn() {
        if (Total <= BoxCount)
            return false;
        if (First < Total - BoxCount)
            ++First;
        return true;
    }
    bool scrollBack() {
        if (Total <= BoxCount)
            return false;
        if (First <= Total - BoxCount)
            --First;
        if (First < 0)
            First = 0;
        return true;
    }

    // The list item in box n, 0-based; -1 past the end of a short list.
    int itemInBox(int n) const {
        const int item = First + n - 1;
        return item < Total ? item : -1;
    }
    // What clicking box n chooses: the 1-based number of the item it shows.
    int choiceOfBox(int n) const { return First + n; }
};

} // namespace panel

#pragma once
// The one record of current choices that the handlers share instead of passing state around.
// The main window owns the instance; subsystems receive a reference, so a test can make its own.
#include "core/vocabulary.h"

#include <QString>
#include <array>

namespace core {

struct TColorCount {
    QString name;
    TColor colour = 0;
    int count = 0;
};

struct TRaskraskaCount {
    QString name;
    int count = 0;
};

struct Folders {
    QString program;    // the executable's folder, no trailing separator
    QString shared;     // the sample packs and first settings: program, or <prefix>/share/raskraska
    QString pack;       // shared + "/pak/"
    QString userPack;   // a parent's own packs, data + "/pak/", when data is not the program folder
    QString myPages;    // writable: "Мои раскраски/"
    QString savedPages; // writable: "Сохраненные раскраски/"
    QString unpack;     // private per-user folder of unpacked pages
    QString data;       // where the writable files live: program folder, or the user's data folder
    QString album;      // writable: the kept coloured pages ("Мой альбом")
    QString thumbnails; // the user's cache of the catalogue's small pictures
    QString upload;     // writable: "upload/", the pictures sent to the web site (made on demand)
};

struct AppState {
    // Tool and colour
    QString CurrentTool;
    QString CurrentShape;
    TColor CurrentColour = 0;
    QString BrushKind;
    QString ColourKind;
    int CurrentTexture = 0;
    int CurrentStampSet = 0;
    int PenSize = 0;
    QString Language;

    // Page
    int CurrentPageIndex = 0;
    int LastClearedPage = 0;

    // Stroke
    bool PointerDown = false; // the shape tool keeps the point a drag started from itself
    bool MagnifierOn = false;
    bool SpeakThread = false; // only tells that a loop worker was ever started

    // Statistics, positions 1..10 and 1..1000 (index 0 unused so positions read as stored)
    int TotalClicks = 0;
    std::array<TColorCount, 11> ColourCounts{};
    std::array<TRaskraskaCount, 1001> PageCounts{};
    // Picked when the statistics are looked at; what the run's record keeps (at most 20
    // characters each when stored).
    QString FavouriteColour;
    QString FavouritePage;

    Folders folders;

    bool isMulticolour() const { return BrushKind == MulticolourKind; }
};

} // namespace core

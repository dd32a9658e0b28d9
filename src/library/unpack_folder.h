#pragma once
// The folder the pages are unpacked into: private to the user, so nobody else can prepare it in
// advance (a planted link or file) or read and replace the pages while the program runs.
#include <QString>

namespace library {

class UnpackFolder {
public:
    // The usual place: the temporary-files folder + "/raskraska-" + the user id.
    static QString defaultPath();

    // Makes path usable and returns it. A missing folder is created with mode 0700; a real
    // directory (not a link) of ours with mode 0700 is kept as it is. One of ours that others
    // could enter is closed and emptied first: whatever it holds may have been planted. Anything
    // else (someone else's folder, a link, a file, a folder that cannot be emptied) is left
    // alone, and a fresh private folder in the temporary-files folder serves this run instead;
    // it is removed at exit (removeFallback), and ones that earlier runs left behind are
    // removed here. Throws core::Error only if no private folder can be had at all.
    static QString prepare(const QString& path);

    // Whether path is a directory (not a link) that we own and nobody else can enter.
    static bool isPrivate(const QString& path);

    // Removes this run's fresh folder, if prepare() made one. Also runs at exit.
    static void removeFallback();

    // The name pattern of the fresh folders, "raskraska-XXXXXX".
    static QString fallbackTemplate();
};

} // namespace library

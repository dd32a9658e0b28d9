#pragma once
// The folder the pages are unpacked into: private to the user, so nobody else can prepare it in
// advance (a planted link or file) or read and replace the pages while the program runs.
#include <QString>

namespace library {

class UnpackFolder {
public:
    // The usual place: the temporary-files folder + "/raskraska-" + the user id.
    static QString defaultPath();

    // Makes path usable and returns it: creates it with mode 0700, or accepts it when it is a
    // real directory (not a link) owned by us, tightening its mode to 0700. Otherwise, or if it
    // cannot be created, returns a fresh private folder beside it in the temporary-files folder.
    // Throws core::Error only if no private folder can be had at all.
    static QString prepare(const QString& path);

    // Whether path is a directory (not a link) that we own and nobody else can enter.
    static bool isPrivate(const QString& path);
};

} // namespace library

#pragma once
// The name the save dialog proposes: "Ребенок" + n + ".bmp".
#include <QString>

namespace library {

class SaveName {
public:
    // n starts at the number of "*.bmp" entries of folder plus one and goes up past names that
    // are taken. Returns the file name without folder.
    static QString propose(const QString& folder);
};

} // namespace library

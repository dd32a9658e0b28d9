#pragma once
// A page name inside a pack is outside input that decides a file path, so it is checked before
// anything is written under it or opened by it.
#include <QString>

namespace library {

// True when the name can be used as a plain file name inside the unpack folder and nowhere else:
// no separator, not "..", no drive or root prefix, no control character, no character or device
// name that Windows refuses, no trailing dot or space, not empty.
bool isSafePageName(const QString& name);

// Lighter: a name that stays inside its folder (not empty, no separator, not "." or ".."). For
// names the file system gave us, such as the own pictures.
bool isPlainFileName(const QString& name);

// The catalogue caption of a stored page name: the name without its last four characters
// (".bmp"); empty if the name is four characters or shorter.
QString pageCaption(const QString& storedName);

} // namespace library

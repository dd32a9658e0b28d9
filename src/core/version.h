#pragma once
#include <QString>

namespace core {

// The program's version: the project's version in the build.
inline QString programVersion() {
    return QStringLiteral(RASKRASKA_VERSION);
}

// The main window's caption, which the program's own error boxes carry too.
inline QString windowCaption() {
    return QStringLiteral("Zorbello раскраска ") + programVersion();
}

} // namespace core

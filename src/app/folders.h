#pragma once
#include "core/app_state.h"

namespace app {

// Whether files can be created in a folder, found by creating one: permission bits do not tell
// the whole story (root, read-only mounts, immutable folders).
bool canCreateFilesIn(const QString& folder);

// The share folder of an installed program (<prefix>/share/raskraska beside <prefix>/bin, holding
// pak/), or empty when the program runs from a folder with its own pak/ (the build tree, a copy).
QString installedShareFolder(const QString& programFolder);

// The program's folders. When the program folder is writable everything lives beside the
// program; an installed copy keeps its writable files in the user's data folder instead.
core::Folders resolveFolders(const QString& programFolder);

// Creates the folders the start needs (own and saved pictures); returns false if one could not
// be made.
bool createWritableFolders(const core::Folders& folders);

} // namespace app

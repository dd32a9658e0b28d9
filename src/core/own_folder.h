#pragma once
// Our folders (the data folder, the album, own, saved and sent pictures) are used only as real
// directories of the user's own: a link at a folder's name is never followed, so nobody can point
// the child's pictures into a folder of their choosing.
#include <QString>

namespace core {

// 0 when path (trailing separators ignored) is a directory of the effective user and not a link;
// else why not, as an errno value: ELOOP for a link, ENOTDIR for anything else in its place,
// EACCES for someone else's folder, or the system's own error.
int checkOwnFolder(const QString& path);

// Creates path if it is missing (its parents as needed), then checks it as checkOwnFolder.
int makeOwnFolder(const QString& path);

// Whether users other than the effective one can add or rename entries in folder: it is someone
// else's, or open to its group or to everyone for writing (a sticky bit stops neither from
// planting a new name).
bool othersCanWrite(const QString& folder);

} // namespace core

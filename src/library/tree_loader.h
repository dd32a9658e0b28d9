#pragma once
// Everything the start does to build the catalogue: the private unpack folder, the packs, then
// the own-pictures branch.
#include "library/unpacker.h"

namespace core {
struct Folders;
}

namespace library {

class Catalogue;

class TreeLoader {
public:
    // Fills catalogue (cleared first). Sets folders.unpack to the private folder in use (the
    // default one when folders.unpack is empty) and creates folders.myPages if missing. Errors
    // do not stop the start: they are returned for the window to show, and the catalogue holds
    // what could be had, always ending with the "Мои раскраски" branch.
    static UnpackReport load(Catalogue& catalogue, core::Folders& folders,
                             const SplashHooks& hooks = {});
};

} // namespace library

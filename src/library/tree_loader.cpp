#include "library/tree_loader.h"

#include "core/app_state.h"
#include "core/error.h"
#include "core/own_folder.h"
#include "library/catalogue.h"
#include "library/unpack_folder.h"

#include <cerrno>

namespace library {

static QStringList packFolders(const core::Folders& folders) {
    return {folders.pack, folders.userPack};
}

UnpackReport TreeLoader::load(Catalogue& catalogue, core::Folders& folders,
                              const SplashHooks& hooks) {
    catalogue.clear();
    UnpackReport report;
    try {
        folders.unpack = UnpackFolder::prepare(
            folders.unpack.isEmpty() ? UnpackFolder::defaultPath() : folders.unpack);
        report = Unpacker(packFolders(folders), folders.unpack).unpack(catalogue, hooks);
    } catch (const core::Error& e) {
        // No folder to unpack into: the packs still move the splash bar, and own pictures show.
        const int entries = int(Unpacker(packFolders(folders), QString()).packEntries().size());
        if (hooks.raiseMaximum)
            hooks.raiseMaximum(entries);
        for (int i = 0; hooks.step && i < entries; ++i)
            hooks.step();
        report.errors.append(e.text());
    }

    catalogue.addOwnPagesNode();
    // Listed from a real folder only, never through a link (which could show anyone's files);
    // a folder of another owner is read as any folder is.
    if (const int error = core::makeOwnFolder(folders.myPages); error == 0 || error == EACCES)
        catalogue.addOwnPictures(folders.myPages);
    return report;
}

} // namespace library

#pragma once
// Where a request goes: to the site itself, or under a group's address ("/g/CODE/..."). Read
// from the path alone, with nothing but the standard library, so the request reader (and its
// fuzzer) can decide a body's limit by it.
#include <string_view>

namespace site {

// A request's path read as the site's own or a group's: "/g/k7m2qa9x/baby.php" is the group
// k7m2qa9x's "/baby.php". The code as it was typed; the store finds it in any case.
struct ScopedPath {
    std::string_view code; // empty: the site's own path
    std::string_view rest; // the path inside the group ("/baby.php"); empty for "/g/CODE"
    bool inGroup() const { return !code.empty(); }
    static ScopedPath of(std::string_view path);
};

// The requests that carry a picture, at the root or in a group: the program's upload and a
// parent's drawing. Decided from the method and the path, before the body is read.
bool carriesPicture(std::string_view method, std::string_view path);

} // namespace site

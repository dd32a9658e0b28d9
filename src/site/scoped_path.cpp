/*
 * Splits a request path into a group's code and the path inside that group by slicing views, and
 * uses that split to tell which requests bring a picture. The views point into the caller's
 * string, which must outlive them.
 */
#include "site/scoped_path.h"

#include <algorithm>

namespace site {

namespace {

bool isCodeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

ScopedPath ScopedPath::of(std::string_view path) {
    constexpr std::string_view prefix = "/g/";
    constexpr size_t longestCode = 32;
    ScopedPath scoped;
    scoped.rest = path;
    if (path.substr(0, prefix.size()) != prefix)
        return scoped;
    const std::string_view after = path.substr(prefix.size());
    // find gives npos when no slash follows the code, and min turns that into the full length:
    // "k7m2qa9x/baby.php" ends at 8 with rest "/baby.php", "k7m2qa9x" ends at 8 with an empty
    // rest.
    const size_t end = std::min(after.find('/'), after.size());
    const std::string_view code = after.substr(0, end);
    if (code.empty() || code.size() > longestCode)
        return scoped;
    for (const char c : code)
        if (!isCodeCharacter(c))
            return scoped;
    scoped.code = code;
    scoped.rest = after.substr(end);
    return scoped;
}

bool carriesPicture(std::string_view method, std::string_view path) {
    const std::string_view rest = ScopedPath::of(path).rest;
    return method == "POST" && (rest == "/get_image.php" || rest == "/raski.php");
}

} // namespace site

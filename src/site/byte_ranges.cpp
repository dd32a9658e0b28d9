/*
 * Reads an HTTP Range header against a body's size. A header it cannot use gives the whole body,
 * and a well-formed range outside the body is Unsatisfiable.
 */
#include "site/byte_ranges.h"

#include "site/text_view.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace site {

namespace {

std::optional<std::uint64_t> number(std::string_view digits) {
    // Eighteen digits fit in 64 bits, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 18)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    return value;
}

} // namespace

ByteRange ByteRange::of(std::string_view header, std::uint64_t size) {
    ByteRange whole;
    header = trimmed(header);
    constexpr std::string_view unit = "bytes=";
    if (!startsWithNoCase(header, unit))
        return whole;
    const std::string_view spec = trimmed(header.substr(unit.size()));
    if (spec.find(',') != std::string_view::npos)
        return whole; // several ranges: the whole body
    const size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return whole;
    const std::string_view from = trimmed(spec.substr(0, dash));
    const std::string_view to = trimmed(spec.substr(dash + 1));
    ByteRange range;
    range.kind = Kind::Part;
    if (from.empty()) { // the last n bytes
        const std::optional<std::uint64_t> last = number(to);
        if (!last)
            return whole;
        if (*last == 0 || size == 0)
            return {Kind::Unsatisfiable, 0, 0};
        // Of 1000 bytes, "bytes=-200" gives first 800 and length 200; asking for more than there
        // is gives everything.
        range.length = std::min(*last, size);
        range.first = size - range.length;
        return range;
    }
    const std::optional<std::uint64_t> first = number(from);
    // For an empty body size - 1 wraps round, but any first is then at or past the size and is
    // refused below.
    const std::optional<std::uint64_t> end =
        to.empty() ? std::optional<std::uint64_t>(size - 1) : number(to);
    if (!first || !end || (!to.empty() && *end < *first))
        return whole;
    if (*first >= size)
        return {Kind::Unsatisfiable, 0, 0};
    range.first = *first;
    // The end is inclusive: "bytes=900-2000" of 1000 bytes gives 999 - 900 + 1 = 100.
    range.length = std::min(*end, size - 1) - *first + 1;
    return range;
}

} // namespace site

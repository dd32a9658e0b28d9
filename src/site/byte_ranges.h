#pragma once
// What a Range header asks of a body of a known size. One range is answered as 206 with that
// part; an unsatisfiable one as 416; several ranges, or a header we do not read, get the whole
// body as 200 (allowed, and never an answer of a size the client chose).
#include <cstdint>
#include <string_view>

namespace site {

struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;

    static ByteRange of(std::string_view header, std::uint64_t size);
};

} // namespace site

// The site's reading of a request on any bytes, given in pieces as a connection would give them:
// the start line, the headers, the body (by length or chunked), the query, a form, a multipart
// form, and a Range header. Properties: the reader never takes more bytes than it was given;
// a refusal is one of the statuses the site answers with; a whole request gives parts that are
// pieces of its body; a range lies inside the body it was asked of.
#include "check.h"
#include "site/byte_ranges.h"
#include "site/request_reader.h"
#include "site/scoped_path.h"

#include <cstdint>
#include <string>

namespace {

bool knownRefusal(int status) {
    return status == 400 || status == 413 || status == 414 || status == 431 || status == 501;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // The first byte: how the bytes come (a piece of 1 to 64 bytes, or all at once).
    const size_t piece = data[0] == 0 ? size : size_t(data[0] % 64) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    site::RequestLimits limits;
    limits.headerBytes = 4096;
    limits.targetBytes = 1024;
    limits.smallBody = 2048;
    limits.uploadBody = 64 * 1024;
    // The site's own reading of which requests may carry a picture, at the root or in a group.
    site::RequestReader reader(limits, site::carriesPicture);
    std::string pending;
    size_t given = 0;
    while (given < length && !reader.done() && reader.refusal() == 0) {
        const size_t n = std::min(piece, length - given);
        pending.append(bytes + given, n);
        given += n;
        const size_t used = reader.feed(pending.data(), pending.size());
        check(used <= pending.size());
        pending.erase(0, used);
    }
    check(reader.refusal() == 0 || knownRefusal(reader.refusal()));
    if (reader.done()) {
        httplib::Request req;
        if (reader.take(req)) {
            for (const auto& [name, part] : req.files) {
                check(name == part.name);
                check(part.content.size() <= length);
            }
            if (req.has_header("Range")) {
                const std::uint64_t bodySize = req.body.size();
                const site::ByteRange range =
                    site::ByteRange::of(req.get_header_value("Range"), bodySize);
                if (range.kind == site::ByteRange::Kind::Part)
                    check(range.length > 0 && range.first + range.length <= bodySize);
            }
        } else {
            check(knownRefusal(reader.refusal()));
        }
    }
    // The multipart reader alone, on the same bytes as a body.
    httplib::MultipartFormDataMap parts;
    if (site::parseMultipart(std::string_view(bytes, length), "b", 16, parts)) {
        check(parts.size() <= 16);
        for (const auto& [name, part] : parts)
            check(part.content.size() <= length && name == part.name);
    }
    return 0;
}

/*
 * Packs the steps of a colouring into a film and plays them back in either direction. A film is a
 * header followed by frames, each a zlib-packed XOR of the tiles that changed since the page
 * before, starting from a white page. FrameBuilder makes a frame by comparing tiles with a running
 * page that it updates as it goes. Film::parse only checks and indexes the frames; pixels are
 * unpacked when apply or revert needs them. Since XOR undoes itself, both share xorInto, but
 * frames must be applied in order from the first. When a film is too big, thin drops frames and
 * re-encodes the changes across the gaps.
 */
#include "film/film.h"

#include "canvas/page_loader.h"
#include "canvas/raster_buffer.h"
#include "core/regular_file.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace film {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "tile pixels are stored as the machine holds them");

namespace {

// The length is given because parse reads the version at byte 8, right after these bytes.
const QByteArray Magic("RSKFILM\x1A", 8);
constexpr quint32 Version = 1;
constexpr quint32 FrameMagic = 0x314D5246; // "FRM1"

// Passing an earlier result as start continues that sum, so a header and its data, lying in
// separate buffers, get one CRC. The loop is needed because zlib takes a 32-bit length.
quint32 crc(const char* data, qsizetype size, quint32 start = 0) {
    uLong c = start ? start : ::crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt n = uInt(std::min<qsizetype>(size, 1 << 30));
        c = ::crc32(c, reinterpret_cast<const Bytef*>(data), n);
        data += n;
        size -= n;
    }
    return quint32(c);
}

template <typename T> void put(QByteArray& out, T value) {
    T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof(T));
}

template <typename T> T get(const char* at) {
    return qFromLittleEndian<T>(at);
}

// Sums the bytes of the listed tiles, checking they are ascending and on the page.
bool tileBytes(const std::vector<quint32>& tiles, QSize size, qint64* bytes) {
    // An empty size gives a count of 0, so every tile number is refused before tileRect could
    // divide by zero.
    const int count = tileCount(size);
    qint64 total = 0;
    for (size_t k = 0; k < tiles.size(); ++k) {
        // Strictly ascending order also rules out duplicates: a tile listed twice would be XORed
        // twice.
        if (tiles[k] >= quint32(count) || (k > 0 && tiles[k] <= tiles[k - 1]))
            return false;
        const QRect r = tileRect(size, int(tiles[k]));
        total += qint64(r.width()) * r.height() * 4;
    }
    *bytes = total;
    return true;
}

} // namespace

// Rounds up, so a width of TileSize + 1 needs two tiles, the second one pixel wide.
int tilesAcross(QSize size) {
    return (size.width() + TileSize - 1) / TileSize;
}

int tileCount(QSize size) {
    return size.isEmpty() ? 0 : tilesAcross(size) * ((size.height() + TileSize - 1) / TileSize);
}

// Tiles are numbered row by row from the top left; those at the right and bottom edges are clipped
// to the page. The size must not be empty, as the tile number is divided by the tiles across.
QRect tileRect(QSize size, int tile) {
    const int across = tilesAcross(size);
    const int x = tile % across * TileSize, y = tile / across * TileSize;
    return QRect(x, y, std::min(TileSize, size.width() - x), std::min(TileSize, size.height() - y));
}

// Takes the larger of each side separately: a page of 1000x2000 and a screen of 1920x1080 give
// 1920x2000. An empty size is ignored, and with both empty only LargestSide limits the frame.
QSize largestFrame(QSize page, QSize screen) {
    const QSize both = page.isEmpty() ? screen : screen.isEmpty() ? page : page.expandedTo(screen);
    return both.isEmpty() ? QSize(LargestSide, LargestSide)
                          : both.boundedTo(QSize(LargestSide, LargestSide));
}

bool frameFits(QSize frame, QSize largest) {
    if (frame.isEmpty() || !canvas::PageLoader::fitsMemory(frame))
        return false;
    const QSize bound = largest.isEmpty() ? QSize(LargestSide, LargestSide) : largest;
    // The frame may lie either way round: with a bound of 1920x1080, a frame of 1080x1920 fits
    // too.
    return (frame.width() <= bound.width() && frame.height() <= bound.height()) ||
           (frame.height() <= bound.width() && frame.width() <= bound.height());
}

// The common starting point of writer and reader: a first frame, or one of a new size, is the XOR
// against this white, so changing the colour would break stored films. Gives a null image when
// there is no memory.
QImage whitePage(QSize size) {
    QImage page = canvas::allocateImage(size);
    if (!page.isNull())
        page.fill(0xFFFFFFFFu);
    return page;
}

QByteArray encodeHeader(const FilmHeader& header) {
    // The length is stored in 16 bits, so both strings are cut to 65535 bytes of UTF-8.
    const QByteArray key = header.key.toUtf8().left(0xFFFF);
    const QByteArray caption = header.caption.toUtf8().left(0xFFFF);
    QByteArray out = Magic;
    put<quint32>(out, Version);
    put<quint16>(out, quint16(key.size()));
    out += key;
    put<quint16>(out, quint16(caption.size()));
    out += caption;
    put<quint32>(out, crc(out.constData(), out.size()));
    return out;
}

FrameBuilder::FrameBuilder(QImage& state, qint64 time, QSize size)
    : m_state(state)
    , m_time(time)
    , m_size(size) {
    // A new size starts again from white, exactly as xorInto does when it meets such a frame.
    if (m_state.size() != size || m_state.format() != QImage::Format_RGB32)
        m_state = whitePage(size);
}

// Adds the tile if it differs from the running page and returns whether it did. pixels points at
// the tile's own first pixel, while stride is the full row length of the source. Tiles must come
// in ascending order, or unpack will refuse the frame.
bool FrameBuilder::addTile(int tile, const uchar* pixels, qsizetype stride) {
    Q_ASSERT(m_tiles.empty() || quint32(tile) > m_tiles.back());
    if (m_state.isNull() || !pixels)
        return false; // no memory for the page: the caller sees isValid() false
    const QRect r = tileRect(m_size, tile);
    const size_t rowBytes = size_t(r.width()) * 4;
    bool same = true;
    for (int y = 0; y < r.height() && same; ++y)
        same = std::memcmp(m_state.constScanLine(r.y() + y) + r.x() * 4, pixels + y * stride,
                           rowBytes) == 0;
    if (same)
        return false;
    m_tiles.push_back(quint32(tile));
    const qsizetype start = m_pixels.size();
    m_pixels.resize(start + qsizetype(rowBytes) * r.height());
    auto* out = reinterpret_cast<quint32*>(m_pixels.data() + start);
    for (int y = 0; y < r.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(m_state.scanLine(r.y() + y)) + r.x();
        const auto* now = reinterpret_cast<const quint32*>(pixels + y * stride);
        // Equal pixels become 0, which packs well; 0xFF112233 changed to 0xFF112244 is stored as
        // 0x00000077. The old row is overwritten only after its XOR is taken.
        for (int x = 0; x < r.width(); ++x)
            *out++ = row[x] ^ now[x];
        std::memcpy(row, now, rowBytes);
    }
    return true;
}

void FrameBuilder::addPage(const QImage& page) {
    if (page.size() != m_size || page.format() != QImage::Format_RGB32)
        return;
    for (int t = 0; t < tileCount(m_size); ++t) {
        const QRect r = tileRect(m_size, t);
        addTile(t, page.constScanLine(r.y()) + r.x() * 4, page.bytesPerLine());
    }
}

// The tile numbers come first, then their pixels in the same order; unpack splits them by the tile
// count in the frame's header. Returns an empty array if zlib fails.
QByteArray FrameBuilder::finish(int level) const {
    QByteArray raw;
    raw.reserve(qsizetype(m_tiles.size()) * 4 + m_pixels.size());
    for (quint32 t : m_tiles)
        put<quint32>(raw, t);
    raw += m_pixels;
    uLongf packedSize = compressBound(uLong(raw.size()));
    // Room for the frame's header is left in front, because it holds the packed size, known only
    // after compressing.
    QByteArray out(FrameHeaderBytes + qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + FrameHeaderBytes), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()),
                  level) != Z_OK)
        return {};
    out.truncate(FrameHeaderBytes + qsizetype(packedSize));
    QByteArray head;
    put<quint32>(head, FrameMagic);
    put<quint32>(head, quint32(packedSize));
    put<quint32>(head, quint32(raw.size()));
    put<qint64>(head, m_time);
    put<quint16>(head, quint16(m_size.width()));
    put<quint16>(head, quint16(m_size.height()));
    put<quint32>(head, quint32(m_tiles.size()));
    // The sum runs over the first 28 header bytes and then the packed data, in the order parse
    // checks them.
    const quint32 sum = crc(out.constData() + FrameHeaderBytes, qsizetype(packedSize),
                            crc(head.constData(), head.size()));
    put<quint32>(head, sum);
    std::memcpy(out.data(), head.constData(), FrameHeaderBytes);
    return out;
}

// A bad header gives a film that is not valid. A bad frame only ends the list, since each frame is
// a change to the one before and nothing after a gap could be shown.
Film Film::parse(QByteArray bytes, QSize largest) {
    Film film;
    film.m_bytes = std::move(bytes);
    const char* data = film.m_bytes.constData();
    const qint64 size = film.m_bytes.size();
    // The header: magic, version, two strings, its CRC.
    qint64 at = Magic.size() + 4;
    if (size < at + 2 || !film.m_bytes.startsWith(Magic) || get<quint32>(data + 8) != Version)
        return film;
    const qint64 keyBytes = get<quint16>(data + at);
    at += 2 + keyBytes;
    if (size < at + 2)
        return film;
    const qint64 captionBytes = get<quint16>(data + at);
    at += 2 + captionBytes;
    if (size < at + 4 || get<quint32>(data + at) != crc(data, at))
        return film;
    // The key starts at byte 14: 8 of magic, 4 of version, 2 of length.
    film.m_header.key = QString::fromUtf8(data + Magic.size() + 6, keyBytes);
    film.m_header.caption = QString::fromUtf8(data + at - captionBytes, captionBytes);
    at += 4;
    film.m_valid = true;

    // Whole frames, up to the first that is cut short or does not check.
    while (size - at >= FrameHeaderBytes) {
        const char* h = data + at;
        FrameInfo f;
        f.offset = at;
        f.packedBytes = get<quint32>(h + 4);
        f.rawBytes = get<quint32>(h + 8);
        f.time = get<qint64>(h + 12);
        f.size = QSize(get<quint16>(h + 20), get<quint16>(h + 22));
        f.tiles = get<quint32>(h + 24);
        // The most a frame can unpack to: a 4-byte number and a full tile of pixels for each tile.
        // It limits what unpack allocates on the file's word.
        const qint64 largestRaw = qint64(f.tiles) * (4 + TileSize * TileSize * 4);
        // The packed size is compared with the bytes left before the CRC reads that far.
        if (get<quint32>(h) != FrameMagic || f.packedBytes > size - at - FrameHeaderBytes ||
            get<quint32>(h + 28) != crc(h + FrameHeaderBytes, f.packedBytes, crc(h, 28)))
            break;
        // A whole frame of a size past the bound: checked before any page of its size is made.
        if (!frameFits(f.size, largest)) {
            film.m_tooLarge = true;
            break;
        }
        if (f.tiles > quint32(tileCount(f.size)) || f.rawBytes > largestRaw)
            break;
        film.m_frames.push_back(f);
        at = f.end();
    }
    // The end of the last accepted frame; recoverAlbum cuts the file here.
    film.m_wholeBytes = at;
    return film;
}

Film Film::read(const QString& path, QSize largest) {
    core::FileBytes file = core::readRegularFile(path, MaxBytes);
    if (file.status != core::FileBytes::Ok)
        return {};
    return parse(std::move(file.bytes), largest);
}

bool Film::unpack(int i, std::vector<quint32>& tiles, QByteArray& pixels) const {
    const FrameInfo& f = frame(i);
    QByteArray raw(qsizetype(f.rawBytes), Qt::Uninitialized);
    uLongf rawSize = f.rawBytes;
    if (uncompress(
            reinterpret_cast<Bytef*>(raw.data()), &rawSize,
            reinterpret_cast<const Bytef*>(m_bytes.constData() + f.offset + FrameHeaderBytes),
            f.packedBytes) != Z_OK ||
        rawSize != f.rawBytes || qint64(f.rawBytes) < qint64(f.tiles) * 4)
        return false;
    tiles.resize(f.tiles);
    for (quint32 k = 0; k < f.tiles; ++k)
        tiles[k] = get<quint32>(raw.constData() + 4 * k);
    // The pixels must fill the listed tiles exactly, as xorInto reads them without further checks:
    // two tiles of 10 by 10 need 2 * 400 + 2 * 4 = 808 raw bytes.
    qint64 expected = 0;
    if (!tileBytes(tiles, f.size, &expected) || expected + 4 * f.tiles != f.rawBytes)
        return false;
    pixels = raw.mid(qsizetype(f.tiles) * 4);
    return true;
}

// Unpacks and checks the whole frame before touching state, so a damaged frame leaves the page as
// it was.
bool Film::xorInto(int i, QImage& state) const {
    std::vector<quint32> tiles;
    QByteArray pixels;
    if (!unpack(i, tiles, pixels))
        return false;
    const QSize size = frame(i).size;
    if (state.size() != size || state.format() != QImage::Format_RGB32) {
        state = whitePage(size);
        if (state.isNull())
            return false;
    }
    const auto* in = reinterpret_cast<const quint32*>(pixels.constData());
    for (quint32 t : tiles) {
        const QRect r = tileRect(size, int(t));
        for (int y = 0; y < r.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(state.scanLine(r.y() + y)) + r.x();
            for (int x = 0; x < r.width(); ++x)
                row[x] ^= *in++;
        }
    }
    return true;
}

// state must be the page after frame i - 1, or a null image for frame 0.
bool Film::apply(int i, QImage& state) const {
    if (i < 0 || i >= frameCount())
        return false;
    return xorInto(i, state);
}

// Takes the page after frame i back to the one after i - 1. Across a change of size this is
// impossible, because the frame was made against white and holds nothing of the earlier page.
bool Film::revert(int i, QImage& state) const {
    if (i < 1 || i >= frameCount() || frame(i - 1).size != frame(i).size ||
        state.size() != frame(i).size)
        return false;
    return xorInto(i, state);
}

// Replays from the first frame, so the cost grows with i; a null image means that a frame failed.
QImage Film::stateAfter(int i) const {
    QImage state;
    for (int k = 0; k <= i; ++k)
        if (!apply(k, state))
            return {};
    return state;
}

namespace {

// The film again with only the frames marked kept; a kept frame right after another kept one is
// copied as it stands, one after dropped frames becomes the change from the last kept page.
QByteArray rebuild(const Film& film, const std::vector<bool>& kept, int level) {
    QByteArray out = encodeHeader(film.header());
    QImage page, keptPage; // the page after each frame, and after the last frame kept
    for (int i = 0; i < film.frameCount(); ++i) {
        const FrameInfo& f = film.frame(i);
        // Dropped frames are applied too, as page has to follow the whole film.
        if (!film.apply(i, page))
            break; // the frames after one that does not decode cannot be shown anyway
        if (!kept[size_t(i)])
            continue;
        // The stored change still fits here because keptPage is the page after frame i - 1; it is
        // then moved on for the next comparison.
        if (i == 0 || kept[size_t(i - 1)]) {
            out.append(film.bytes().constData() + f.offset, FrameHeaderBytes + f.packedBytes);
            film.apply(i, keptPage);
            continue;
        }
        // After dropped frames: every tile where the page differs from the last one kept.
        FrameBuilder frame(keptPage, f.time, f.size);
        // Also brings keptPage up to page.
        frame.addPage(page);
        if (!frame.isValid())
            return {};
        out += frame.finish(level);
    }
    return out;
}

} // namespace

// Each round rebuilds from the original film with fewer frames until the result fits. The first
// and last frames stay, so the final page survives; if those two alone are too big, the result is
// empty.
QByteArray thin(const Film& film, qint64 targetBytes, int level) {
    const int n = film.frameCount();
    std::vector<bool> kept(size_t(n), true);
    while (true) {
        QByteArray out = rebuild(film, kept, level);
        if (out.size() <= targetBytes)
            return out;
        // The older half of the frames still kept (not the first), every other one merged into
        // the frame after it.
        std::vector<int> inner;
        for (int i = 1; i + 1 < n; ++i)
            if (kept[size_t(i)])
                inner.push_back(i);
        if (inner.empty())
            return {};
        // With 10 frames the inner ones are 1 to 8, the older half is 1 to 4, and frames 1 and 3
        // go; the next round has 2, 4, 5, 6, 7, 8 and drops 2 and 5. At least one goes each time,
        // so the loop ends.
        const size_t older = std::max<size_t>(1, (inner.size() + 1) / 2);
        for (size_t k = 0; k < older; k += 2)
            kept[size_t(inner[k])] = false;
    }
}

} // namespace film

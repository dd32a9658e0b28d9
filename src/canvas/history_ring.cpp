#include "canvas/history_ring.h"

#include "canvas/raster_buffer.h"

#include <algorithm>
#include <cstring>
#include <lz4.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace canvas {

namespace {

constexpr int TileSize = HistoryRing::TileSize;
constexpr int TileBytes = TileSize * TileSize * 4;
constexpr int PackedBound = LZ4_COMPRESSBOUND(TileBytes);

// Format_RGB32; a page in another format is converted once.
QImage asRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

// Copies the overlap of `from` onto `to`, both Format_RGB32, top-left corners together.
void copyOverlap(const QImage& from, QImage& to) {
    const int w = std::min(from.width(), to.width());
    const int h = std::min(from.height(), to.height());
    for (int y = 0; y < h; ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), size_t(w) * 4);
}

inline quint64 mix64(quint64 v) {
    v ^= v >> 33;
    v *= 0xFF51AFD7ED558CCDull;
    v ^= v >> 33;
    v *= 0xC4CEB9FE1A85EC53ull;
    v ^= v >> 33;
    return v;
}

// One key a 64-bit word of a tile row, so the same pixels at different places weigh
// differently; each row adds its own key on top.
struct alignas(16) Keys {
    quint64 word[TileSize / 2];
    Keys() {
        quint64 s = 0x243F6A8885A308D3ull;
        for (quint64& k : word)
            k = mix64(s += 0x9E3779B97F4A7C15ull);
    }
};
const Keys keys;

struct TileScan {
    quint64 hash;
    bool uniform;   // every pixel is `colour`
    quint32 colour; // the first pixel
};

// The running sums of one tile. Each 16 bytes d (64-bit words w0, w1) with the key k of its
// place add lo(w0 ^ k0) * hi(w0 ^ k0) + w1 to one lane and the same of w1, plus w0, to the
// other, as XXH3 does: a change of any single pixel changes the sums, and the keys make the
// place of a pixel count. Quads of pixels alternate between two pairs of lanes.
struct TileSums {
#ifdef __SSE2__
    __m128i acc[2];
    __m128i diff;
#else
    quint64 acc[2][2];
    quint32 diff;
#endif
    quint64 tail;
    quint32 first;
};

inline quint64 rowKeyOf(int y) {
    return quint64(y + 1) * 0x9E3779B97F4A7C15ull;
}

// Adds one row of one tile (w pixels at row, row y of the tile), from quad `q0` on.
__attribute__((always_inline)) inline void addRow(TileSums& t, const quint32* row, int w, int y,
                                                  int q0 = 0) {
    const int quads = w / 4;
    const quint64 rowKey = rowKeyOf(y);
#ifdef __SSE2__
    const __m128i rk = _mm_set1_epi64x(qint64(rowKey));
    const __m128i same = _mm_set1_epi32(int(t.first));
    const auto* key = reinterpret_cast<const __m128i*>(keys.word);
    __m128i a0 = t.acc[0], a1 = t.acc[1], diff = t.diff;
    int q = q0;
    for (; q + 1 < quads; q += 2) {
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * q));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * q + 4));
        const __m128i x0 = _mm_xor_si128(d0, _mm_xor_si128(_mm_load_si128(key + q), rk));
        const __m128i x1 = _mm_xor_si128(d1, _mm_xor_si128(_mm_load_si128(key + q + 1), rk));
        a0 = _mm_add_epi64(a0, _mm_add_epi64(_mm_mul_epu32(x0, _mm_srli_epi64(x0, 32)),
                                             _mm_shuffle_epi32(d0, 0x4E)));
        a1 = _mm_add_epi64(a1, _mm_add_epi64(_mm_mul_epu32(x1, _mm_srli_epi64(x1, 32)),
                                             _mm_shuffle_epi32(d1, 0x4E)));
        diff = _mm_or_si128(diff, _mm_or_si128(_mm_xor_si128(d0, same), _mm_xor_si128(d1, same)));
    }
    if (q < quads) {
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * q));
        const __m128i x0 = _mm_xor_si128(d0, _mm_xor_si128(_mm_load_si128(key + q), rk));
        a0 = _mm_add_epi64(a0, _mm_add_epi64(_mm_mul_epu32(x0, _mm_srli_epi64(x0, 32)),
                                             _mm_shuffle_epi32(d0, 0x4E)));
        diff = _mm_or_si128(diff, _mm_xor_si128(d0, same));
    }
    for (int x = quads * 4; x < w; ++x)
        diff = _mm_or_si128(diff, _mm_cvtsi32_si128(int(row[x] ^ t.first)));
    t.acc[0] = a0;
    t.acc[1] = a1;
    t.diff = diff;
#else
    for (int q = q0; q < quads; ++q) {
        const quint64 w0 = quint64(row[4 * q]) | quint64(row[4 * q + 1]) << 32;
        const quint64 w1 = quint64(row[4 * q + 2]) | quint64(row[4 * q + 3]) << 32;
        const quint64 x0 = w0 ^ keys.word[2 * q] ^ rowKey, x1 = w1 ^ keys.word[2 * q + 1] ^ rowKey;
        t.acc[q & 1][0] += (x0 & 0xFFFFFFFFu) * (x0 >> 32) + w1;
        t.acc[q & 1][1] += (x1 & 0xFFFFFFFFu) * (x1 >> 32) + w0;
    }
    for (int x = 0; x < w; ++x)
        t.diff |= row[x] ^ t.first;
#endif
    for (int x = quads * 4; x < w; ++x)
        t.tail = (t.tail ^ (row[x] + rowKey + quint64(x))) * 0x100000001B3ull;
}

TileScan finish(const TileSums& t, int w, int h) {
    alignas(16) quint64 lanes[4];
#ifdef __SSE2__
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), t.acc[0]);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 2), t.acc[1]);
    const bool uniform = _mm_movemask_epi8(_mm_cmpeq_epi8(t.diff, _mm_setzero_si128())) == 0xFFFF;
#else
    lanes[0] = t.acc[0][0], lanes[1] = t.acc[0][1], lanes[2] = t.acc[1][0], lanes[3] = t.acc[1][1];
    const bool uniform = t.diff == 0;
#endif
    quint64 hash = mix64(lanes[0] ^ (quint64(w) << 32 | quint64(h)));
    hash = mix64(hash ^ lanes[1]);
    hash = mix64(hash ^ lanes[2]);
    hash = mix64(hash ^ lanes[3]);
    hash = mix64(hash ^ t.tail);
    return {hash, uniform, t.first};
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RASKRASKA_HASH_AVX2 1
// The same sums, two quads a step: the even quad's lanes in the low half, the odd one's in the
// high half, so the hash does not depend on which of the two ran.
__attribute__((target("avx2"))) void addRowAvx2(TileSums& t, const quint32* row, int w, int y) {
    const int quads = w / 4;
    const __m256i rk = _mm256_set1_epi64x(qint64(rowKeyOf(y)));
    const __m256i same = _mm256_set1_epi32(int(t.first));
    __m256i acc = _mm256_set_m128i(t.acc[1], t.acc[0]);
    __m256i diff = _mm256_setzero_si256();
    int q = 0;
    for (; q + 1 < quads; q += 2) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * q));
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys.word + 2 * q));
        const __m256i x = _mm256_xor_si256(d, _mm256_xor_si256(k, rk));
        acc = _mm256_add_epi64(acc, _mm256_add_epi64(_mm256_mul_epu32(x, _mm256_srli_epi64(x, 32)),
                                                     _mm256_shuffle_epi32(d, 0x4E)));
        diff = _mm256_or_si256(diff, _mm256_xor_si256(d, same));
    }
    t.acc[0] = _mm256_castsi256_si128(acc);
    t.acc[1] = _mm256_extracti128_si256(acc, 1);
    t.diff = _mm_or_si128(
        t.diff, _mm_or_si128(_mm256_castsi256_si128(diff), _mm256_extracti128_si256(diff, 1)));
    addRow(t, row, w, y, q); // a last odd quad and the pixels past the quads
}
#endif

// The tiles of the band of rows [y0, y0 + h) of an image w pixels wide, hashed in one pass
// along its rows: whole rows stream from memory, where a tile at a time would jump a page row
// every 256 bytes.
// Tiles [tx0, tx1) of the band; out[i] is tile tx0 + i.
template <void (*Add)(TileSums&, const quint32*, int, int)>
void scanBandWith(const uchar* bits, qsizetype bpl, int w, int y0, int h, int tx0, int tx1,
                  std::vector<TileSums>& sums, std::vector<TileScan>& out) {
    const size_t n = size_t(tx1 - tx0);
    sums.assign(n, TileSums{});
    const auto* top = reinterpret_cast<const quint32*>(bits + y0 * bpl);
    for (size_t i = 0; i < n; ++i)
        sums[i].first = top[(tx0 + int(i)) * TileSize];
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(bits + (y0 + y) * bpl);
        for (size_t i = 0; i < n; ++i) {
            const int x0 = (tx0 + int(i)) * TileSize;
            Add(sums[i], row + x0, std::min(TileSize, w - x0), y);
        }
    }
    out.resize(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = finish(sums[i], std::min(TileSize, w - (tx0 + int(i)) * TileSize), h);
}

void addWholeRow(TileSums& t, const quint32* row, int w, int y) {
    addRow(t, row, w, y);
}

void scanBand(const uchar* bits, qsizetype bpl, int w, int y0, int h, int tx0, int tx1,
              std::vector<TileSums>& sums, std::vector<TileScan>& out) {
#ifdef RASKRASKA_HASH_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return scanBandWith<addRowAvx2>(bits, bpl, w, y0, h, tx0, tx1, sums, out);
#endif
    scanBandWith<addWholeRow>(bits, bpl, w, y0, h, tx0, tx1, sums, out);
}

} // namespace

// One tile of a state: a colour when the tile is one colour, else its rows packed end to end,
// LZ4-compressed unless that would not make them smaller.
struct HistoryRing::Tile {
    quint64 hash = 0;
    quint32 colour = 0;
    int rawSize = 0;    // width * height * 4
    int packedSize = 0; // 0: one colour; rawSize: stored raw; otherwise LZ4
    std::unique_ptr<char[]> data;
    std::shared_ptr<qsizetype> counter;

    qsizetype bytes() const { return qsizetype(sizeof(Tile)) + 16 + packedSize; }
    ~Tile() {
        if (counter)
            *counter -= bytes();
    }

    // The pixels from `from` (tw x th, rows bpl apart) kept, LZ4 packed unless that gains
    // nothing; `packed` and `compressed` are the caller's buffers, reused tile after tile.
    void pack(const uchar* from, qsizetype bpl, int tw, int th, char* packed, char* compressed) {
        for (int y = 0; y < th; ++y)
            std::memcpy(packed + size_t(y) * tw * 4, from + y * bpl, size_t(tw) * 4);
        const int n = LZ4_compress_default(packed, compressed, rawSize, PackedBound);
        const bool raw = n <= 0 || n >= rawSize;
        packedSize = raw ? rawSize : n;
        data.reset(new char[size_t(packedSize)]);
        std::memcpy(data.get(), raw ? packed : compressed, size_t(packedSize));
    }

    // The tile's pixels into the rect of `page` at (x0, y0), clipped to `w` x `h` of it.
    void paintInto(QImage& page, int x0, int y0, int tileW, int w, int h, char* scratch) const {
        const qsizetype bpl = page.bytesPerLine();
        uchar* bits = page.bits();
        if (packedSize == 0) {
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<quint32*>(bits + (y0 + y) * bpl) + x0;
                std::fill(row, row + w, colour);
            }
            return;
        }
        const char* rows = data.get();
        if (packedSize != rawSize) {
            LZ4_decompress_safe(data.get(), scratch, packedSize, rawSize);
            rows = scratch;
        }
        for (int y = 0; y < h; ++y)
            std::memcpy(bits + (y0 + y) * bpl + x0 * 4, rows + size_t(y) * tileW * 4,
                        size_t(w) * 4);
    }
};

HistoryRing::HistoryRing(qsizetype byteBudget)
    : m_tileBytes(std::make_shared<qsizetype>(0))
    , m_budget(byteBudget) {}

HistoryRing::~HistoryRing() = default;

bool HistoryRing::isEmpty(int slot) const {
    return slot < 0 || slot >= SlotCount || m_slots[slot].size.isEmpty();
}

QSize HistoryRing::slotSize(int slot) const {
    return isEmpty(slot) ? QSize() : m_slots[slot].size;
}

qsizetype HistoryRing::memoryUsed() const {
    qsizetype total = m_tileBytes ? *m_tileBytes : 0; // none in a ring moved from
    for (const State& s : m_slots)
        total += qsizetype(s.tiles.capacity() * sizeof(s.tiles[0]));
    return total;
}

void HistoryRing::store(int slot, const QImage& image, const State* neighbour,
                        const QRect* changedOnly) {
    if (!m_tileBytes)
        m_tileBytes = std::make_shared<qsizetype>(0); // a ring moved from, used again
    State state;
    state.size = image.size();
    const int w = image.width(), h = image.height();
    const int tilesX = (w + TileSize - 1) / TileSize, tilesY = (h + TileSize - 1) / TileSize;
    state.tiles.reserve(size_t(tilesX) * size_t(tilesY));
    const bool share = neighbour && neighbour->size == state.size;
    const uchar* bits = image.constBits();
    const qsizetype bpl = image.bytesPerLine();
    alignas(16) char packed[TileBytes];
    char compressed[PackedBound];
    std::vector<TileSums> sums;
    std::vector<TileScan> band;
    // Told where the page may differ from the neighbour, only the tiles over that rectangle
    // are read; the rest are the neighbour's.
    const bool hinted = share && changedOnly;
    const QRect changed = hinted ? changedOnly->intersected(QRect(0, 0, w, h)) : QRect();
    for (int ty = 0; ty < tilesY; ++ty) {
        const int y0 = ty * TileSize, th = std::min(TileSize, h - y0);
        int tx0 = 0, tx1 = tilesX;
        if (hinted) {
            const bool touched = changed.intersects(QRect(0, y0, w, th));
            tx0 = touched ? changed.left() / TileSize : 0;
            tx1 = touched ? changed.right() / TileSize + 1 : 0;
        }
        if (tx0 < tx1)
            scanBand(bits, bpl, w, y0, th, tx0, tx1, sums, band);
        for (int tx = 0; tx < tilesX; ++tx) {
            const int x0 = tx * TileSize, tw = std::min(TileSize, w - x0);
            const size_t index = state.tiles.size();
            if (tx < tx0 || tx >= tx1) {
                state.tiles.push_back(neighbour->tiles[index]);
                continue;
            }
            const TileScan& scan = band[size_t(tx - tx0)];
            if (share && neighbour->tiles[index]->hash == scan.hash) {
                state.tiles.push_back(neighbour->tiles[index]); // unchanged: shared, not copied
                continue;
            }
            auto tile = std::make_shared<Tile>();
            tile->hash = scan.hash;
            tile->colour = scan.colour;
            tile->rawSize = tw * th * 4;
            if (!scan.uniform)
                tile->pack(bits + y0 * bpl + x0 * 4, bpl, tw, th, packed, compressed);
            tile->counter = m_tileBytes;
            *m_tileBytes += tile->bytes();
            state.tiles.push_back(std::move(tile));
        }
    }
    m_slots[slot] = std::move(state);
}

QImage HistoryRing::slotImage(int slot) const {
    if (isEmpty(slot))
        return {};
    QImage image = allocateImage(m_slots[slot].size);
    if (image.isNull())
        return {};
    ShowSlot(slot, image);
    return image;
}

void HistoryRing::RecordStep(const QImage& page, QSize areaSize, const QRect* changedOnly) {
    ++m_version;
    const State* neighbour = nullptr;
    if (!isEmpty(m_position)) {
        dropAhead(); // before moving on
        neighbour = &m_slots[m_position];
        m_position = next(m_position);
        m_back = std::min(m_back + 1, SlotCount - 1);
    }
    if (areaSize.isEmpty() || page.isNull()) {
        m_slots[m_position] = State{};
    } else {
        const QImage source = asRgb32(page);
        if (source.size() == areaSize) {
            store(m_position, source, neighbour, changedOnly);
        } else {
            QImage area = allocateImage(areaSize);
            if (area.isNull()) {
                m_slots[m_position] = State{};
            } else {
                area.fill(Qt::white);
                copyOverlap(source, area);
                store(m_position, area, neighbour, nullptr);
            }
        }
    }
    keepWithinBudget();
}

void HistoryRing::ReplaceStep(const QImage& page) {
    if (page.isNull())
        return;
    if (isEmpty(m_position)) {
        RecordStep(page, page.size());
        return;
    }
    ++m_version;
    dropAhead();
    // The state it replaces lends the tiles they share; it is let go once the new one is made.
    store(m_position, asRgb32(page), &m_slots[m_position], nullptr);
    keepWithinBudget();
}

void HistoryRing::dropAhead() {
    // The states ahead can no longer be reached: their memory goes now.
    for (int i = 0, slot = next(m_position); i < m_ahead; ++i, slot = next(slot))
        m_slots[slot] = State{};
    m_ahead = 0;
}

void HistoryRing::keepWithinBudget() {
    // The oldest states go first; the state on show always stays, whatever its size.
    while (m_back > 0 && memoryUsed() > m_budget) {
        m_slots[(m_position - m_back + SlotCount) % SlotCount] = State{};
        --m_back;
    }
}

void HistoryRing::ResetHistory() {
    ++m_version;
    for (State& s : m_slots)
        s = State{};
    m_position = 0;
    m_back = 0;
    m_ahead = 0;
}

bool HistoryRing::ShowSlot(int slot, QImage& page) const {
    if (isEmpty(slot) || page.isNull())
        return false;
    if (page.format() != QImage::Format_RGB32)
        page.convertTo(QImage::Format_RGB32);
    const State& s = m_slots[slot];
    // A page of the slot's size usually still holds most of the state: tiles whose pixels
    // hash the same are left alone, so a step costs one read of the page and the changed tiles.
    const bool compare = s.size == page.size();
    const int w = std::min(s.size.width(), page.width());
    const int h = std::min(s.size.height(), page.height());
    const int tilesX = (s.size.width() + TileSize - 1) / TileSize;
    const uchar* bits = page.bits(); // detaches now, not halfway through
    const qsizetype bpl = page.bytesPerLine();
    alignas(16) char scratch[TileBytes];
    std::vector<TileSums> sums;
    std::vector<TileScan> band;
    for (int ty = 0; ty * TileSize < h; ++ty) {
        const int y0 = ty * TileSize, th = std::min(TileSize, h - y0);
        if (compare)
            scanBand(bits, bpl, w, y0, th, 0, tilesX, sums, band);
        for (int tx = 0; tx * TileSize < w; ++tx) {
            const int x0 = tx * TileSize, cw = std::min(TileSize, w - x0);
            const Tile& tile = *s.tiles[size_t(ty) * tilesX + tx];
            const int tileW = std::min(TileSize, s.size.width() - x0);
            if (compare && band[size_t(tx)].hash == tile.hash)
                continue;
            tile.paintInto(page, x0, y0, tileW, cw, th, scratch);
        }
    }
    return true;
}

std::vector<quint64> HistoryRing::tileHashes(int slot) const {
    std::vector<quint64> hashes;
    if (isEmpty(slot))
        return hashes;
    hashes.reserve(m_slots[slot].tiles.size());
    for (const auto& tile : m_slots[slot].tiles)
        hashes.push_back(tile->hash);
    return hashes;
}

std::vector<quint64> HistoryRing::tileHashes(const QImage& page) {
    std::vector<quint64> hashes;
    if (page.isNull())
        return hashes;
    const QImage image = asRgb32(page);
    const int w = image.width(), h = image.height();
    const int tilesX = (w + TileSize - 1) / TileSize;
    hashes.reserve(size_t(tilesX) * size_t((h + TileSize - 1) / TileSize));
    std::vector<TileSums> sums;
    std::vector<TileScan> band;
    for (int y0 = 0; y0 < h; y0 += TileSize) {
        scanBand(image.constBits(), image.bytesPerLine(), w, y0, std::min(TileSize, h - y0), 0,
                 tilesX, sums, band);
        for (const TileScan& scan : band)
            hashes.push_back(scan.hash);
    }
    return hashes;
}

bool HistoryRing::StepBack(QImage& page) {
    if (m_back == 0)
        return false;
    ++m_version;
    m_position = previous(m_position);
    --m_back;
    ++m_ahead;
    return ShowSlot(m_position, page);
}

bool HistoryRing::StepForward(QImage& page) {
    if (m_ahead == 0)
        return false;
    ++m_version;
    m_position = next(m_position);
    --m_ahead;
    ++m_back;
    return ShowSlot(m_position, page);
}

} // namespace canvas

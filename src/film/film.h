#pragma once
// A film: how a page was coloured, one frame a change. The file names its page (the album's key
// and caption) and holds the frames, each the 64 x 64 tiles the change touched and the time it
// was made. A tile's pixels are kept XORed with what the tile held before, so the pixels a change
// left alone are zeros and pack to almost nothing; a frame that gives the page another size (the
// first frame does) is XORed with a white page of its size. XOR undoes itself, so a frame steps
// the page back as cheaply as forward. Every frame carries a CRC-32: a tail that a crash left
// half-written or damaged is found, and cut back to the last whole frame.
//
// Layout, little-endian:
//   header  "RSKFILM" 0x1A, u32 version, u16 key bytes, key (UTF-8), u16 caption bytes, caption
//           (UTF-8), u32 CRC-32 of everything before it
//   frame   u32 "FRM1", u32 packed bytes, u32 raw bytes, i64 time (ms since the epoch), u16 width,
//           u16 height, u32 tile count, u32 CRC-32 of the 28 bytes before it and the packed
//           bytes; then the packed bytes: the deflated tile numbers (u32, ascending) followed
//           by each tile's XORed pixels (0xAARRGGBB), row by row
#include "canvas/history_ring.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

namespace film {

constexpr int TileSize = canvas::HistoryRing::TileSize; // the history's tiles: hashes line up
// A film never grows past this; older frames are thinned to stay below it.
constexpr qint64 MaxBytes = 8 * 1024 * 1024;
constexpr int FrameHeaderBytes = 32;
constexpr int LargestSide = 16384; // no drawing area is larger; anything beyond is damage

// The largest frame a film may hold: as large as the page it goes with or the largest screen,
// side by side (a page turned on a screen of its own shape swaps its sides), within what a page
// may hold in memory. An empty size stands for no bound of its own.
QSize largestFrame(QSize page, QSize screen = QSize());
// Whether a frame of that size fits within largest (either way round), and in a page's memory.
bool frameFits(QSize frame, QSize largest);

struct FilmHeader {
    QString key;     // the page's album key
    QString caption; // its caption in the album
    bool operator==(const FilmHeader&) const = default;
};

struct FrameInfo {
    qint64 offset = 0; // of the frame's header in the film
    qint64 time = 0;   // ms since the epoch
    QSize size;
    quint32 tiles = 0;
    quint32 packedBytes = 0;
    quint32 rawBytes = 0;
    qint64 end() const { return offset + FrameHeaderBytes + packedBytes; }
};

// Tiles of a page of that size: across, down, in all.
int tilesAcross(QSize size);
int tileCount(QSize size);
QRect tileRect(QSize size, int tile);

// A white page of that size (Format_RGB32); null if it cannot be had.
QImage whitePage(QSize size);

QByteArray encodeHeader(const FilmHeader& header);

// One frame being made: each tile given is compared with the state the frame starts from, and if
// it differs its XOR goes into the frame and the state takes the new pixels.
class FrameBuilder {
public:
    // state: the page before the frame; a state of another size is replaced by a white page of
    // `size` first (the caller then gives every tile).
    FrameBuilder(QImage& state, qint64 time, QSize size);
    // The tile's new pixels, rows `stride` bytes apart. Returns whether they changed the state.
    bool addTile(int tile, const uchar* pixels, qsizetype stride);
    // Every tile of page (same size), read where it lies.
    void addPage(const QImage& page);
    bool isEmpty() const { return m_tiles.empty(); }
    bool isValid() const { return !m_state.isNull(); }
    // The whole frame record; level is zlib's (1 fast .. 9 small).
    QByteArray finish(int level = 6) const;

private:
    QImage& m_state;
    qint64 m_time;
    QSize m_size;
    std::vector<quint32> m_tiles;
    QByteArray m_pixels;
};

// A film read into memory. Only the header and the whole frames count; a damaged tail is left out
// (wholeBytes says where it starts).
class Film {
public:
    // largest bounds the frames' size (largestFrame); a frame past it ends the whole frames like
    // damage, before anything of its size is allocated, and marks the film tooLarge().
    static Film parse(QByteArray bytes, QSize largest = QSize());
    // A regular file of at most MaxBytes; anything else gives a film that is not valid.
    static Film read(const QString& path, QSize largest = QSize());

    bool isValid() const { return m_valid; } // the header is whole
    const FilmHeader& header() const { return m_header; }
    int frameCount() const { return int(m_frames.size()); }
    const FrameInfo& frame(int i) const { return m_frames[size_t(i)]; }
    qint64 wholeBytes() const { return m_wholeBytes; }
    const QByteArray& bytes() const { return m_bytes; }
    // A frame claimed a size past the bound: what follows is not this page's, though it may
    // not be damage either, so the file is left as it is.
    bool tooLarge() const { return m_tooLarge; }

    // Frame i over the state after frame i - 1 (or anything, for a frame of another size):
    // afterwards the state is the page after frame i. False, state unchanged, if the frame's
    // content does not decode.
    bool apply(int i, QImage& state) const;
    // The page after frame i back to the page after frame i - 1; only between frames of one size.
    bool revert(int i, QImage& state) const;
    // The page after frame i, from the start; null if a frame on the way does not decode.
    QImage stateAfter(int i) const;

private:
    bool unpack(int i, std::vector<quint32>& tiles, QByteArray& pixels) const;
    bool xorInto(int i, QImage& state) const;

    QByteArray m_bytes;
    FilmHeader m_header;
    std::vector<FrameInfo> m_frames;
    qint64 m_wholeBytes = 0;
    bool m_valid = false;
    bool m_tooLarge = false;
};

// The film made smaller: frames of its older half merged pairwise into the frame after them, as
// often as it takes to reach targetBytes. The first and last frames stay as they are, and every
// frame kept shows exactly the page it showed before. Returns the whole new film, or an empty
// array when even the first and last frames alone pass targetBytes.
QByteArray thin(const Film& film, qint64 targetBytes, int level = 6);

} // namespace film

/*
 * Decodes WAV bytes into a format and raw frames, and joins clips whose formats are equal. The
 * number readers do no bounds checks, so parse has to prove that a field lies inside the file
 * before reading it. Nothing is returned until all chunks have been walked and the format checked.
 */
#include "sound/wav_clip.h"

#include <QtEndian>

namespace sound {

namespace {
constexpr quint16 PcmTag = 1;

quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
} // namespace

std::optional<WavClip> WavClip::parse(const QByteArray& file) {
    const char* bytes = file.constData();
    const qsizetype size = file.size();
    if (size < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;

    bool haveFormat = false;
    quint16 channels = 0, bits = 0, blockAlign = 0;
    quint32 rate = 0;
    qsizetype dataAt = -1, dataSize = 0;
    // Chunks may come in any order and carry extras (LIST, fact); each is padded to even size.
    for (qsizetype at = 12; at + 8 <= size;) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype chunkSize = u32(bytes + at + 4);
        const qsizetype body = at + 8;
        if (chunkSize > size - body)
            return std::nullopt; // a chunk that runs past the end: truncated or damaged
        if (id == "fmt ") {
            // The fields read below end at byte 16 of the chunk, so a shorter one would be read
            // past its end.
            if (chunkSize < 16 || u16(bytes + body) != PcmTag)
                return std::nullopt;
            channels = u16(bytes + body + 2);
            rate = u32(bytes + body + 4);
            blockAlign = u16(bytes + body + 12);
            bits = u16(bytes + body + 14);
            haveFormat = true;
        } else if (id == "data") {
            dataAt = body;
            dataSize = chunkSize;
        }
        // A 5-byte chunk whose body starts at 20 puts the next header at 26, not 25.
        at = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat || dataAt < 0 || bits != 16 || channels < 1 || channels > 2 ||
        blockAlign != channels * 2 || rate < 1000 || rate > 192000)
        return std::nullopt;

    WavClip clip;
    clip.format.setSampleRate(int(rate));
    clip.format.setChannelCount(channels);
    clip.format.setSampleFormat(QAudioFormat::Int16);
    // An incomplete last frame is cut off: 1003 bytes of 4-byte frames become 1000. The checks
    // above guarantee that blockAlign is not zero here.
    clip.pcm = file.mid(dataAt, dataSize - dataSize % blockAlign);
    if (clip.pcm.isEmpty())
        return std::nullopt;
    return clip;
}

std::optional<WavClip> WavClip::join(const QList<WavClip>& clips) {
    if (clips.isEmpty())
        return std::nullopt;
    // Appending detaches this copy from the shared samples, so the caller's first clip keeps its
    // own length.
    WavClip whole = clips.front();
    for (qsizetype i = 1; i < clips.size(); ++i) {
        if (clips[i].format != whole.format)
            return std::nullopt;
        whole.pcm += clips[i].pcm;
    }
    return whole;
}

} // namespace sound

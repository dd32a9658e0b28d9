/*
 * Serves a clip's bytes from a moving position that a loop sets back to zero at the end.
 */
#include "sound/clip_stream.h"

#include <algorithm>
#include <cstring>

namespace sound {

// An empty clip is never looped, or bytesAvailable would promise 65536 bytes that readData cannot
// deliver.
ClipStream::ClipStream(QByteArray pcm, bool looped, QObject* parent)
    : QIODevice(parent)
    , m_pcm(std::move(pcm))
    , m_looped(looped && !m_pcm.isEmpty()) {}

qint64 ClipStream::bytesAvailable() const {
    // A loop never runs dry; report a generous amount so the output keeps pulling.
    const qint64 left =
        m_looped ? std::max<qint64>(m_pcm.size(), 1 << 16) : m_pcm.size() - m_position;
    return left + QIODevice::bytesAvailable();
}

qint64 ClipStream::readData(char* data, qint64 maxSize) {
    qint64 written = 0;
    while (written < maxSize && m_position < m_pcm.size()) {
        const qint64 n = std::min(maxSize - written, m_pcm.size() - m_position);
        std::memcpy(data + written, m_pcm.constData() + m_position, size_t(n));
        written += n;
        m_position += n;
        // Rewinding here lets one read span the end: 25 bytes from a looped 10-byte clip are
        // copied as 10, 10 and 5.
        if (m_looped && m_position == m_pcm.size())
            m_position = 0;
    }
    return written;
}

} // namespace sound

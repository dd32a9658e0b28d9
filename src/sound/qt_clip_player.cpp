/*
 * Every play request ends in start, which silences the old output, collects decoded clips from the
 * cache, joins them into one buffer and opens a new stream and sink on it. The sink holds only a
 * raw pointer to the stream, so the stream has to outlive it.
 */
#include "sound/qt_clip_player.h"

#include "sound/clip_set.h"
#include "sound/clip_stream.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace sound {

QtClipPlayer::QtClipPlayer() = default;

QtClipPlayer::~QtClipPlayer() {
    stopAll();
}

void QtClipPlayer::playOnce(const QString& clip) {
    start({clip}, false);
}

void QtClipPlayer::playInTurn(const QStringList& clips) {
    start(clips, false);
}

void QtClipPlayer::playLooped(const QString& clip) {
    start({clip}, true);
}

void QtClipPlayer::stopAll() {
    if (m_sink)
        m_sink->stop(); // discards what is queued: the sound ends now, not after the clip
    // The sink goes first because it still points at the stream.
    m_sink.reset();
    m_stream.reset();
}

const WavClip* QtClipPlayer::clip(const QString& name) {
    const QString stored = ClipSet::resolve(name);
    auto found = m_clips.find(stored);
    // The key is the resolved name, so all unknown names share the default clip's entry. A failed
    // load is not cached and is tried again next time.
    if (found == m_clips.end()) {
        const std::optional<WavClip> loaded = ClipSet::load(stored);
        if (!loaded)
            return nullptr;
        found = m_clips.insert(stored, *loaded);
    }
    // The pointer is good only until the next insertion into the hash; start copies the clip
    // before asking for another.
    return &*found;
}

void QtClipPlayer::start(const QStringList& clips, bool looped) {
    stopAll();
    QList<WavClip> parts;
    for (const QString& name : clips)
        if (const WavClip* part = clip(name))
            parts << *part; // the samples are shared, not copied
    if (parts.isEmpty())
        return;
    std::optional<WavClip> whole = WavClip::join(parts);
    if (!whole)
        whole = parts.back();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return; // no sound server or device: silence, and the caller goes on
    m_stream = std::make_unique<ClipStream>(whole->pcm, looped);
    m_stream->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, whole->format);
    m_sink->start(m_stream.get());
}

} // namespace sound

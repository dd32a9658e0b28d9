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
    start(clip, false);
}

void QtClipPlayer::playLooped(const QString& clip) {
    start(clip, true);
}

void QtClipPlayer::stopAll() {
    if (m_sink)
        m_sink->stop(); // discards what is queued: the sound ends now, not after the clip
    m_sink.reset();
    m_stream.reset();
}

void QtClipPlayer::start(const QString& clip, bool looped) {
    stopAll();
    const QString name = ClipSet::resolve(clip);
    auto found = m_clips.find(name);
    if (found == m_clips.end()) {
        const std::optional<WavClip> loaded = ClipSet::load(name);
        if (!loaded)
            return;
        found = m_clips.insert(name, *loaded);
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return; // no sound server or device: silence, and the caller goes on
    m_stream = std::make_unique<ClipStream>(found->pcm, looped);
    m_stream->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, found->format);
    m_sink->start(m_stream.get());
}

} // namespace sound

#pragma once
// A built-in clip decoded from its RIFF/WAVE bytes: the sample format and the raw frames the
// audio output is fed with.
#include <QAudioFormat>
#include <QByteArray>
#include <QList>
#include <optional>

namespace sound {

struct WavClip {
    QAudioFormat format;
    QByteArray pcm; // interleaved 16-bit little-endian frames, whole frames only

    qint64 frames() const { return format.isValid() ? pcm.size() / format.bytesPerFrame() : 0; }
    double seconds() const {
        return format.isValid() ? double(frames()) / format.sampleRate() : 0.0;
    }

    // Only uncompressed 16-bit PCM, mono or stereo; anything else (or a damaged file) is
    // refused rather than played as noise.
    static std::optional<WavClip> parse(const QByteArray& file);

    // The clips one after another, as one clip: a chime and a word play without a gap and
    // without a request of their own cutting the first off. None when they differ in format or
    // none is given: nothing is resampled here.
    static std::optional<WavClip> join(const QList<WavClip>& clips);
};

} // namespace sound

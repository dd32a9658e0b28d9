#pragma once
// A built-in clip decoded from its RIFF/WAVE bytes: the sample format and the raw frames the
// audio output is fed with.
#include <QAudioFormat>
#include <QByteArray>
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
};

} // namespace sound

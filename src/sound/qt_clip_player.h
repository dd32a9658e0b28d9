#pragma once
// Plays built-in clips through Qt Multimedia (PulseAudio here). One audio output at a time:
// a new request stops and drops the previous one first. Without a sound device or server the
// output simply fails and the program goes on in silence; nothing waits for a "finished" signal.
#include "sound/clip_player.h"
#include "sound/wav_clip.h"

#include <QHash>
#include <memory>

class QAudioSink;

namespace sound {

class ClipStream;

class QtClipPlayer : public ClipPlayer {
public:
    QtClipPlayer();
    ~QtClipPlayer() override;

    void playOnce(const QString& clip) override;
    // Clips of one format are joined; of another, only the last plays (the word, after its chime).
    void playInTurn(const QStringList& clips) override;
    void playLooped(const QString& clip) override;
    void stopAll() override;

private:
    void start(const QStringList& clips, bool looped);
    const WavClip* clip(const QString& name);

    // Decoded clips are kept: decoding is cheap, but a press on the page should not even wait
    // for that the second time.
    QHash<QString, WavClip> m_clips;
    std::unique_ptr<ClipStream> m_stream;
    std::unique_ptr<QAudioSink> m_sink; // declared last: destroyed before the stream it reads
};

} // namespace sound

#include "sound/speech.h"

#include "core/app_state.h"
#include "sound/clip_player.h"
#include "sound/clip_set.h"

namespace sound {

Speech::Speech(core::AppState& state, ClipPlayer& player, std::function<bool()> soundOff,
               std::vector<NamedWord> names)
    : m_state(state)
    , m_player(player)
    , m_soundOff(std::move(soundOff))
    , m_names(std::move(names)) {}

bool Speech::russian() const {
    return m_state.Language == core::language::Russian;
}

void Speech::PlayClip(const QString& name) {
    if (soundOff())
        return;
    m_player.playOnce(ClipSet::resolve(name));
}

void Speech::SpeakWord(const QString& rus, const QString& eng) {
    if (soundOff())
        return;
    const QString& clip = russian() ? rus : eng;
    if (!clip.isEmpty())
        PlayClip(clip);
}

void Speech::SpeakName(const QString& name) {
    if (soundOff())
        return;
    // Every row is tested, as the table is read: a name matches at most one.
    for (const NamedWord& row : m_names)
        if (row.name == name)
            SpeakWord(row.word);
    if (m_state.CurrentTool == core::tool::Shapes)
        SpeakWord(shapesToolWord());
}

void Speech::SpeakPage(const QString& pageKey) {
    if (soundOff())
        return;
    const std::optional<Word> name = pageWord(pageKey);
    const QString clip = !name ? QString() : russian() ? name->rus : name->eng;
    if (clip.isEmpty())
        PlayClip(clip::PageLoaded);
    else
        m_player.playInTurn({ClipSet::resolve(clip::PageLoaded), ClipSet::resolve(clip)});
}

void Speech::StartToolLoop(const QString& loopClip) {
    if (soundOff())
        return;
    // QAudioSink::start returns at once (the sound server is fed from its own thread), so the
    // loop starts here on the calling thread; no worker thread is needed to keep the press quick.
    m_state.SpeakThread = true;
    if (!loopClip.isEmpty())
        m_player.playLooped(ClipSet::resolve(loopClip));
}

void Speech::StopToolLoop() {
    if (m_state.SpeakThread)
        m_player.stopAll();
}

void Speech::soundSwitched() {
    if (soundOff())
        m_player.stopAll();
}

} // namespace sound

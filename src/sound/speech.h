#pragma once
// Every sound the program makes: which clip, when, in which language, and whether the
// sound-off switch lets it play. Playing itself is the ClipPlayer's job, so a test can record
// the requests instead.
#include "sound/spoken_words.h"

#include <QString>
#include <functional>
#include <vector>

namespace core {
struct AppState;
}

namespace sound {

class ClipPlayer;

class Speech {
public:
    // soundOff reads the "all sounds off" setting at each request; names are the words SpeakName
    // knows (the colours, and the tools when the caller has them).
    Speech(core::AppState& state, ClipPlayer& player, std::function<bool()> soundOff = {},
           std::vector<NamedWord> names = colourWords());

    void setSoundOff(std::function<bool()> soundOff) { m_soundOff = std::move(soundOff); }

    // One clip, asynchronously; it cuts off whatever is playing, a loop included.
    void PlayClip(const QString& name);
    // The Russian or English clip by AppState.Language; an empty English clip says nothing.
    void SpeakWord(const QString& rus, const QString& eng);
    void SpeakWord(const Word& word) { SpeakWord(word.rus, word.eng); }
    // The word of a colour or tool name NewCursor passes, then the shapes word if that tool is
    // current (which cuts the first word off).
    void SpeakName(const QString& name);
    // A page has opened: the page chime, and after it the page's name where it has one in the
    // language of learning (pageWord). The blank page and the own pictures only chime.
    void SpeakPage(const QString& pageKey);
    // The page is finished: the happy arpeggio.
    void celebrate() { PlayClip(clip::PageFinished); }
    // The loop of the tool just pressed (the spray's or the eraser's); silent while sounds are
    // off, like every other sound.
    void StartToolLoop(const QString& loopClip);
    // Stops all sound, but only once a loop has ever been started.
    void StopToolLoop();
    // The sound-off switch was changed: switched off, whatever plays stops at once, a loop
    // held down included.
    void soundSwitched();

private:
    bool soundOff() const { return m_soundOff && m_soundOff(); }
    bool russian() const;

    core::AppState& m_state;
    ClipPlayer& m_player;
    std::function<bool()> m_soundOff;
    std::vector<NamedWord> m_names;
};

} // namespace sound

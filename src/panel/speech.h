#pragma once
// Every sound the program makes: which clip, when, in which language, and whether the
// sound-off switch lets it play. Playing itself is the ClipPlayer's job, so a test can record
// the requests instead.
#include "panel/spoken_words.h"

#include <QString>
#include <functional>

namespace core {
struct AppState;
}

namespace panel {

class ClipPlayer;

class Speech {
public:
    // soundOff reads the options dialog's "all sounds off" box at each request.
    Speech(core::AppState& state, ClipPlayer& player, std::function<bool()> soundOff = {});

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
    // The spray's or eraser's loop, by AppState.CurrentTool at this moment; silent while sounds
    // are off, like every other sound.
    void StartToolLoop();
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
};

} // namespace panel

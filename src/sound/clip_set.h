#pragma once
// The clips built into the program (":/clips/NAME.wav", names stored in upper case). Callers ask
// in any case ("en_red" finds EN_RED); a name the set lacks gets the fallback ding, as a desktop
// plays its default sound for an unknown one.
//
// The pages' spoken names are clips of their own, made from the packs' captions:
// ":/clips/pages/ru/CAPTION.wav" and ".../en/...", named "pages/ru/CAPTION". They are looked up
// exactly as they are stored, case included: a caption is the name the page was given.
#include "sound/wav_clip.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace sound {

class ClipSet {
public:
    static const QString DefaultClip;

    static bool contains(const QString& name);
    // The stored name of a clip, or DefaultClip when the set does not hold it.
    static QString resolve(const QString& name);
    static QString resourcePath(const QString& name);
    static QStringList names(); // stored names, sorted; the page names are not among them
    // The clip that speaks a page's caption in a language (a core::language literal), or
    // empty when there is none.
    static QString pageClip(const QString& language, const QString& caption);
    // Reads and decodes resolve(name); none only if the resource itself is damaged.
    static std::optional<WavClip> load(const QString& name);
};

} // namespace sound

#pragma once
// The clips built into the program (":/clips/NAME.wav", names stored in upper case). Callers ask
// in any case ("en_red" finds EN_RED); a name the set lacks gets the fallback ding, as a desktop
// plays its default sound for an unknown one.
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
    static QStringList names(); // stored names, sorted
    // Reads and decodes resolve(name); none only if the resource itself is damaged.
    static std::optional<WavClip> load(const QString& name);
};

} // namespace sound

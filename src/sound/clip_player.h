#pragma once
// Where the sound decisions end: one clip at a time, each request replacing the one playing.
// The program plays through Qt Multimedia; tests put a recorder of requests here.
#include <QString>
#include <QStringList>

namespace sound {

class ClipPlayer {
public:
    virtual ~ClipPlayer() = default;
    // Names are stored clip names (ClipSet::resolve). Every call returns at once.
    virtual void playOnce(const QString& clip) = 0;
    // Clips one after another, as one request: the next request cuts them all off.
    virtual void playInTurn(const QStringList& clips) = 0;
    virtual void playLooped(const QString& clip) = 0;
    virtual void stopAll() = 0;
};

} // namespace sound

/*
 * Turns each playback call into one text entry, kept in call order for a test to compare.
 */
#pragma once
// A player that writes down every request instead of playing it.
#include "sound/clip_player.h"

#include <QStringList>

class RecordingPlayer : public sound::ClipPlayer {
public:
    QStringList requests;
    void playOnce(const QString& clip) override { requests << QStringLiteral("once ") + clip; }
    void playInTurn(const QStringList& clips) override {
        // Clips a and b give one entry, "once a then b"; a lone clip reads the same as playOnce.
        requests << QStringLiteral("once ") + clips.join(QStringLiteral(" then "));
    }
    void playLooped(const QString& clip) override { requests << QStringLiteral("loop ") + clip; }
    void stopAll() override { requests << QStringLiteral("stop"); }
};

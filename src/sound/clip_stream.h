#pragma once
// Feeds a clip's frames to an audio output, once or round and round: the output pulls as much
// as it needs, so a loop wraps without a gap or a seam of its own.
#include <QByteArray>
#include <QIODevice>

namespace sound {

class ClipStream : public QIODevice {
    Q_OBJECT
public:
    ClipStream(QByteArray pcm, bool looped, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_pcm;
    qint64 m_position = 0;
    bool m_looped;
};

} // namespace sound

#include "core/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace core {

QString fromCp1251(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1251");
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

QByteArray toCp1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

} // namespace core

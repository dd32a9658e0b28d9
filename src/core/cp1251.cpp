#include "core/cp1251.h"

#include "core/error.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace core {

namespace {
// Qt offers Windows-1251 only when it is built with ICU; without it every Russian name in the
// packs, the settings and the statistics would come out wrong, so the program says so instead.
[[noreturn]] void noCodec() {
    throw Error(QStringLiteral("В этой системе нет кодировки Windows-1251: программа не может "
                               "прочитать русские имена файлов и настройки."));
}
} // namespace

QString fromCp1251(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        noCodec();
    return decoder.decode(bytes);
}

QByteArray toCp1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    if (!encoder.isValid())
        noCodec();
    return encoder.encode(text);
}

} // namespace core

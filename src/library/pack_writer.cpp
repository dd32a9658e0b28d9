/*
 * Turns named pages into pack records, each a little-endian name length, the name, a little-endian
 * data length and the data. writeRecord() checks and writes one entry to whatever device it is
 * given; writeFile() runs it over the entries on a FileReplacer's device and commits after the
 * last one.
 */
#include "library/pack_writer.h"

#include "core/cp1251.h"
#include "core/error.h"
#include "core/file_replacer.h"

#include <QDir>
#include <QtEndian>
#include <limits>

namespace library {

// The checks come before the first write, so a refused entry adds nothing to the device; a failed
// write can leave part of a record there.
void PackWriter::writeRecord(QIODevice& device, const PackEntry& entry) {
    const QByteArray name = core::toCp1251(entry.name);
    // A character that Windows-1251 lacks, such as "é", cannot survive the trip there and back, so
    // the comparison exposes it.
    if (core::fromCp1251(name) != entry.name)
        throw core::Error(QStringLiteral("Имя страницы «%1» нельзя записать в кодировке "
                                         "Windows-1251")
                              .arg(entry.name));
    // Measured in encoded bytes; without this limit the cast below would turn a length of 65,536
    // into 0.
    if (name.size() > std::numeric_limits<quint16>::max())
        throw core::Error(QStringLiteral("Имя страницы «%1» слишком длинное").arg(entry.name));
    if (quint64(entry.data.size()) > std::numeric_limits<quint32>::max())
        throw core::Error(QStringLiteral("Страница «%1» больше 4 ГБ").arg(entry.name));

    char nameLength[2];
    qToLittleEndian<quint16>(quint16(name.size()), nameLength);
    char dataLength[4];
    qToLittleEndian<quint32>(quint32(entry.data.size()), dataLength);
    const bool ok = device.write(nameLength, 2) == 2 && device.write(name) == name.size() &&
                    device.write(dataLength, 4) == 4 &&
                    device.write(entry.data) == entry.data.size();
    if (!ok)
        throw core::Error(QStringLiteral("Не удалось записать страницу «%1».").arg(entry.name),
                          device.errorString());
}

void PackWriter::writeFile(const QString& path, const std::vector<PackEntry>& entries) {
    core::FileReplacer file(path);
    if (!file.open())
        throw core::Error(QStringLiteral("Не удалось создать пакет %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()),
                          file.detail());
    for (const PackEntry& entry : entries)
        writeRecord(file.device(), entry);
    // An exception from writeRecord() leaves the function before this point, so an incomplete pack
    // is not committed.
    if (!file.commit())
        throw core::Error(QStringLiteral("Не удалось записать пакет %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()),
                          file.detail());
}

} // namespace library

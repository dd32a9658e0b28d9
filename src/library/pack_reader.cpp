/*
 * Steps through a pack's records in file order, over a file it opens itself or a device the caller
 * has opened. A successful open() must come first: it sets the size, refuses packs with too many
 * records and leaves the device at the start. Then nextHeader() and copyData() take turns, moving
 * m_pos along with the device. m_dataLeft holds what still lies between that position and the next
 * header, so data nobody asked for can be skipped.
 */
#include "library/pack_reader.h"

#include "core/cp1251.h"
#include "core/regular_file.h"
#include "core/system_error.h"

#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace library {

PackReader::PackReader(const QString& path)
    : m_file(path) {}

// The device is not owned: it must outlive the reader, and nothing here closes it.
PackReader::PackReader(QIODevice* device)
    : m_device(device) {}

bool PackReader::open() {
    m_pos = 0;
    m_dataLeft = 0;
    if (m_device != &m_file) {
        m_size = m_device->isOpen() ? m_device->size() : 0;
        return m_device->isOpen() && withinRecordLimit();
    }
    core::FileBytes::Status status = core::FileBytes::Missing;
    const int fd = core::openRegularFile(m_file.fileName(), &status);
    if (fd < 0) {
        // Saved first, because later calls may change errno.
        const int error = errno;
        m_error = status == core::FileBytes::NotRegular ? QStringLiteral("это не обычный файл")
                                                        : core::russianReason(error);
        return false;
    }
    // With AutoCloseHandle m_file closes the descriptor once it has opened it; when open() fails,
    // the descriptor is still ours to close.
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_error = core::russianReason(EIO);
        return false;
    }
    m_size = m_file.size();
    if (!withinRecordLimit()) {
        m_file.close();
        return false;
    }
    return true;
}

bool PackReader::withinRecordLimit() {
    // The lengths alone, each record's name and data skipped: a few milliseconds for the largest
    // pack allowed.
    int records = 0;
    qint64 pos = 0;
    // Counting stops at MaxRecords + 1, which is enough to refuse the pack however long it is.
    while (pos < m_size && records <= MaxRecords && m_device->seek(pos)) {
        uchar field[4] = {};
        m_device->read(reinterpret_cast<char*>(field), 2);
        // A record with a 5-byte name and 100 bytes of data takes 2 + 5 + 4 + 100 bytes, so a
        // first record like that puts the second at 111.
        pos += 2 + qFromLittleEndian<quint16>(field);
        if (pos < m_size && m_device->seek(pos)) {
            // Cleared because the name length is still in the first two bytes and would show
            // through if fewer than four can be read.
            std::fill(field, field + 4, uchar(0));
            m_device->read(reinterpret_cast<char*>(field), 4);
            // Widened before the addition: in 32 bits, 4 + 0xFFFFFFFF would wrap round to 3.
            pos += 4 + qint64(qFromLittleEndian<quint32>(field));
        }
        ++records;
    }
    // Back to the start, to match the m_pos of 0 that open() set.
    m_device->seek(0);
    if (records <= MaxRecords)
        return true;
    m_error = QStringLiteral("в нём больше %1 страниц")
                  .arg(QLocale(QLocale::Russian).toString(MaxRecords));
    return false;
}

QByteArray PackReader::readUpTo(qint64 count, bool& shortRead) {
    const qint64 available = qMin(count, m_size - m_pos);
    QByteArray bytes = m_device->read(available);
    m_pos += bytes.size();
    // The flag is set but never cleared here, so one flag can gather the result of all three reads
    // of a header.
    if (bytes.size() < count)
        shortRead = true;
    return bytes;
}

bool PackReader::nextHeader(PackRecord& record) {
    copyData(nullptr); // a caller that did not want the previous record's data
    if (!m_device->isOpen() || m_pos >= m_size)
        return false;
    record = PackRecord{};
    bool shortRead = false;

    // Missing bytes of a cut-off length field read as zero.
    QByteArray field = readUpTo(2, shortRead);
    field.resize(2, '\0');
    const quint16 nameLength = qFromLittleEndian<quint16>(field.constData());
    record.rawName = readUpTo(nameLength, shortRead);
    record.name = core::fromCp1251(record.rawName);

    field = readUpTo(4, shortRead);
    field.resize(4, '\0');
    record.declaredLength = qFromLittleEndian<quint32>(field.constData());

    // The length decides how far to read, but never past the end of the file.
    record.dataLength = qMin<qint64>(record.declaredLength, m_size - m_pos);
    // shortRead is needed too: a length field cut off completely reads as 0, and 0 bytes declared
    // with 0 present would look whole.
    record.truncated = shortRead || record.dataLength < record.declaredLength;
    m_dataLeft = record.dataLength;
    return true;
}

bool PackReader::copyData(QIODevice* destination) {
    if (m_dataLeft == 0)
        return true;
    if (!destination) {
        m_pos += m_dataLeft;
        m_dataLeft = 0;
        return m_device->seek(m_pos);
    }
    char buffer[BufferSize];
    while (m_dataLeft > 0) {
        const qint64 got = m_device->read(buffer, qMin(m_dataLeft, BufferSize));
        if (got <= 0) { // the file shrank under us: this is its end now
            // Moving to m_size makes the following nextHeader() report that no record is left.
            m_pos = m_size;
            m_dataLeft = 0;
            break;
        }
        // Counted before the write, so that after a failed write the skip starts from where the
        // device really stands.
        m_pos += got;
        m_dataLeft -= got;
        if (destination->write(buffer, got) != got) {
            copyData(nullptr); // the next record still starts where it should
            return false;
        }
    }
    return true;
}

bool PackReader::next(PackRecord& record, QIODevice* destination) {
    return nextHeader(record) && copyData(destination);
}

} // namespace library

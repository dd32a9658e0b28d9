// The settings reader on any bytes. Properties: reading never fails (Windows-1251 decodes every
// byte, and UTF-8 is taken only where it decodes), and what was read, written and read again is
// the same settings, which read as a settings file of ours; through the file the written bytes
// are exactly the encoded lines, and a file over the cap reads as the defaults and is told.
#include "check.h"
#include "settings/settings_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

bool same(const settings::Values& a, const settings::Values& b) {
    return a.babyTab == b.babyTab && a.mouseGuard == b.mouseGuard && a.fullScreen == b.fullScreen &&
           a.soundOff == b.soundOff;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const settings::SettingsReadResult first = settings::SettingsFile::decode(bytes);
    check(!first.failed);
    const QByteArray written = settings::SettingsFile::encode(first.settings);
    const settings::SettingsReadResult second = settings::SettingsFile::decode(written);
    check(!second.failed && second.unreadable.isEmpty() && same(first.settings, second.settings));

    // The file itself for some inputs (the sync before each rename is slow): read, write, read.
    if (size % 64 == 1) {
        static QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        {
            QFile file(path);
            check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            check(file.write(bytes) == bytes.size());
        }
        const settings::SettingsFile settings(path);
        const settings::SettingsReadResult result = settings.read();
        const settings::Values& read = result.settings;
        // Too large to be ours: the defaults, and the parent told.
        const bool tooLarge = size > quint64(settings::SettingsFile::MaxBytes);
        check(same(read, tooLarge ? settings::Values{} : first.settings));
        check(tooLarge ? !result.unreadable.isEmpty() : result.unreadable == first.unreadable);
        check(settings.write(read));
        QFile file(path);
        check(file.open(QIODevice::ReadOnly) &&
              file.readAll() == settings::SettingsFile::encode(read));
        check(same(settings.read().settings, read));
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

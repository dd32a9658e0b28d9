#pragma once
// "config.ini": the settings kept between runs, one line a row of settings::rows(), in
// Windows-1251 as the file always was.
#include "settings/settings.h"

#include <QString>

namespace settings {

struct SettingsReadResult {
    Values settings;
    // The file's text could not be decoded (no Windows-1251 codec): warn, and keep every flag
    // off. A missing or unreadable file is no failure: it reads as the defaults.
    bool failed = false;
};

class SettingsFile {
public:
    explicit SettingsFile(QString path)
        : m_path(std::move(path)) {}

    // A settings file is a few lines; anything larger is not ours and reads as the defaults.
    static constexpr qint64 MaxBytes = 16 * 1024;

    SettingsReadResult read() const;
    // Replaces the file as a whole (core::FileReplacer), so a failed write never leaves it empty
    // or half-written. Returns false on failure, with a short Russian reason and the system's
    // own text in reason and detail; the old file then stays.
    bool write(const Values& settings, QString* reason = nullptr, QString* detail = nullptr) const;

    static QByteArray encode(const Values& settings);
    // The file's bytes as read() sees them.
    static SettingsReadResult decode(const QByteArray& bytes);

private:
    QString m_path;
};

} // namespace settings

#pragma once
// "config.ini": the settings kept between runs, one line a row of settings::rows(), written in
// Windows-1251 as the file always was. Read in Windows-1251, or in the UTF-8 (or another Unicode
// form with its byte order mark) a text editor may have saved it in.
#include "settings/settings.h"

#include <QString>

namespace settings {

struct SettingsReadResult {
    Values settings;
    // The file's text could not be decoded (no Windows-1251 codec): warn, and keep every flag
    // off. A missing file is no failure: it reads as the defaults.
    bool failed = false;
    // The file is there but this program cannot read it (no section "Настройки" in it, too
    // large to be ours, no right to read it): it reads as the defaults, and it is the parent's,
    // so it must never be written over unasked. Why, in Russian, to follow a colon; empty when
    // the file was read (or is missing, or is no regular file at all).
    QString unreadable;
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

    // Moves a file that cannot be read out of the way, to the first free "config.ini.bad",
    // "config.ini.bad2", ...: the parent's text stays for them to mend, and the settings can be
    // written anew. The path it went to, or empty with a Russian reason when it cannot be moved.
    QString keepAside(QString* reason = nullptr) const;

    static QByteArray encode(const Values& settings);
    // The file's bytes as read() sees them.
    static SettingsReadResult decode(const QByteArray& bytes);

private:
    QString m_path;
};

} // namespace settings

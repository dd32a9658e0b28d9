#pragma once
// "config.ini": four settings kept between runs, in Windows-1251 as the file always was.
#include <QString>

namespace app {

struct Settings {
    bool babyTab = true; // "Интерфейс": tab 0 "Режим малыш" only for the exact value "Малыш"
    bool mouseGuard = false; // "Мышка": the child lock, "Детский замок"
    bool fullScreen = true;  // "Экран"
    bool soundOff = true;    // "Звук"
    // Kept after the four keys above.
    bool thumbnails = true; // "Thumbnails": the catalogue shows small pictures of the pages
    bool album = true;      // "Album": coloured pages are kept in "Мой альбом"
    bool closeGaps = true;  // "CloseGaps": fills stop at small holes in outlines

    // The web site, kept after the five lines above. Empty addresses mean the defaults.
    QString siteAddress;            // "SiteAddress"
    QString downloadAddress;        // "DownloadAddress", of the new-version window
    bool uploadNoticeShown = false; // "UploadNotice": the parent has read what the site shows
    bool keepOutlines = true; // "KeepOutlines": brush, spray, stamps and eraser leave lines black
    bool checkVersion = true; // "CheckVersion": ask the site once a day for a newer program
    QString versionChecked;   // "VersionChecked": when it last asked (UTC, ISO 8601)
};

struct SettingsReadResult {
    Settings settings;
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
    bool write(const Settings& settings, QString* reason = nullptr,
               QString* detail = nullptr) const;

    static QByteArray encode(const Settings& settings);
    // The file's bytes as read() sees them.
    static SettingsReadResult decode(const QByteArray& bytes);

private:
    QString m_path;
};

} // namespace app

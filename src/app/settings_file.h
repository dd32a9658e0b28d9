#pragma once
// "config.ini": four settings kept between runs, in Windows-1251 as the file always was.
#include <QString>

namespace app {

struct Settings {
    bool babyTab = true; // "Интерфейс": tab 0 "Режим малыш" only for the exact value "Малыш"
    bool mouseGuard = false; // "Мышка"
    bool fullScreen = true;  // "Экран"
    bool soundOff = true;    // "Звук"
};

struct SettingsReadResult {
    Settings settings;
    bool failed = false; // the file exists but could not be read: warn, and keep every flag off
};

class SettingsFile {
public:
    explicit SettingsFile(QString path)
        : m_path(std::move(path)) {}

    SettingsReadResult read() const;
    // Replaces the file as a whole (temporary file renamed over it), so a failed write never
    // leaves it empty or half-written. Returns false on failure; the old file then stays.
    bool write(const Settings& settings) const;

    static QByteArray encode(const Settings& settings);

private:
    QString m_path;
};

} // namespace app

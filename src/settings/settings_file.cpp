#include "app/settings_file.h"

#include "core/cp1251.h"
#include "core/error.h"
#include "core/file_replacer.h"
#include "core/regular_file.h"

#include <QHash>

#include <variant>
#include <vector>

namespace app {

namespace {

const QString Section = QStringLiteral("Настройки");
const QString KeyInterface = QStringLiteral("Интерфейс");
const QString KeyMouse = QStringLiteral("Мышка");
const QString KeyScreen = QStringLiteral("Экран");
const QString KeySound = QStringLiteral("Звук");
const QString Baby = QStringLiteral("Малыш");
const QString Children = QStringLiteral("Детский");

// The keys added after the original four lines, in the order they are written: a flag (1 or 0,
// with its default) or a one-line text. A new setting is a member of Settings and a row here.
struct LaterKey {
    QString name;
    std::variant<bool Settings::*, QString Settings::*> member;
    bool fallback = false;
};

const std::vector<LaterKey>& laterKeys() {
    static const std::vector<LaterKey> keys = {
        {QStringLiteral("Thumbnails"), &Settings::thumbnails, true},
        {QStringLiteral("Album"), &Settings::album, true},
        {QStringLiteral("CloseGaps"), &Settings::closeGaps, true},
        {QStringLiteral("SiteAddress"), &Settings::siteAddress},
        {QStringLiteral("DownloadAddress"), &Settings::downloadAddress},
        {QStringLiteral("UploadNotice"), &Settings::uploadNoticeShown, false},
        {QStringLiteral("KeepOutlines"), &Settings::keepOutlines, true},
        {QStringLiteral("CheckVersion"), &Settings::checkVersion, true},
        {QStringLiteral("VersionChecked"), &Settings::versionChecked},
    };
    return keys;
}

// The keys of our one section, as the profile functions see them: names without regard to
// case, values trimmed, the first occurrence wins.
QHash<QString, QString> parseSection(const QString& text) {
    QHash<QString, QString> keys;
    bool inSection = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            inSection = end > 0 &&
                        line.mid(1, end - 1).trimmed().compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

// An integer other than 0 is true; a missing key or a value that is not an integer gives the
// default.
bool readBool(const QHash<QString, QString>& keys, const QString& key, bool fallback) {
    const auto it = keys.constFind(key.toLower());
    if (it == keys.constEnd())
        return fallback;
    bool ok = false;
    const long long value = it->toLongLong(&ok);
    return ok ? value != 0 : fallback;
}

} // namespace

SettingsReadResult SettingsFile::read() const {
    SettingsReadResult result;
    // A missing or unreadable file (or something that is not a file) reads as all defaults.
    const core::FileBytes file = core::readRegularFile(m_path, MaxBytes);
    if (file.status != core::FileBytes::Ok)
        return result;
    return decode(file.bytes);
}

SettingsReadResult SettingsFile::decode(const QByteArray& bytes) {
    SettingsReadResult result;
    QHash<QString, QString> keys;
    try {
        keys = parseSection(core::fromCp1251(bytes));
    } catch (const core::Error&) {
        result.failed = true;
        result.settings.fullScreen = false;
        result.settings.soundOff = false;
        return result;
    }
    Settings& s = result.settings;
    s.babyTab = keys.value(KeyInterface.toLower(), Baby) == Baby;
    s.mouseGuard = readBool(keys, KeyMouse, false);
    s.fullScreen = readBool(keys, KeyScreen, true);
    s.soundOff = readBool(keys, KeySound, true);
    for (const LaterKey& key : laterKeys()) {
        if (const auto* flag = std::get_if<bool Settings::*>(&key.member))
            s.*(*flag) = readBool(keys, key.name, key.fallback);
        else
            s.*std::get<QString Settings::*>(key.member) = keys.value(key.name.toLower());
    }
    return result;
}

QByteArray SettingsFile::encode(const Settings& s) {
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    QString text =
        QStringLiteral("[%1]\r\n%2=%3\r\n%4=%5\r\n%6=%7\r\n%8=%9\r\n")
            .arg(Section, KeyInterface, s.babyTab ? Baby : Children, KeyMouse, flag(s.mouseGuard),
                 KeyScreen, flag(s.fullScreen), KeySound, flag(s.soundOff));
    // Keys added later follow the original five lines; a value is one line.
    const auto line = [](QString v) {
        return v.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    };
    for (const LaterKey& key : laterKeys()) {
        const auto* f = std::get_if<bool Settings::*>(&key.member);
        const QString value =
            f ? flag(s.*(*f)) : line(s.*std::get<QString Settings::*>(key.member));
        text += key.name + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
    return core::toCp1251(text);
}

bool SettingsFile::write(const Settings& settings, QString* reason, QString* detail) const {
    QByteArray bytes;
    try {
        bytes = encode(settings);
    } catch (const core::Error& e) {
        if (reason)
            *reason = QStringLiteral("в системе нет кодировки Windows-1251");
        if (detail)
            *detail = e.detail();
        return false;
    }
    return core::FileReplacer::write(m_path, bytes, reason, detail);
}

} // namespace app

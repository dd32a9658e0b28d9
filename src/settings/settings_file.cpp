#include "settings/settings_file.h"

#include "core/cp1251.h"
#include "core/error.h"
#include "core/file_replacer.h"
#include "core/regular_file.h"

#include <QHash>

namespace settings {

namespace {

const QString Section = QStringLiteral("Настройки");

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
    Values& s = result.settings;
    for (const Row& row : rows()) {
        if (const auto* text = std::get_if<QString Values::*>(&row.member))
            s.*(*text) = keys.value(row.key.toLower());
        else if (row.onWord.isEmpty())
            s.*std::get<bool Values::*>(row.member) = readBool(keys, row.key, row.fallback);
        else
            s.*std::get<bool Values::*>(row.member) =
                keys.value(row.key.toLower(), row.fallback ? row.onWord : row.offWord) ==
                row.onWord;
    }
    return result;
}

QByteArray SettingsFile::encode(const Values& s) {
    QString text = QLatin1Char('[') + Section + QStringLiteral("]\r\n");
    for (const Row& row : rows()) {
        QString value;
        if (const auto* flag = std::get_if<bool Values::*>(&row.member))
            value = row.onWord.isEmpty() ? QString::number(int(s.*(*flag)))
                                         : (s.*(*flag) ? row.onWord : row.offWord);
        else // one line, whatever it holds
            value = QString(s.*std::get<QString Values::*>(row.member))
                        .remove(QLatin1Char('\r'))
                        .remove(QLatin1Char('\n'));
        text += row.key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
    return core::toCp1251(text);
}

bool SettingsFile::write(const Values& settings, QString* reason, QString* detail) const {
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

} // namespace settings

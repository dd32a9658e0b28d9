#include "settings/settings_file.h"

#include "core/cp1251.h"
#include "core/error.h"
#include "core/file_replacer.h"
#include "core/regular_file.h"
#include "core/system_error.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>

namespace settings {

namespace {

const QString SectionName = QStringLiteral("Настройки");

struct Section {
    QHash<QString, QString> keys;
    bool found = false;    // the section's header was there
    bool anything = false; // any line but blanks and comments
};

// The keys of our one section, as the profile functions see them: names without regard to
// case, values trimmed, the first occurrence wins.
Section parseSection(const QString& text) {
    Section section;
    bool inSection = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        section.anything =
            section.anything || !(line.isEmpty() || line.startsWith(QLatin1Char(';')));
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            inSection =
                end > 0 &&
                line.mid(1, end - 1).trimmed().compare(SectionName, Qt::CaseInsensitive) == 0;
            section.found = section.found || inSection;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!section.keys.contains(key))
            section.keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return section;
}

// The file's text. A byte order mark names its Unicode form; a text editor also saves UTF-8
// without one, which Windows-1251 text never is (its letters are bytes of 0xC0 and above in a
// row, which form no UTF-8 sequence). Plain ASCII reads the same either way.
QString decodedText(const QByteArray& bytes) {
    if (const std::optional<QStringConverter::Encoding> unicode =
            QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*unicode); // drops the mark
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return core::fromCp1251(bytes);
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
    const core::FileBytes file = core::readRegularFile(m_path, MaxBytes);
    if (file.status == core::FileBytes::Ok)
        return decode(file.bytes);
    // A missing file reads as the defaults, and so does whatever is no file of the parent's (a
    // folder, a pipe, a link in its place).
    SettingsReadResult result;
    const QFileInfo info(m_path);
    if (info.isFile() && !info.isSymLink())
        result.unreadable = file.status == core::FileBytes::TooLarge
                                ? QStringLiteral("он больше %1 КБ").arg(MaxBytes / 1024)
                                : QStringLiteral("его нельзя прочитать");
    return result;
}

SettingsReadResult SettingsFile::decode(const QByteArray& bytes) {
    SettingsReadResult result;
    Section section;
    try {
        section = parseSection(decodedText(bytes));
    } catch (const core::Error&) {
        result.failed = true;
        result.settings.fullScreen = false;
        result.settings.soundOff = false;
        return result;
    }
    if (section.anything && !section.found)
        result.unreadable = QStringLiteral("в нём нет раздела [%1]").arg(SectionName);
    const QHash<QString, QString>& keys = section.keys;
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

QString SettingsFile::keepAside(QString* reason) const {
    for (int n = 1; n < 100; ++n) {
        const QString aside = m_path + QStringLiteral(".bad") + (n > 1 ? QString::number(n) : "");
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        // rename(2) and not QFile::rename, which copies when it cannot rename: the file stays
        // whole or moves whole.
        if (std::rename(QFile::encodeName(m_path).constData(),
                        QFile::encodeName(aside).constData()) == 0)
            return aside;
        if (reason)
            *reason = core::russianReason(errno);
        return {};
    }
    if (reason)
        *reason = QStringLiteral("рядом уже 99 отложенных файлов настроек");
    return {};
}

QByteArray SettingsFile::encode(const Values& s) {
    QString text = QLatin1Char('[') + SectionName + QStringLiteral("]\r\n");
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

#include "library/page_name.h"

#include <QStringList>

namespace library {

namespace {

bool isReservedDeviceName(const QString& name) {
    // Windows opens a device instead of a file for these, whatever the extension.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (plain.contains(stem))
        return true;
    if (stem.size() == 4 &&
        (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
    return false;
}

} // namespace

bool isSafePageName(const QString& name) {
    // With separators refused below, ".." can only reach outside as the whole name; dots inside a
    // name ("Ну и ну....bmp") are harmless.
    if (name.isEmpty() || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // C0, DEL and the C1 block (Windows-1251 byte 0x98 decodes to U+0098): invisible in a
        // caption, and some terminals act on them.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return false;
        switch (c.unicode()) {
        case '/':
        case '\\':
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
        case 0xFFFD: // a byte that Windows-1251 does not define
            return false;
        default:
            break;
        }
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) ||
        name == QLatin1String("."))
        return false;
    return !isReservedDeviceName(name);
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString pageCaption(const QString& storedName) {
    return storedName.size() > 4 ? storedName.left(storedName.size() - 4) : QString();
}

} // namespace library

/*
 * Chooses the Russian word form that agrees with a number, and uses it to word byte sizes and page
 * counts.
 */
#include "core/russian_words.h"

namespace core {

QString plural(qint64 n, const QString& one, const QString& few, const QString& many) {
    const qint64 tens = n % 100, units = n % 10;
    // Tested before the last digit: 12 takes many although it ends in 2, while 22 takes few.
    if (tens >= 11 && tens <= 14)
        return many;
    if (units == 1)
        return one;
    if (units >= 2 && units <= 4)
        return few;
    return many;
}

QString sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 %2").arg(bytes).arg(
            plural(bytes, QStringLiteral("байт"), QStringLiteral("байта"), QStringLiteral("байт")));
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg((bytes + 512) / 1024);
    // Rounded to the nearest tenth: 1572864 bytes give 15, shown as "1,5".
    const qint64 tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return QStringLiteral("%1,%2 МБ").arg(tenths / 10).arg(tenths % 10);
}

QString pagesText(int pages) {
    return QStringLiteral("%1 %2").arg(pages).arg(plural(
        pages, QStringLiteral("страница"), QStringLiteral("страницы"), QStringLiteral("страниц")));
}

} // namespace core

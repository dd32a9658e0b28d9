/*
 * Puts together the credits text, filling the authors in from a page list compiled into the
 * program. Parsing is kept apart from reading the resource, so pageAuthors() works on whatever
 * bytes it is given.
 */
#include "online/credits.h"

#include <QCollator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace online {

QStringList pageAuthors(const QByteArray& pageList) {
    const QStringList lines = QString::fromUtf8(pageList).split(QLatin1Char('\n'));
    if (lines.isEmpty())
        return {};
    // The column is found by its header, so its position may change; without an "author" header
    // the result is an empty list.
    const qsizetype column =
        lines.first().trimmed().split(QLatin1Char('\t')).indexOf(QStringLiteral("author"));
    if (column < 0)
        return {};
    // "Jean-Victor Balin (balin_j@epita.fr)" and "Jean-Victor Balin" are one author.
    static const QRegularExpression address(QStringLiteral("\\s*\\([^()]*@[^()]*\\)"));
    QStringList authors;
    QSet<QString> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].trimmed().split(QLatin1Char('\t'));
        // Blank and short lines have no such field: with "author" third, column is 2 and a line of
        // two fields is skipped.
        if (fields.size() <= column)
            continue;
        // The address goes first, then simplified() tidies the spaces left behind.
        const QString author = QString(fields[column]).remove(address).simplified();
        // The case-folded name is only the key for spotting repeats; the spelling met first is the
        // one shown.
        if (!author.isEmpty() && !seen.contains(author.toCaseFolded())) {
            seen.insert(author.toCaseFolded());
            authors.append(author);
        }
    }
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(authors.begin(), authors.end(), order);
    return authors;
}

QString creditsText() {
    QFile list(QStringLiteral(":/credits/pages.tsv"));
    // A resource that cannot be opened gives no authors, and the rest of the text still appears.
    const QStringList authors =
        list.open(QIODevice::ReadOnly) ? pageAuthors(list.readAll()) : QStringList();
    return QStringLiteral(
               "Раскраски сделаны из рисунков библиотеки Open Clip Art Library, которые авторы "
               "передали в общественное достояние (CC0 1.0). Спасибо авторам: %1.\n\n"
               "Цветы, фрукты, часть листьев и ягод среди штампов нарисованы по картинкам "
               "Noto Color Emoji, © 2013-2017 Google Inc. и Arjen Nienhuis, лицензия "
               "Apache 2.0.\n\n"
               "Слова произносит синтезатор речи eSpeak NG, звуки сделаны программой SoX; "
               "записи переданы в общественное достояние (CC0 1.0).\n\n"
               "Остальные картинки и значок нарисованы для этой программы.")
        .arg(authors.join(QStringLiteral(", ")));
}

} // namespace online

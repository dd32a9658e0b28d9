#pragma once
// Numbers with their Russian words, as the site's pages and the program's windows both show them.
#include <QString>

namespace core {

// "1 год", "3 года", "5 лет": the word for n.
QString plural(qint64 n, const QString& one, const QString& few, const QString& many);
// "1000 байт", "850 КБ", "2,7 МБ".
QString sizeText(qint64 bytes);
// "12 страниц".
QString pagesText(int pages);

} // namespace core

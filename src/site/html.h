#pragma once
// The pages' common parts: escaping, the Russian words for numbers, dates and sizes, and the
// frame every page sits in. Links are relative, so the site also works under a path of a larger
// site behind a proxy ("https://example.ru/raskraska/").
#include "core/russian_words.h"

#include <QByteArray>
#include <QString>

namespace site::html {

// Every text that came from outside goes through this before it reaches a page.
QString escape(const QString& text);

using core::pagesText;
using core::plural;
using core::sizeText;

// The child's first name: the text up to the first space.
QString firstName(const QString& child);
// The age as typed; a bare number gets its word ("5" -> "5 лет").
QString ageText(const QString& age);
// "5 марта 2025", in the site's time zone.
QString dateText(qint64 secondsSinceEpoch);

// Links to the newer and the older page of a list shown newest first ("baby.php?page=2");
// nothing when everything fits on the first page.
QString pager(const QString& page, int number, bool hasNext);

enum class Section { Home, Works, Pages, Send, Admin, Other };

// A whole page in UTF-8: head, the site's header with its menu, body (already HTML), footer.
QByteArray page(const QString& title, Section current, const QString& body);

// The one style sheet of the site.
const QByteArray& styleSheet();

} // namespace site::html

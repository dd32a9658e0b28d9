#pragma once
// The pages' common parts: the one way text becomes markup, the Russian words for numbers, dates
// and sizes, and the frame every page sits in. Links are relative, so the site also works under
// a path of a larger site behind a proxy ("https://example.ru/raskraska/").
#include "core/russian_words.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

namespace site::html {

// Every text that came from outside goes through this before it reaches a page.
QString escape(const QString& text);

// A piece of a page that is safe to send. Text only ever enters escaped; markup enters only as
// a literal of the site's own code, or through trusted(), the one named way in for markup made
// elsewhere. A pattern is filled in one pass, so a visitor's "%2" is never filled in again.
class Markup {
public:
    Markup() = default;

    // Markup written in the site's code.
    template <std::size_t N> static Markup literal(const char (&markup)[N]) {
        return Markup(QString::fromUtf8(markup, qsizetype(N - 1)));
    }
    // Markup the site built itself by other means; never a visitor's text.
    static Markup trusted(const QString& markup) { return Markup(markup); }
    // Text, escaped.
    static Markup text(const QString& text) { return Markup(escape(text)); }

    // The site's own pattern with %1..%9 put in: QString text escaped, numbers written out,
    // Markup as it is.
    template <std::size_t N, typename... Args>
    static Markup fill(const char (&pattern)[N], const Args&... args) {
        static_assert(sizeof...(Args) <= 9, "at most nine pieces");
        return fillPieces(QString::fromUtf8(pattern, qsizetype(N - 1)), {piece(args)...});
    }

    Markup& operator+=(const Markup& other) {
        m_html += other.m_html;
        return *this;
    }
    friend Markup operator+(Markup a, const Markup& b) { return a += b; }

    const QString& toString() const { return m_html; }
    bool isEmpty() const { return m_html.isEmpty(); }

private:
    explicit Markup(QString html)
        : m_html(std::move(html)) {}

    static QString piece(const Markup& markup) { return markup.m_html; }
    static QString piece(const QString& text) { return escape(text); }
    template <typename Number, typename = std::enable_if_t<std::is_integral_v<Number>>>
    static QString piece(Number number) {
        return QString::number(number);
    }
    static Markup fillPieces(const QString& pattern, std::initializer_list<QString> pieces);

    QString m_html;
};

using core::pagesText;
using core::plural;
using core::sizeText;

// Spaces of every kind, and the characters that show as nothing (fillers, zero-width spaces).
bool isSpaceLike(QChar c);
// The child's first name: the text up to the first space-like character.
QString firstName(const QString& child);
// Whether a name has a letter a reader can see.
bool hasVisibleLetter(const QString& text);
// The age as typed; a bare number gets its word ("5" -> "5 лет").
QString ageText(const QString& age);
// "5 марта 2025", in the site's time zone.
QString dateText(qint64 secondsSinceEpoch);
// "5 марта 2025, 09:07".
QString dateTimeText(qint64 secondsSinceEpoch);

enum class Section { Home, Works, Pages, Send, Admin, Other };

// A whole page in UTF-8: head, the site's header with its menu, body, footer. A page `depth`
// folders below the site's (or the group's) address ("w/5" is 1) reaches the rest through "../".
QByteArray page(const QString& title, Section current, const Markup& body, int depth = 0);

// The one style sheet of the site.
const QByteArray& styleSheet();

} // namespace site::html

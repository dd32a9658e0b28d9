/*
 * Prepares text for pages and wraps finished bodies into whole documents. Raw text is escaped,
 * names are cut to the first word, and ages and times are worded in Russian; patterns are then
 * filled with such pieces, and page puts the body into the frame with the menu, as UTF-8. The
 * functions depend on their arguments and keep nothing between calls but constants, such as a
 * compiled expression, the menu and the style sheet. Dates also depend on the time zone of the
 * machine.
 */
#include "site/html.h"

#include <QRegularExpression>
#include <ctime>

namespace site::html {

// Works on one character at a time, so an "&" it has just written is not escaped again. A second
// call on the result would do that, turning "<" into "&lt;" and then "&amp;lt;", so a text must be
// escaped exactly once.
QString escape(const QString& text) {
    QString out;
    // An eighth more room than the text needs covers a few entities without growing the string
    // again: 80 characters reserve 90.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        // Quotes matter because texts also land inside attributes such as alt="..." and
        // value="...", where a bare quote would end the value early.
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One pass over the pattern, adding each piece as it stands. Pieces are not searched for
// placeholders, so a title holding "%2" comes out as typed, which chained QString::arg calls would
// not ensure. Nothing is escaped here either: a piece must be fit for HTML before it arrives.
Markup Markup::fillPieces(const QString& pattern, std::initializer_list<QString> pieces) {
    QString out;
    out.reserve(pattern.size() + 64);
    const QString* given = pieces.begin();
    const qsizetype count = qsizetype(pieces.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Placeholders are %1 to %9, a single digit, so "%10" reads as %1 followed by "0". A
        // percent sign before anything else, or at the very end, is ordinary text. The length test
        // comes first to keep pattern[i + 1] inside the string.
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] >= QLatin1Char('1') &&
            pattern[i + 1] <= QLatin1Char('9')) {
            // Arguments count from 1 and the array from 0, so "%4" gives index 3.
            const int index = pattern[i + 1].unicode() - '1';
            // A number with no matching piece stops a debug build. In a release build the assert
            // is gone, and the test below leaves the placeholder out instead of reading past the
            // array.
            Q_ASSERT(index < count);
            if (index < count)
                out += given[index];
            // Steps over the digit; the loop's own ++i then moves on to the character after it.
            ++i;
            continue;
        }
        out += c;
    }
    return Markup(out);
}

// The listed characters look blank, yet Unicode files them as letters, symbols or format marks, so
// isSpace() does not report them. Without the list a name made of them would pass as text and show
// as nothing.
bool isSpaceLike(QChar c) {
    switch (c.unicode()) {
    case 0x115F: // Hangul fillers, Braille blank, Mongolian vowel separator, zero-width space
    case 0x1160:
    case 0x3164:
    case 0xFFA0:
    case 0x2800:
    case 0x180E:
    case 0x200B:
    case 0x2060:
        return true;
    default:
        return c.isSpace() || c.category() == QChar::Separator_Space;
    }
}

// Cuts at the first blank of any kind isSpaceLike knows, so a hyphenated name stays whole. For "
// Маша К" start is 2 and end is 6, which gives "Маша". If the text is empty or all blank, both
// stop at its end and the result is empty.
QString firstName(const QString& child) {
    qsizetype start = 0;
    while (start < child.size() && isSpaceLike(child[start]))
        ++start;
    qsizetype end = start;
    while (end < child.size() && !isSpaceLike(child[end]))
        ++end;
    return child.mid(start, end - start);
}

// The Hangul fillers count as letters for isLetter(), hence the second test. Digits and
// punctuation alone do not suffice: "123" gives false.
bool hasVisibleLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter() && !isSpaceLike(c))
            return true;
    return false;
}

QString ageText(const QString& age) {
    const QString trimmed = age.trimmed();
    // Compiled once, on the first call. The anchored pattern must match the whole text, so "5" and
    // "12" are numbers here, while "5 лет", "5,5" and "100" are not.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,2}")));
    // Anything but a short number is taken as the sender's own wording, so "5 лет" does not get a
    // second "лет". An empty age stays empty.
    if (!number.match(trimmed).hasMatch())
        return trimmed;
    // Cannot fail or overflow, since at most two digits got this far. The number is printed from
    // the int, so "05" shows as "5 лет".
    const int years = trimmed.toInt();
    return QStringLiteral("%1 %2").arg(years).arg(
        plural(years, QStringLiteral("год"), QStringLiteral("года"), QStringLiteral("лет")));
}

namespace {

// The C library's conversion: a gallery page shows two dozen dates, and Qt's own local time
// took half of the page's time.
QString localText(qint64 secondsSinceEpoch, bool withTime) {
    // The names are in the genitive, as Russian needs after a day: "5 марта". tm_mon runs from 0
    // to 11 and indexes the table directly, so the order must stay January to December.
    static const char* const months[] = {"января",   "февраля", "марта",  "апреля",
                                         "мая",      "июня",    "июля",   "августа",
                                         "сентября", "октября", "ноября", "декабря"};
    const time_t seconds = time_t(secondsSinceEpoch);
    tm local{};
    // localtime_r fills the caller's own struct, so calls from several threads do not overwrite
    // each other as with localtime. It fails when the year does not fit, and the text is then
    // empty. Zero is not treated as a missing date: in UTC it gives "1 января 1970".
    if (!localtime_r(&seconds, &local))
        return {};
    // tm_year counts from 1900, so 124 stands for 2024.
    QString text = QString::number(local.tm_mday) + QLatin1Char(' ') +
                   QString::fromUtf8(months[local.tm_mon]) + QLatin1Char(' ') +
                   QString::number(local.tm_year + 1900);
    // Hours and minutes are padded to two digits with zeros, so five past nine reads ", 09:05".
    if (withTime)
        text += QStringLiteral(", %1:%2")
                    .arg(local.tm_hour, 2, 10, QLatin1Char('0'))
                    .arg(local.tm_min, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString dateText(qint64 secondsSinceEpoch) {
    return localText(secondsSinceEpoch, false);
}

QString dateTimeText(qint64 secondsSinceEpoch) {
    return localText(secondsSinceEpoch, true);
}

QByteArray page(const QString& title, Section current, const Markup& body, int depth) {
    struct Item {
        Section section;
        const char* href;
        const char* text;
    };
    // The array's order is the menu's order. Section::Other has no entry, so receipts and messages
    // highlight nothing. An empty href marks the home page, whose address depends on depth.
    static const Item menu[] = {
        {Section::Home, "", "Главная"},
        {Section::Works, "baby.php", "Работы детей"},
        {Section::Pages, "raskraski.php", "Раскраски"},
        {Section::Send, "raski.php", "Прислать раскраску"},
    };
    // One "../" for each level below the site's or group's address: depth 0 gives an empty string,
    // depth 1 gives "../", so "site.css" becomes "../site.css".
    const QString up = QStringLiteral("../").repeated(depth);
    // At depth 0 the prefix is empty, and an empty href means the current page with its query.
    // From "baby.php?id=7" it would lead back to that work, while "./" leads to the folder, which
    // is the home page.
    const QString home = depth == 0 ? QStringLiteral("./") : up;
    Markup nav;
    // *item.href looks at the first character, which is zero for the home entry's empty string.
    // The highlight is passed as Markup because it is a piece of the tag itself; aria-current
    // tells screen readers what the colour tells the eye.
    for (const Item& item : menu)
        nav += Markup::fill(
            "<a href=\"%1\"%2>%3</a>", *item.href ? up + QString::fromUtf8(item.href) : home,
            item.section == current ? Markup::literal(" class=\"here\" aria-current=\"page\"")
                                    : Markup(),
            QString::fromUtf8(item.text));
    // %4 is the bare prefix that goes before file names, %5 the complete home address, and they
    // differ at depth 0. The final toUtf8 has to agree with the charset declared in the head.
    return Markup::fill(
               "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1 - Zorbello раскраска</title>"
               "<link rel=\"stylesheet\" href=\"%4site.css\"><link rel=\"icon\" "
               "href=\"%4logo.svg\"></head><body><header class=\"top\"><div class=\"top-in\">"
               "<a class=\"brand\" href=\"%5\"><img src=\"%4logo.svg\" alt=\"\" width=\"48\" "
               "height=\"48\">Zorbello раскраска</a><nav>%2</nav></div></header>"
               "<main>%3</main><footer>Рисунки детей появляются здесь только после того, как их "
               "посмотрит взрослый. Раскраски можно скачать и открыть в программе "
               "«Zorbello раскраска».</footer></body></html>\n",
               title, nav, body, up, home)
        .toString()
        .toUtf8();
}

// The class names are shared with the page builders, for instance "gallery", "pack" and "state
// waiting", so rename them in both places. The root size is 13px plus 0.35% of the window's width,
// kept within 17 to 28px: a 360px phone would get 14.3 and is raised to 17, 1920px gives about
// 19.7 and 3840px about 26.4. In the grids min(100%,13rem) keeps a column from being wider than a
// narrow screen.
const QByteArray& styleSheet() {
    // Sizes in rem follow the root size, which grows with the screen: the same page reads on a
    // phone and on a 4K screen across the room.
    static const QByteArray css = QByteArrayLiteral(
        R"css(:root{--paper:#fff8ec;--ink:#3b2f2a;--soft:#7a6a60;--sun:#ffc34d;--berry:#d9482b;--leaf:#3f9e4a;--sky:#2f74b5;--line:#f0dcc0}
*{box-sizing:border-box}
html{font-size:clamp(17px,0.35vw + 13px,28px);-webkit-text-size-adjust:100%}
body{margin:0;background:var(--paper);color:var(--ink);font-family:"Trebuchet MS","DejaVu Sans",Verdana,sans-serif;line-height:1.5}
a{color:var(--sky)}
.top{background:#fffdf6 linear-gradient(90deg,#f03848,#ff961e,#ffd624,#40c450,#2f74b5) top/100% .35rem no-repeat;border-bottom:2px solid var(--line)}
.top-in{max-width:72rem;margin:0 auto;padding:1rem 1rem .7rem;display:flex;flex-wrap:wrap;align-items:center;gap:.6rem 1.5rem}
.brand{display:flex;align-items:center;gap:.6rem;font-weight:bold;font-size:1.3rem;color:var(--ink);text-decoration:none}
.brand img{width:2.4rem;height:2.4rem}
nav{display:flex;flex-wrap:wrap;gap:.4rem}
nav a{padding:.3rem .85rem;border-radius:999px;text-decoration:none;color:var(--ink);background:#fff;border:2px solid var(--line)}
nav a.here{background:var(--sun);border-color:var(--sun)}
main{max-width:72rem;margin:0 auto;padding:1.2rem 1rem 2rem}
h1{font-size:1.9rem;line-height:1.2;margin:.3rem 0 1rem}
h2{font-size:1.35rem;line-height:1.25;margin:1.6rem 0 .6rem}
.lead{font-size:1.15rem;max-width:44rem}
.cards{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,15rem),1fr));gap:1rem;margin:1.4rem 0}
.card{display:block;background:#fff;border-radius:1.2rem;padding:1.1rem 1.3rem;text-decoration:none;color:var(--ink);border:2px solid var(--line);box-shadow:0 .25rem 0 var(--line)}
.card h2{margin:.1rem 0 .4rem;color:var(--berry)}
.card p{margin:0}
.gallery{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(100%,13rem),1fr));gap:1rem;margin:1rem 0;padding:0;list-style:none}
.gallery li{background:#fff;border-radius:1rem;padding:.6rem;border:2px solid var(--line)}
.gallery a{text-decoration:none;color:var(--ink)}
.gallery img{display:block;width:100%;height:auto;aspect-ratio:4/3;object-fit:contain;border-radius:.6rem;background:#fbf4ea}
.who{margin:.5rem .2rem 0;font-weight:bold}
.when{margin:0 .2rem;color:var(--soft);font-size:.9rem}
.pager{display:flex;flex-wrap:wrap;justify-content:space-between;align-items:center;gap:1rem;margin:1.5rem 0}
.button{display:inline-block;padding:.55rem 1.3rem;border-radius:999px;background:var(--leaf);color:#fff;text-decoration:none;font-weight:bold;border:0;font:inherit;font-weight:bold;cursor:pointer}
.button.quiet{background:#fff;color:var(--ink);border:2px solid var(--line)}
.button.danger{background:var(--berry)}
.work{background:#fff;border-radius:1.2rem;border:2px solid var(--line);padding:1rem;margin:0}
.work img{display:block;max-width:100%;height:auto;margin:0 auto;border-radius:.6rem}
.work figcaption{margin:.8rem .2rem 0;font-size:1.15rem;text-align:center}
.pack{background:#fff;border-radius:1.2rem;border:2px solid var(--line);padding:1rem 1.2rem;margin:0 0 1.2rem}
.pack h2{margin:.2rem 0 .2rem;color:var(--berry)}
.pack .facts{margin:0;color:var(--soft)}
.pages{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(45%,9rem),1fr));gap:.7rem;margin:.9rem 0}
.pages img{display:block;width:100%;height:auto;aspect-ratio:1;object-fit:contain;border:1px solid var(--line);border-radius:.5rem;background:#fff}
form.box{background:#fff;border-radius:1.2rem;border:2px solid var(--line);padding:1.2rem 1.3rem;max-width:38rem;margin:1rem 0}
label{display:block;font-weight:bold;margin:.9rem 0 .3rem}
input,textarea{font:inherit}
input[type=text],input[type=password],input[type=file],textarea{width:100%;padding:.5rem .65rem;border:2px solid var(--line);border-radius:.6rem;background:#fffdf9;color:var(--ink)}
form.box .button{margin-top:1.1rem}
form.inline{display:inline}
.note{background:#fff3d6;border-left:.35rem solid var(--sun);padding:.7rem 1rem;border-radius:.6rem;max-width:44rem}
.problem{background:#ffe6de;border-left:.35rem solid var(--berry);padding:.7rem 1rem;border-radius:.6rem;max-width:44rem}
.queue{list-style:none;padding:0;margin:1rem 0;display:grid;grid-template-columns:repeat(auto-fill,minmax(min(100%,17rem),1fr));gap:1rem}
.queue li{background:#fff;border-radius:1rem;border:2px solid var(--line);padding:.7rem}
.queue img{display:block;width:100%;height:auto;aspect-ratio:4/3;object-fit:contain;background:#fbf4ea;border-radius:.5rem}
.queue p{margin:.4rem 0}
.queue .actions{display:flex;flex-wrap:wrap;gap:.5rem}
.queue.pickable{grid-template-columns:repeat(auto-fill,minmax(min(46%,12rem),1fr))}
.pick{display:block;position:relative;cursor:pointer;font-weight:normal;margin:0}
.pick input{position:absolute;top:.4rem;left:.4rem;width:1.7rem;height:1.7rem;margin:0;accent-color:var(--leaf)}
.pick .what{display:block;margin:.4rem 0 0}
.queue li:has(input:checked){border-color:var(--leaf);box-shadow:0 0 0 .2rem var(--leaf)}
.more{margin:.2rem 0 0;font-size:.9rem}
.bulk{display:flex;flex-wrap:wrap;align-items:center;gap:.6rem 1rem;margin:1rem 0}
.who-in{color:var(--soft)}
.done{background:#e3f4e1;border-left:.35rem solid var(--leaf);padding:.7rem 1rem;border-radius:.6rem;max-width:44rem}
.state{padding:.7rem 1rem;border-radius:.6rem;max-width:44rem;font-size:1.1rem}
.state.waiting{background:#fff3d6;border-left:.35rem solid var(--sun)}
.state.shown{background:#e3f4e1;border-left:.35rem solid var(--leaf)}
.confirm{display:flex;flex-wrap:wrap;gap:.6rem;margin:1.2rem 0}
.filter{display:flex;flex-wrap:wrap;align-items:center;gap:.5rem;margin:.5rem 0 1rem}
.filter label,form.row label{margin:0}
select,input[type=number]{font:inherit;padding:.45rem .6rem;border:2px solid var(--line);border-radius:.6rem;background:#fffdf9;color:var(--ink)}
input[type=number]{width:8rem}
form.row{display:flex;flex-wrap:wrap;align-items:center;gap:.4rem .8rem;margin:.6rem 0}
form.row input[type=text],form.row input[type=password]{width:auto;flex:1 1 12rem}
section.box{background:#fff;border-radius:1.2rem;border:2px solid var(--line);padding:1rem 1.2rem;margin:1rem 0}
.people{list-style:none;padding:0}
.people li{background:#fff;border:2px solid var(--line);border-radius:1rem;padding:.7rem 1rem;margin:.6rem 0}
.table{overflow-x:auto}
table.log{border-collapse:collapse;width:100%;background:#fff}
table.log th,table.log td{padding:.45rem .6rem;border-bottom:1px solid var(--line);text-align:left;vertical-align:top}
.logout{margin-top:2rem}
:focus-visible{outline:.2rem solid var(--sky);outline-offset:.15rem}
footer{max-width:72rem;margin:0 auto;padding:1rem 1rem 2rem;color:var(--soft);font-size:.9rem}
)css");
    // The static lives until the program ends, so the reference stays good after the return, and
    // repeated requests share one copy of the text.
    return css;
}

} // namespace site::html

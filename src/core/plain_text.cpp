#include "core/plain_text.h"

#include <QList>
#include <QStringDecoder>

namespace core {

namespace {

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\u2028' || c == U'\u2029';
}

// What is dropped: controls, format characters (U+202E and its kin reverse a line's order),
// private and unassigned code points.
bool isHidden(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return false;
    }
}

} // namespace

QString printableText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // toUcs4 turns a broken surrogate into U+FFFD.
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        if (isLineBreak(c))
            out += QLatin1Char('\n');
        else if (c == U'\t')
            out += QLatin1Char(' ');
        else if (!isHidden(c))
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString plainLine(const QString& text, int maxChars) {
    QString line = printableText(text).simplified(); // line ends and runs of spaces: one space
    if (line.size() > maxChars) {
        line.truncate(qMax(0, maxChars - 1));
        if (!line.isEmpty() && line.back().isHighSurrogate())
            line.chop(1);
        line += QChar(0x2026);
    }
    return line;
}

QString plainLine(const QByteArray& bytes, int maxChars) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    return plainLine(QString(utf8(bytes)), maxChars);
}

} // namespace core

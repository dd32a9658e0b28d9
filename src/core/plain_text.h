#pragma once
// Text from outside the program (a web server's answer, a file or pack name, the system's error
// text) is shown as plain text: never as markup, without control characters that could garble a
// box or turn its lines around. Every message box passes its text through printableText; a piece
// of outside text set into one of our sentences goes through plainLine first.
#include <QByteArray>
#include <QString>

namespace core {

// The text without control characters (line ends stay), invisible format characters (direction
// overrides, zero-width marks) or broken surrogates (shown as U+FFFD).
QString printableText(const QString& text);

// One printable line of at most maxChars characters: line ends and tabs become spaces, runs of
// spaces one space, and a longer text is cut with "…".
QString plainLine(const QString& text, int maxChars = 80);
// The same for bytes from the network, read as UTF-8 (bytes that do not decode show as U+FFFD).
QString plainLine(const QByteArray& bytes, int maxChars = 80);

} // namespace core

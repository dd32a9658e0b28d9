#pragma once
// Who made what the program carries, as the About window names them: the authors of the sample
// pages (from the pages' list of sources, compiled in), the stamps drawn from emoji pictures, the
// voices and the chimes.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace online {

// The authors in a list of pages: tab-separated UTF-8 with a header line naming the column
// "author". Each author once (letter case aside), without an e-mail address in brackets, in
// alphabetical order.
QStringList pageAuthors(const QByteArray& pageList);

// The credits of the About window, with the authors of the compiled-in list of pages.
QString creditsText();

} // namespace online

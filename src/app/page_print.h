#pragma once
// "Печать раскраски": the page at three times its size at the top left of the sheet.
#include <QImage>

class QPrinter;

namespace app {

// False when the printer could not be opened.
bool printPage(QPrinter& printer, const QImage& page);

} // namespace app

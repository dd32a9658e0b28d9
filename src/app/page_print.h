#pragma once
// "Печать раскраски": the page on the sheet as large as it fits, its shape kept, turned to the
// sheet's orientation (library::fitOnSheet).
#include <QImage>

class QPrinter;

namespace app {

// False when the printer could not be opened or did not take the page.
bool printPage(QPrinter& printer, const QImage& page);

} // namespace app

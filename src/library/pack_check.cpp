/*
 * Walks a pack from first record to last and collects findings instead of stopping at a bad
 * record. Each round takes one record's header and data from PackReader, judges its name, then
 * decodes the data and lets PageEncoder count the dark pixels that would let a fill through.
 * Findings land in one report in record order, while a pack that cannot be opened ends the check
 * with an exception.
 */
#include "library/pack_check.h"

#include "core/error.h"
#include "library/pack_reader.h"
#include "library/page_encoder.h"
#include "library/page_name.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSet>

namespace library {

PackCheckReport PackCheck::check(const QString& packPath) {
    PackReader reader(packPath);
    if (!reader.open())
        throw core::Error(QStringLiteral("Не удалось открыть пакет %1: %2")
                              .arg(QDir::toNativeSeparators(packPath), reader.errorString()));
    PackCheckReport report;
    QSet<QString> seen;
    PackRecord record;
    QByteArray data;
    while (true) {
        // Emptied for each record: a write-only QBuffer starts at position 0 without truncating,
        // so a short page would otherwise keep the tail of a longer one before it.
        data.clear();
        QBuffer page(&data);
        page.open(QIODevice::WriteOnly);
        if (!reader.next(record, &page))
            break;
        const int number = ++report.records;
        auto problem = [&](const QString& text, const QString& english) {
            report.problems.append({number, record.name, text, english});
        };
        if (record.truncated)
            problem(QStringLiteral("запись обрывается: заявлено %1 байт данных, есть %2")
                        .arg(record.declaredLength)
                        .arg(record.dataLength),
                    QStringLiteral("cut short: %1 bytes of data declared, %2 present")
                        .arg(record.declaredLength)
                        .arg(record.dataLength));
        // An unsafe name gets this one finding and skips the suffix test. That test is
        // case-sensitive, so "Cat.BMP" is reported.
        if (!isSafePageName(record.name))
            problem(QStringLiteral("недопустимое имя файла: страница не будет распакована"),
                    QStringLiteral("not a valid file name: the page will not be unpacked"));
        else if (!record.name.endsWith(QLatin1String(".bmp")))
            problem(QStringLiteral("имя не оканчивается на «.bmp»: страница не откроется"),
                    QStringLiteral("the name does not end in \".bmp\": the page will not open"));
        // Names are compared exactly. A name stored three times gives two findings, on its second
        // and third records.
        if (seen.contains(record.name))
            problem(QStringLiteral("имя повторяется: откроется страница первой записи"),
                    QStringLiteral("the name is stored twice: the first record's page opens"));
        seen.insert(record.name);
        // Data cut short is already reported, so it is not decoded and reported again. The name
        // was added to the set first, so a later record repeating it is still noticed.
        if (record.truncated)
            continue;
        const QImage picture = QImage::fromData(data, "BMP");
        if (picture.isNull()) {
            problem(QStringLiteral("данные не являются картинкой BMP"),
                    QStringLiteral("the data is not a BMP picture"));
            continue;
        }
        // Dark outline pixels that the page loader maps to a colour other than black (grey
        // pencil lines, say) do not stop a fill.
        const qint64 leaky =
            PageEncoder::leakyLinePixels(picture.convertToFormat(QImage::Format_RGB32));
        if (leaky > 0)
            report.warnings.append(
                {number, record.name,
                 QStringLiteral("контур не чисто чёрный: %1 тёмных точек не остановят заливку")
                     .arg(leaky),
                 QStringLiteral("the outline is not pure black: %1 dark pixels will not stop a "
                                "fill")
                     .arg(leaky)});
    }
    return report;
}

} // namespace library

// raskraska-pak: the page-pack tool for parents and teachers. It speaks Russian, and English
// where the locale asks for it.
#include "core/error.h"
#include "core/file_replacer.h"
#include "library/pack_check.h"
#include "library/pack_reader.h"
#include "library/pack_writer.h"
#include "library/page_encoder.h"
#include "library/page_name.h"
#include "library/photo_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

// Runs one of four commands on a page pack and returns its result as the exit code. main takes the
// command word off the arguments and passes on the rest. create gathers encoded pages in memory
// and writes the pack last; list and extract step through a reader record by record; verify prints
// a report made elsewhere. Text goes through two shared streams, one for results and findings, one
// for failures, in a language chosen once at start-up. Errors thrown by the library while a
// command runs are caught in main.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Built on the first call and kept until exit, when the remaining text is flushed. The two streams
// have separate buffers, so lines from out() and err() can show up in another order than they were
// written.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

constexpr int ExitProblems = 1;
constexpr int ExitUsage = 2;

// English when the locale that names the language of messages begins with "en" (LC_ALL, then
// LC_MESSAGES, then LANG, as the C library reads them); Russian otherwise, C and POSIX included.
bool english() {
    // The first variable that is not empty decides alone: LC_ALL=ru_RU.UTF-8 with LANG=en_GB.UTF-8
    // gives Russian. One set to an empty string counts as not set.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value.startsWith("en");
    }
    return false;
}

// Set before main() runs, from the environment alone, so it needs no application object. say()
// depends on it and must not be called by a static initialiser that runs earlier.
const bool English = english();

// Callers apply arg() to whichever text comes back, so both must hold the same set of % markers.
// Their order may differ, as in the last message of extract().
QString say(const char* russian, const char* inEnglish) {
    return QString::fromUtf8(English ? inEnglish : russian);
}

const char* const UsageRussian = R"(Использование:
  raskraska-pak create ПАКЕТ.pak КАРТИНКА|ПАПКА...  собрать пакет из картинок PNG, JPEG или BMP
  raskraska-pak list ПАКЕТ.pak                      показать страницы пакета
  raskraska-pak extract ПАКЕТ.pak ПАПКА             записать страницы пакета в папку
  raskraska-pak verify ПАКЕТ.pak                    проверить пакет

create сохраняет каждую картинку как страницу «<имя>.bmp» (имя файла картинки без расширения);
из папки берутся её картинки (.png, .jpg, .jpeg, .bmp) по порядку имён. Тёмные точки линий
становятся чисто чёрными, чтобы заливка останавливалась на контурах; страница только из чёрного
и белого хранится по 1 биту на точку, любая другая — по 8 бит.
Параметры create:
  --black N   насколько тёмной должна быть точка линии (по умолчанию 120): серая (красный,
              зелёный и синий различаются не больше чем на 40), где ни один не больше N, или
              любого цвета, где ни один не больше меньшего из N и 80
  --from-photo [--detail N]
              сначала сделать из каждой картинки (фото или рисунка) раскраску: чёрные замкнутые
              контуры главных форм на белом; подробность от 1 (меньше всего) до 10 (больше
              всего), по умолчанию 5. Картинка, в которой нет контуров, — ошибка.
verify также предупреждает о страницах, контуры которых не чисто чёрные (через них вытечет
заливка).
Коды выхода: 0 — успех (и когда есть только предупреждения), 1 — найдены ошибки или шаг не
удался, 2 — неверный вызов.
По-английски: LANG=en_GB.UTF-8 raskraska-pak ...
)";

const char* const UsageEnglish = R"(Usage:
  raskraska-pak create PACK.pak PICTURE|FOLDER...   build a pack from PNG, JPEG or BMP pictures
  raskraska-pak list PACK.pak                       list the pages of a pack
  raskraska-pak extract PACK.pak DIR                write the pages of a pack into DIR
  raskraska-pak verify PACK.pak                     check a pack

create stores each picture as the page "<name>.bmp" (the picture's file name without its
extension); a folder gives its pictures (.png, .jpg, .jpeg, .bmp) in the order of their names.
Dark line pixels become pure black, so fills stop at the outlines; a page of only black and white
is stored at 1 bit per pixel, any other at 8 bits per pixel.
Options of create:
  --black N   how dark a line pixel is (default 120): a grey (red, green and blue at most 40
              apart) with none of them above N, or any colour with none above min(N, 80)
  --from-photo [--detail N]
              make each picture (a photo or a drawing) into a colouring page first: black
              closed outlines of its main shapes on white; detail from 1 (least) to 10 (most),
              default 5. A picture with no outline to find is an error.
verify also warns about pages whose outlines are not pure black (a fill would leak).
Exit codes: 0 success (warnings only, too), 1 problems found or a step failed, 2 wrong usage.
In Russian: LANG=ru_RU.UTF-8 raskraska-pak ...
)";

QString usageText() {
    return QString::fromUtf8(English ? UsageEnglish : UsageRussian);
}

// For wrong calls: the text goes to standard error and the exit code comes back, so a command can
// end with "return usage()". Help that was asked for goes through usageText() to standard output
// instead.
int usage() {
    err() << usageText();
    return ExitUsage;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A record's name as a terminal can show it: an unprintable character as '?', and a name too
// long for one line (the bytes of a file that is no pack, read as a name) cut.
QString shown(const QString& name) {
    // Counted in QChars. A name of 75 shows its first 60 and then "… (75 characters)", the full
    // length.
    constexpr qsizetype Longest = 60;
    QString text;
    // Tabs and newlines lie below 0x20, so a name cannot break the tab-separated lines of list().
    // U+FFFD is the character decoders put in place of bytes they cannot read.
    for (const QChar c : name.left(Longest))
        text += c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) ||
                        c.unicode() == 0xFFFD
                    ? QLatin1Char('?')
                    : c;
    if (name.size() > Longest)
        text += say("… (%1 символов)", "… (%1 characters)").arg(name.size());
    return text;
}

// The pictures to pack: each file named, and the pictures of each folder named (PNG, JPEG and
// BMP by their extension, in the order of their names; other files and subfolders stay out).
// None when a folder holds no picture.
std::optional<QStringList> picturesOf(const QStringList& args) {
    QStringList pictures;
    for (const QString& arg : args) {
        const QFileInfo info(arg);
        // Whatever is not a folder passes through, even a path that does not exist; create()
        // reports that when it tries to read the picture.
        if (!info.isDir()) {
            pictures << arg;
            continue;
        }
        QDir folder(arg);
        folder.setNameFilters({QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                               QStringLiteral("*.jpeg"), QStringLiteral("*.bmp")});
        // Files the user may not read are left out here without a message.
        folder.setFilter(QDir::Files | QDir::Readable);
        folder.setSorting(QDir::Name | QDir::IgnoreCase);
        const QStringList names = folder.entryList(); // name filters ignore letter case
        // One folder without pictures ends the whole command, before any picture is read.
        if (names.isEmpty()) {
            err() << native(arg)
                  << say(": в папке нет картинок PNG, JPEG или BMP\n",
                         ": the folder holds no PNG, JPEG or BMP picture\n");
            return std::nullopt;
        }
        // entryList() gives bare names, so the folder has to be put back in front.
        for (const QString& name : names)
            pictures << folder.filePath(name);
    }
    return pictures;
}

// Takes the options out first, wherever they stand, so that the pack path and the pictures are
// left in order; that is why the list comes by value. A picture that fails returns before
// writeFile(), so the pack path is not touched unless all pictures have passed.
int create(QStringList args) {
    int threshold = library::PageEncoder::DefaultBlackThreshold;
    const qsizetype option = args.indexOf(QStringLiteral("--black"));
    if (option >= 0) {
        bool ok = false;
        // With no value after the option, ok keeps its false; toInt() also sets it to false for
        // text that is no number. Both end in the message below, while 0 and 255 themselves are
        // accepted.
        threshold = option + 1 < args.size() ? args[option + 1].toInt(&ok) : -1;
        if (!ok || threshold < 0 || threshold > 255) {
            err() << say("после --black нужно число от 0 до 255\n",
                         "--black needs a number from 0 to 255\n");
            return ExitUsage;
        }
        // Removes the option together with its value, or the number would be taken for a path.
        args.remove(option, 2);
    }
    // Must be known before --detail is looked at, since --detail is refused without it. The two
    // may come in either order.
    const bool fromPhoto = args.removeAll(QStringLiteral("--from-photo")) > 0;
    int detail = library::PhotoPage::DefaultDetail;
    if (const qsizetype at = args.indexOf(QStringLiteral("--detail")); at >= 0) {
        bool ok = false;
        detail = at + 1 < args.size() ? args[at + 1].toInt(&ok) : -1;
        if (!fromPhoto || !ok || detail < library::PhotoPage::LeastDetail ||
            detail > library::PhotoPage::MostDetail) {
            err() << say("--detail идёт вместе с --from-photo, и после него нужно число от 1 до "
                         "10\n",
                         "--detail goes with --from-photo and needs a number from 1 to 10\n");
            return ExitUsage;
        }
        args.remove(at, 2);
    }
    // The least that works is a pack path and one picture or folder.
    if (args.size() < 2)
        return usage();
    const QString packPath = args.takeFirst();
    const std::optional<QStringList> pictures = picturesOf(args);
    if (!pictures)
        return ExitProblems;

    std::vector<library::PackEntry> entries;
    QSet<QString> names;
    for (const QString& picturePath : *pictures) {
        QImageReader reader(picturePath);
        // The content decides, not the extension: a JPEG picture named cat.png is still read.
        reader.setDecideFormatFromContent(true);
        // Turns the picture as its orientation mark says, so a photo taken sideways becomes an
        // upright page and the size printed below is that of the turned picture.
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        if (picture.isNull()) {
            err() << native(picturePath)
                  << say(": картинку не прочитать: ", ": cannot read the picture: ")
                  << reader.errorString() << "\n";
            return ExitProblems;
        }
        if (fromPhoto) {
            library::PhotoPage::Result made = library::PhotoPage::make(picture, detail);
            if (made.blank) {
                err() << native(picturePath)
                      << say(": в картинке не нашлось контуров\n",
                             ": no outline found in the picture\n");
                return ExitProblems;
            }
            picture = std::move(made.page);
        }
        // Drops the folder and the last extension only: pets/cat.v2.png becomes cat.v2.bmp. So
        // a/cat.png and b/cat.jpg both become cat.bmp, and the second is refused below.
        const QString name = QFileInfo(picturePath).completeBaseName() + QStringLiteral(".bmp");
        // The same test by which list() marks a name and extract() skips a record, so a page is
        // refused here rather than when the pack is unpacked.
        if (!library::isSafePageName(name)) {
            err() << native(picturePath)
                  << say(": «%1» не может быть именем страницы\n",
                         ": \"%1\" cannot be a page name\n")
                         .arg(shown(name));
            return ExitProblems;
        }
        // Names are compared exactly, so Cat.bmp and cat.bmp count as two pages.
        if (names.contains(name)) {
            err() << native(picturePath)
                  << say(": страница «%1» уже есть в пакете\n",
                         ": a page named \"%1\" is already in the pack\n")
                         .arg(name);
            return ExitProblems;
        }
        names.insert(name);
        // Works on the outline page when --from-photo is given, otherwise on the picture as read.
        const QImage page = library::PageEncoder::prepare(picture, threshold);
        entries.push_back({name, library::PageEncoder::encode(page)});
        // Judged on the prepared page: a drawing whose dark greys all became black can count as
        // two-coloured though the picture was not.
        const bool twoColours = library::PageEncoder::isBlackAndWhite(page);
        // One arg() for all: a name holding "%2" must stay as it is.
        out() << say("%1  %2x%3  %4  %5 байт\n", "%1  %2x%3  %4  %5 bytes\n")
                     .arg(name, QString::number(page.width()), QString::number(page.height()),
                          twoColours ? say("1 бит", "1-bit") : say("8 бит", "8-bit"),
                          QString::number(entries.back().data.size()));
    }
    library::PackWriter::writeFile(packPath, entries);
    // The size is read back from the disk after writing, so it is that of the whole pack file and
    // not the sum of the page sizes above.
    out() << say("%1: страниц %2, %3 байт\n", "%1: %2 pages, %3 bytes\n")
                 .arg(native(packPath), QString::number(entries.size()),
                      QString::number(QFileInfo(packPath).size()));
    return 0;
}

// Shows faulty records too and counts them in the total; they only change the exit code.
int list(const QStringList& args) {
    if (args.size() != 1)
        return usage();
    library::PackReader reader(args[0]);
    if (!reader.open()) {
        err() << native(args[0]) << say(": не открыть: ", ": cannot open: ") << reader.errorString()
              << "\n";
        return ExitProblems;
    }
    library::PackRecord record;
    int count = 0;
    int problems = 0;
    while (reader.next(record, nullptr)) {
        ++count;
        // The length is the one the record declares. With 5000 declared and 1200 present, the line
        // shows 5000 and then the note about 1200 bytes.
        out() << shown(record.name) << "\t" << record.declaredLength;
        if (record.truncated) {
            out() << "\t"
                  << say("(обрывается: есть %1 байт)", "(cut short: %1 bytes present)")
                         .arg(record.dataLength);
            ++problems;
        }
        // A record can be both cut short and badly named and then counts twice, which does no harm
        // as only zero or not zero matters at the end.
        if (!library::isSafePageName(record.name)) {
            out() << "\t" << say("(недопустимое имя)", "(unsafe name)");
            ++problems;
        }
        out() << "\n";
    }
    out() << say("страниц: %1\n", "%1 pages\n").arg(count);
    // A pack cut short or with a name no file can have is not whole: a script must see that.
    return problems ? ExitProblems : 0;
}

// A bad record does not stop the run: it is reported and counted, and the next one is tried. The
// exit code is 0 only when nothing was reported, even if some pages were written.
int extract(const QStringList& args) {
    if (args.size() != 2)
        return usage();
    library::PackReader reader(args[0]);
    if (!reader.open()) {
        err() << native(args[0]) << say(": не открыть: ", ": cannot open: ") << reader.errorString()
              << "\n";
        return ExitProblems;
    }
    const QDir dir(args[1]);
    // Makes missing parent folders as well, and succeeds when the folder is already there.
    if (!QDir().mkpath(dir.path())) {
        err() << native(dir.path())
              << say(": не удалось создать папку\n", ": cannot create the folder\n");
        return ExitProblems;
    }
    int written = 0;
    int problems = 0;
    QSet<QString> done;
    library::PackRecord record;
    // Only the header is read here, so the name can be judged before any data is copied. A record
    // skipped with continue never reaches copyData(), and the next call has to get past its data.
    while (reader.nextHeader(record)) {
        // There is no continue here: a record cut short still goes through the name checks and on
        // to copying.
        if (record.truncated) {
            err() << shown(record.name)
                  << say(": обрывается, есть %1 из %2 байт\n",
                         ": cut short, %1 of %2 bytes present\n")
                         .arg(record.dataLength)
                         .arg(record.declaredLength);
            ++problems;
        }
        // Has to come before dir.filePath(), which joins the name to the folder and would return
        // an absolute path unchanged.
        if (!library::isSafePageName(record.name)) {
            err() << say("пропущено недопустимое имя «%1»\n", "skipped unsafe name \"%1\"\n")
                         .arg(shown(record.name));
            ++problems;
            continue;
        }
        // The first page of a name wins; a second would replace the file just written.
        if (done.contains(record.name)) {
            err() << say("пропущена вторая страница с именем «%1»\n",
                         "skipped second page named \"%1\"\n")
                         .arg(record.name);
            ++problems;
            continue;
        }
        // Entered before the write, so if that fails, a later record of the same name is still
        // skipped.
        done.insert(record.name);
        const QString path = dir.filePath(record.name);
        core::FileReplacer file(path);
        // The order matters: each step runs only if the one before succeeded, so commit() is not
        // reached after a failed or partial copy.
        if (!file.open() || !reader.copyData(&file.device()) || !file.commit()) {
            err() << native(path) << say(": не удалось записать: ", ": cannot write: ")
                  << file.detail() << "\n";
            ++problems;
            continue;
        }
        ++written;
    }
    // The number goes in first because it can hold no % marker. A folder name put in first could,
    // and the next arg() would then fill that marker.
    out() << say("страниц записано в %2: %1\n", "%1 pages written to %2\n")
                 .arg(written)
                 .arg(native(dir.path()));
    return problems ? ExitProblems : 0;
}

// Only prints what PackCheck found: all problems first, then all warnings, so the lines need not
// follow the order of the records.
int verify(const QStringList& args) {
    if (args.size() != 1)
        return usage();
    const library::PackCheckReport report = library::PackCheck::check(args[0]);
    // Serves both lists. For a problem the warning text is empty and %3 vanishes; for a warning it
    // is the word put before the message.
    const auto print = [](const library::PackProblem& p, const QString& warning) {
        // The name and the message go in with a single arg() call, so a "%4" within a name is
        // printed as it stands.
        out() << say("запись %1 «%2»: %3%4\n", "record %1 \"%2\": %3%4\n")
                     .arg(p.record)
                     .arg(shown(p.name), warning, English ? p.english : p.text);
    };
    for (const library::PackProblem& p : report.problems)
        print(p, QString());
    for (const library::PackProblem& p : report.warnings)
        print(p, say("предупреждение: ", "warning: "));
    // A picture or any other file given by mistake: its first bytes make a nonsense record.
    if (!report.problems.isEmpty() && report.problems.first().record == 1 &&
        !library::isSafePageName(report.problems.first().name))
        out() << say("Файл не похож на пакет страниц.\n",
                     "The file does not look like a page pack.\n");
    // The page total is the count of records checked, the faulty ones included.
    out() << say("%1: страниц %2, ошибок %3, предупреждений %4\n",
                 "%1: %2 pages, %3 problems, %4 warnings\n")
                 .arg(native(args[0]), QString::number(report.records),
                      QString::number(report.problems.size()),
                      QString::number(report.warnings.size()));
    // A warning alone keeps exit code 0: the pack works, a page may just fill badly.
    return report.problems.isEmpty() ? 0 : ExitProblems;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // No command at all is a wrong call, with exit code 2, unlike --help, which ends with 0.
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    // The commands return from inside the block, so what follows it is reached only by an unknown
    // command or a caught error.
    try {
        if (command == QLatin1String("create"))
            return create(args);
        if (command == QLatin1String("list"))
            return list(args);
        if (command == QLatin1String("extract"))
            return extract(args);
        if (command == QLatin1String("verify"))
            return verify(args);
        if (command == QLatin1String("-h") || command == QLatin1String("--help")) {
            out() << usageText();
            return 0;
        }
    } catch (const core::Error& e) {
        // The library's errors are told in Russian; the system's own words follow in English.
        err() << e.text();
        // The detail is added only for English readers, and the brackets are left out when it is
        // empty.
        if (English && !e.detail().isEmpty())
            err() << " (" << e.detail() << ")";
        err() << "\n";
        return ExitProblems;
    }
    // Reached when the first argument matched no command.
    return usage();
}

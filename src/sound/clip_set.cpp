/*
 * Turns clip names into WAV resources under one folder and decodes them on request. Lookup and
 * loading both build the path through storedName, so the spelling tested is the spelling opened.
 * An ordinary name that is not held falls back to DefaultClip in resolve, while pageClip returns
 * an empty string, letting its caller choose silence for a page without a voice.
 */
#include "sound/clip_set.h"

#include "core/vocabulary.h"

#include <QDir>
#include <QFile>

namespace sound {

const QString ClipSet::DefaultClip = QStringLiteral("DEFAULT");

namespace {
const QString Folder = QStringLiteral(":/clips/");
const QString Suffix = QStringLiteral(".wav");
const QString PagePrefix = QStringLiteral("pages/");

bool isPageClip(const QString& name) {
    return name.startsWith(PagePrefix);
}

// The stored name of a clip: the page names as they are, every other name in upper case.
QString storedName(const QString& name) {
    // For example "sndfuse" is stored as "SNDFUSE", but "pages/ru/..." keeps its case; the prefix
    // test is itself case-sensitive.
    return isPageClip(name) ? name : name.toUpper();
}
} // namespace

QString ClipSet::resourcePath(const QString& name) {
    return Folder + storedName(name) + Suffix;
}

bool ClipSet::contains(const QString& name) {
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QString ClipSet::resolve(const QString& name) {
    return contains(name) ? storedName(name) : DefaultClip;
}

QString ClipSet::pageClip(const QString& language, const QString& caption) {
    // A caption is one file name: anything that would step to another folder names no clip.
    if (caption.isEmpty() || caption.contains(QLatin1Char('/')) || caption == QLatin1String(".") ||
        caption == QLatin1String(".."))
        return {};
    // Another language leaves the folder empty, and the check on it below then refuses the name.
    const QString folder = language == core::language::Russian   ? QStringLiteral("ru/")
                           : language == core::language::English ? QStringLiteral("en/")
                                                                 : QString();
    const QString name = PagePrefix + folder + caption;
    return !folder.isEmpty() && contains(name) ? name : QString();
}

QStringList ClipSet::names() {
    QStringList result;
    // The listing does not descend into subfolders, which keeps the page clips out.
    for (const QString& file :
         QDir(Folder).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
        result << file.chopped(Suffix.size());
    return result;
}

std::optional<WavClip> ClipSet::load(const QString& name) {
    QFile file(resourcePath(resolve(name)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return WavClip::parse(file.readAll());
}

} // namespace sound

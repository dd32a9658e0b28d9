#include "sound/clip_set.h"

#include <QDir>
#include <QFile>

namespace sound {

const QString ClipSet::DefaultClip = QStringLiteral("DEFAULT");

namespace {
const QString Folder = QStringLiteral(":/clips/");
const QString Suffix = QStringLiteral(".wav");
} // namespace

QString ClipSet::resourcePath(const QString& name) {
    return Folder + name.toUpper() + Suffix;
}

bool ClipSet::contains(const QString& name) {
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QString ClipSet::resolve(const QString& name) {
    return contains(name) ? name.toUpper() : DefaultClip;
}

QStringList ClipSet::names() {
    QStringList result;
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

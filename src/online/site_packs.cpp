/*
 * Reads the site's pack list and compares its entries with files on disk. parseSitePacks() hands
 * each entry to readPack(), which returns a complete pack or nothing, so one bad entry does not
 * spoil the others. The name, size and digest accepted there are what packHolding() later uses to
 * find a local file and check its bytes.
 */
#include "online/site_packs.h"

#include "core/plain_text.h"
#include "core/regular_file.h"
#include "library/page_name.h"
#include "online/site.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <unistd.h>

namespace online {

namespace {

// A value that is not text becomes an empty address, which isOnSite() refuses because it has no
// host.
QUrl webAddress(const QUrl& site, const QJsonValue& value) {
    const QUrl url =
        value.isString() ? webAddressUnder(siteFolder(site), value.toString()) : QUrl();
    return isOnSite(site, url) ? url : QUrl();
}

std::optional<SitePack> readPack(const QJsonObject& o, const QUrl& site) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    SitePack pack;
    pack.name = o.value(QStringLiteral("name")).toString();
    pack.title = o.value(QStringLiteral("title")).toString();
    const QJsonValue pages = o.value(QStringLiteral("pages"));
    const QJsonValue size = o.value(QStringLiteral("size"));
    const QString sha = o.value(QStringLiteral("sha256")).toString();
    pack.url = webAddress(site, o.value(QStringLiteral("url")));
    // The digest must be in lower case because packHolding() compares it with the output of
    // toHex(), which is lower case.
    if (!isPackFileName(pack.name) || !pages.isDouble() || !size.isDouble() ||
        !hex.match(sha).hasMatch() || pack.url.isEmpty())
        return std::nullopt;
    const double pageCount = pages.toDouble(), bytes = size.toDouble();
    // The ranges are tested before the casts, since converting a double that does not fit the
    // integer type is undefined. A fraction fails the comparison: 12.5 becomes 12, which differs.
    if (pageCount < 1 || pageCount > 10000 || pageCount != int(pageCount) || bytes < 1 ||
        bytes > double(MaxSitePackBytes) || bytes != double(qint64(bytes)))
        return std::nullopt;
    pack.pages = int(pageCount);
    pack.size = qint64(bytes);
    pack.sha256 = sha.toLatin1();
    if (core::plainLine(pack.title).isEmpty())
        pack.title = QFileInfo(pack.name).completeBaseName();
    // A refused picture is skipped without losing the pack or using up a place: one bad address
    // followed by four good ones still gives four.
    for (const QJsonValue picture : o.value(QStringLiteral("pictures")).toArray()) {
        const QUrl url = webAddress(site, picture);
        if (!url.isEmpty() && pack.pictures.size() < MaxPicturesPerPack)
            pack.pictures.append(url);
    }
    return pack;
}

// An empty result means the file could not be opened or read, or has another size. It never equals
// a listed digest, so packHolding() reports such a file as Other.
QByteArray sha256Of(const QString& path, qint64 size) {
    QFile file;
    core::FileBytes::Status status = core::FileBytes::Missing;
    const int fd = core::openRegularFile(path, &status);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // The descriptor belongs to the QFile only once open() succeeds; before that it has to be
        // closed here.
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    // Comparing sizes first spares reading a large file that cannot match.
    if (file.size() != size)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

} // namespace

bool isPackFileName(const QString& name) {
    if (name.size() > 120 || name.startsWith(QLatin1Char('.')) ||
        !name.endsWith(QLatin1String(".pak"), Qt::CaseInsensitive) || name.size() <= 4 ||
        !library::isSafePageName(name) || core::printableText(name) != name)
        return false;
    if (name.front().isSpace() || name.chopped(4).trimmed().isEmpty())
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.isSpace() && c != QLatin1Char(' '); });
}

std::optional<QList<SitePack>> parseSitePacks(const QByteArray& json, const QUrl& site) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue packs = document.object().value(QStringLiteral("packs"));
    if (!packs.isArray())
        return std::nullopt;
    QList<SitePack> list;
    for (const QJsonValue value : packs.toArray()) {
        // The limit counts accepted packs, so refused and repeated entries do not use it up.
        if (list.size() >= MaxSitePacks)
            break;
        std::optional<SitePack> pack = readPack(value.toObject(), site);
        // Names differing only in case count as one, and the first wins: after "Cats.pak",
        // "cats.pak" is dropped.
        const bool again = pack && std::any_of(list.begin(), list.end(), [&](const SitePack& p) {
                               return p.name.compare(pack->name, Qt::CaseInsensitive) == 0;
                           });
        if (pack && !again)
            list.append(*pack);
    }
    return list;
}

PackHolding packHolding(const SitePack& pack, const QStringList& folders) {
    // The last folder's pack of that name is the one the catalogue reads.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        // An empty name would make QDir search the current directory.
        if (folder->isEmpty())
            continue;
        const QString path = QDir(*folder).filePath(pack.name);
        // The first file found from the end decides, even if its bytes differ; a matching copy in
        // an earlier folder is not considered.
        if (QFileInfo::exists(path))
            return sha256Of(path, pack.size) == pack.sha256 ? PackHolding::Same
                                                            : PackHolding::Other;
    }
    return PackHolding::Missing;
}

} // namespace online

// Times the unpacking and catalogue building of a start: the first start writes every page into a
// fresh unpack folder, the second replaces the pages already there.
#include "core/app_state.h"
#include "library/catalogue.h"
#include "library/pack_writer.h"
#include "library/page_encoder.h"
#include "library/tree_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sys/resource.h>
#include <vector>

namespace {

// A line drawing of the size of a real page: outlines only, so it is stored at 1 bit per pixel
// like the generated sample pages; every tenth page has colour and is stored at 8 bits.
QByteArray makePage(int n) {
    QImage image(1100, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 4));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(50 + (i * 83 + n * 17) % 900, 40 + (i * 57 + n * 29) % 600, 150, 110);
    if (n % 10 == 0)
        painter.fillRect(10, 10, 80, 80, QColor(200, 120, 40));
    painter.end();
    return library::PageEncoder::encode(library::PageEncoder::prepare(image));
}

void generatePacks(const QString& folder, int packs, int pages) {
    QDir().mkpath(folder);
    for (int p = 0; p < packs; ++p) {
        std::vector<library::PackEntry> entries;
        for (int i = 0; i < pages; ++i)
            entries.push_back(
                {QStringLiteral("Страница %1-%2.bmp").arg(p).arg(i), makePage(p * pages + i)});
        library::PackWriter::writeFile(QDir(folder).filePath(QStringLiteral("Набор %1.pak").arg(p)),
                                       entries);
    }
}

qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.pak")}, QDir::Files))
        total += f.size();
    return total;
}

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void measure(QTextStream& out, const QString& title, const QString& packFolder) {
    constexpr int Runs = 5;
    std::vector<double> first, second;
    int pages = 0;
    for (int run = 0; run < Runs; ++run) {
        QTemporaryDir tmp;
        core::Folders folders;
        folders.pack = packFolder;
        folders.myPages = tmp.filePath(QStringLiteral("Мои раскраски"));
        folders.unpack = tmp.filePath(QStringLiteral("unpack"));
        for (auto* times : {&first, &second}) {
            library::Catalogue catalogue;
            QElapsedTimer timer;
            timer.start();
            const library::UnpackReport report = library::TreeLoader::load(catalogue, folders);
            times->push_back(timer.nsecsElapsed() / 1e6);
            pages = report.pages;
        }
    }
    out << title << ": " << QDir(packFolder).entryList({QStringLiteral("*.pak")}).size()
        << " packs, " << pages << " pages, " << folderBytes(packFolder) / 1024 << " KiB\n"
        << "  first start  " << QString::number(medianMs(first), 'f', 1) << " ms (median of "
        << Runs << ")\n"
        << "  second start " << QString::number(medianMs(second), 'f', 1) << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    const QString samples = QStringLiteral(RASKRASKA_SOURCE_DIR "/resources/pak");
    if (!QDir(samples).entryList({QStringLiteral("*.pak")}).isEmpty())
        measure(out, QStringLiteral("sample packs"), samples);
    else
        out << "sample packs: none in " << samples << "\n";

    QTemporaryDir generated;
    const QString folder = generated.filePath(QStringLiteral("pak"));
    generatePacks(folder, 10, 30);
    measure(out, QStringLiteral("10 packs x 30 pages"), folder);

    out << "peak memory " << maxRssKb() / 1024 << " MiB (the generation of the packs included)\n";
    return 0;
}

#pragma once
// Headless Debian Chromium for the site's tests: screenshots at a window's size and the page as
// the browser built it, with a profile of its own and nothing fetched from elsewhere.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

struct Chromium {
    QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QTemporaryDir profile;
    QProcess process;

    void start(const QStringList& what, const QString& url) {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program,
                      QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                  QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                                  QStringLiteral("--no-first-run"),
                                  QStringLiteral("--disable-background-networking"),
                                  QStringLiteral("--disable-component-update"),
                                  QStringLiteral("--disable-sync"),
                                  QStringLiteral("--hide-scrollbars"),
                                  QStringLiteral("--user-data-dir=") + profile.path()} +
                          what + QStringList{url});
    }
    bool finish() { return process.waitForFinished(300000) && process.exitCode() == 0; }

    // The folder of the site's screenshots, for the one who runs the tests to look at.
    static QString shotFolder() {
        const QString folder = QDir::temp().filePath(QStringLiteral("raskraska-site-screenshots"));
        QDir().mkpath(folder);
        return folder;
    }
};

// How many pixels of the screenshot are (nearly) the colour.
inline int pixelsNear(const QImage& image, QRgb colour) {
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qAbs(qRed(line[x]) - qRed(colour)) <= 16 &&
                qAbs(qGreen(line[x]) - qGreen(colour)) <= 16 &&
                qAbs(qBlue(line[x]) - qBlue(colour)) <= 16)
                ++count;
    }
    return count;
}

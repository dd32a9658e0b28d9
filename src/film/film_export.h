#pragma once
// A film saved as a video a family can open anywhere: an MP4 (H.264 through FFmpeg's libraries)
// or an animated WebP (libwebp) for messengers. Both are made in memory and written whole over
// the chosen name (never through a link), so a cancelled or failed export leaves no half file.
// Runs on any thread; it reports progress and looks at a cancel flag between pictures.
#include "film/film.h"

#include <QString>
#include <atomic>
#include <functional>

namespace film {

enum class ExportFormat { Mp4, WebP };

struct ExportOptions {
    int seconds = 30; // the longest the exported film lasts
    int fps = 30;     // pictures a second (a WebP repeats no unchanged picture)
    QSize largest;    // the largest picture; empty: the format's own (largestFor)
};

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    QString error;    // for the user, in Russian
    int pictures = 0; // pictures in the file (a WebP's unchanged ones counted once)
    QSize size;
};

// 1920 x 1080 for an MP4; 960 x 540 for a WebP, which messengers show small and which grows
// with every picture.
QSize largestFor(ExportFormat format);

// The size of the pictures for a page: its own, reduced to fit `largest` with its proportions
// kept; even for H.264's halved colour planes.
QSize pictureSize(QSize page, QSize largest, bool even);

// The H.264 encoder in use: libx264 where FFmpeg has it, else another H.264 encoder it has; empty
// when there is none.
QString h264EncoderName();

using ExportProgress = std::function<void(int done, int total)>;

ExportResult exportFilm(const Film& film, ExportFormat format, const QString& path,
                        const ExportOptions& options = {}, const ExportProgress& progress = {},
                        const std::atomic<bool>* cancel = nullptr);

} // namespace film

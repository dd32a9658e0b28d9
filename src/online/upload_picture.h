#pragma once
// The picture that is sent: a JPEG file in the upload folder, kept there for good.
#include "core/random_source.h"

#include <QImage>
#include <QString>
#include <optional>

namespace online {

struct UploadPicture {
    QString path;     // in the upload folder
    QString fileName; // the name alone: ten characters and ".jpg"
};

inline constexpr int JpegQuality = 60;

// Encodes the picture as a 24-bit JPEG at quality 60 and writes it under a fresh random name in
// the folder; a name already taken is drawn again, so an earlier picture is never replaced.
// Nothing when the picture cannot be encoded or written (no half-written file stays).
std::optional<UploadPicture>
saveUploadPicture(const QImage& shown, const QString& folder,
                  core::RandomSource& random = core::RandomSource::instance());

} // namespace online

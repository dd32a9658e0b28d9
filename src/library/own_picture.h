#pragma once
// A picture the user opens becomes an own page: a BMP file in the own-pictures folder.
#include <QString>

namespace library {

class OwnPicture {
public:
    // Pictures larger than this on either side are decoded scaled down to fit: a photo of tens of
    // megapixels would otherwise be refused by the decoder or eat the memory.
    static constexpr int MaxSide = 4096;

    // The own-page name of a picture file: its name without folder, the last extension replaced
    // by ".bmp" (added when there is none).
    static QString bmpName(const QString& sourcePath);

    // Decodes the picture at sourcePath (PNG, JPEG or BMP, told by content, so any case of
    // extension) and writes it as myPagesFolder + bmpName(sourcePath), through a temporary file
    // renamed over an older file of that name. Returns the name. Throws core::Error.
    static QString import(const QString& sourcePath, const QString& myPagesFolder);
};

} // namespace library

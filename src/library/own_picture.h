#pragma once
// A picture the user opens becomes an own page: a BMP file in the own-pictures folder.
#include <QImage>
#include <QSize>
#include <QString>

namespace library {

class OwnPicture {
public:
    // The own-page name of a picture file: its name without folder, the last extension replaced
    // by ".bmp" (added when there is none).
    static QString bmpName(const QString& sourcePath);

    // Reads the picture at sourcePath (a regular file within the page loader's cap; PNG, JPEG or
    // BMP, told by content); one too large to decode whole is decoded reduced towards the
    // larger side of maxSize. Throws core::Error with a Russian text for a file that is no
    // picture, a damaged one, and a JPEG file cut short (whose lower part would come out grey).
    static QImage read(const QString& sourcePath, QSize maxSize);

    // Reads the picture at sourcePath (a regular file within the page loader's cap; PNG, JPEG or
    // BMP, told by content, so any case of extension), scales it down smoothly to fit inside
    // maxSize keeping its proportions (never up; the caller passes the screen's size, the
    // largest drawing area there can be; an empty maxSize keeps the picture's size), lays it
    // on white, makes its dark line pixels pure black (PageEncoder::prepare) and writes it as
    // a 24-bit BMP to myPagesFolder + bmpName(sourcePath), through a temporary file renamed
    // over an older file of that name. Returns the name. Throws core::Error.
    static QString import(const QString& sourcePath, const QString& myPagesFolder, QSize maxSize);

    // Writes page as a BMP named name into myPagesFolder, made if missing and used only as a
    // real folder of the user's, never through a link. Throws core::Error.
    static void store(const QImage& page, const QString& myPagesFolder, const QString& name);
};

} // namespace library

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

    // Reads a photo to be made into a page no larger than `side` pixels on its longer side: a
    // JPEG is decoded at the smallest of the decoder's reductions (1/8 .. 1) whose longer side
    // is still at least `side` (the decode of a large photo is most of the page's making), and
    // turned as its EXIF orientation says; any other picture as read() gives it. Throws
    // core::Error with read()'s texts.
    static QImage readPhoto(const QString& sourcePath, int side);

    // The page a picture file makes: the picture at sourcePath (a regular file within the page
    // loader's cap; PNG, JPEG or BMP, told by content, so any case of extension), scaled down
    // smoothly to fit inside maxSize keeping its proportions (never up; the caller passes the
    // screen's size, the largest drawing area there can be; an empty maxSize keeps the
    // picture's size), laid on white, its dark line pixels made pure black
    // (PageEncoder::prepare), as 24-bit colour. Throws core::Error.
    static QImage prepare(const QString& sourcePath, QSize maxSize);

    // The name of the own page sourcePath is when it is one already (a file of the
    // own-pictures folder that the catalogue lists): it opens as it is and is never written
    // again. Empty for any other file. Throws core::Error when the page there is not a regular
    // file.
    static QString ownPageName(const QString& sourcePath, const QString& myPagesFolder);

    // Whether name is free in the own-pictures folder for page, before anything is written.
    struct Place {
        enum class Kind {
            Free,  // nothing of that name
            Same,  // that very page is stored under the name already
            Taken, // something else is: it is never replaced without asking
        };
        Kind kind = Kind::Free;
        // For Taken: the first "name (2).bmp", "name (3).bmp"... not taken (empty when even the
        // 9999th is).
        QString freeName;
    };
    static Place place(const QImage& page, const QString& myPagesFolder, const QString& name);

    // Writes page as a BMP named name into myPagesFolder, made if missing and used only as a
    // real folder of the user's, never through a link. Throws core::Error.
    static void store(const QImage& page, const QString& myPagesFolder, const QString& name);
};

} // namespace library

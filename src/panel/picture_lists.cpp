/*
 * Turns texture, set and stamp numbers into resource paths, checking ranges first, so a number
 * outside them gives a null picture, an empty size or a zero count.
 */
#include "panel/picture_lists.h"

#include <array>

namespace panel {

namespace {

constexpr std::array<int, StampSetCount> Counts = {8, 11, 6, 9, 9, 8, 11, 13};

bool isSet(int set) {
    return set >= 1 && set <= StampSetCount;
}

} // namespace

QImage texturePicture(int number) {
    if (number < 1 || number > TextureCount)
        return {};
    return QImage(QStringLiteral(":/art/textures/tex%1.png").arg(number, 2, 10, QLatin1Char('0')));
}

int stampCount(int set) {
    // Sets count from 1 and the array from 0: set 8 reads Counts[7], which is 13.
    return isSet(set) ? Counts[size_t(set - 1)] : 0;
}

QSize stampPictureSize(int set) {
    if (!isSet(set))
        return {};
    return set >= 7 ? QSize(150, 150) : QSize(116, 103);
}

QImage stampPicture(int set, int index) {
    if (index < 0 || index >= stampCount(set))
        return {};
    // File numbers start at 1 and have two digits: index 0 of set 3 reads set3/01.png.
    return QImage(QStringLiteral(":/art/stamps/set%1/%2.png")
                      .arg(set)
                      .arg(index + 1, 2, 10, QLatin1Char('0')));
}

QImage stampThumbnail(int set) {
    if (!isSet(set))
        return {};
    return QImage(QStringLiteral(":/art/stamps/thumbs/set%1.png").arg(set));
}

canvas::StampPictures stampPictures(int set) {
    return {stampCount(set), [set](int index) { return stampPicture(set, index); }};
}

} // namespace panel

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace artgen {

// One output file: a picture, or a small text file when `text` is set.
struct Picture {
    QString file;
    QImage image;
    QByteArray text;
};

using Pictures = std::vector<Picture>;

} // namespace artgen

#pragma once

// The file contract of the fill textures and the stamp sets, which the program's texture row and
// stamp tool rely on. Checked on freshly drawn pictures before anything is written, and on the
// committed files (`raskraska-artgen --check FOLDER`, run by the tests).

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>

namespace artgen {

struct StampSetFormat {
    int count;
    QSize size;
};

// Sets 1..8: snowflakes, green leaves, flowers, hearts, butterflies, autumn leaves, fruit,
// berries.
inline const StampSetFormat kStampSets[8] = {{8, {116, 103}},  {11, {116, 103}}, {6, {116, 103}},
                                             {9, {116, 103}},  {9, {116, 103}},  {8, {116, 103}},
                                             {11, {150, 150}}, {13, {150, 150}}};
constexpr int kThumbSide = 80;

QString textureFile(int number);        // textures/tex01.png
QString stampFile(int set, int number); // stamps/set1/01.png
QString thumbFile(int set);             // stamps/thumbs/set1.png

// Empty when the picture keeps its rule; otherwise one line a fault.
QStringList textureProblems(const QImage& image);
QStringList stampProblems(const QImage& image, QSize size);
QStringList thumbProblems(const QImage& image);

// Every file of the contract present and sound, and nothing else under textures/ and stamps/.
// `files` maps a path relative to the art folder to its picture.
QStringList contractProblems(const std::map<QString, QImage>& files);

} // namespace artgen

#pragma once
// The literal choices that the handlers leave for one another. They are compared exactly, case
// included, so every place uses these constants rather than retyping the words.
#include <QRgb>
#include <QString>
#include <QtGlobal>

namespace core {

// 0x00BBGGRR, red in the low byte: the statistics and the multicolour marker compare these exact
// values, so colours stay in this layout until they are drawn.
using TColor = quint32;

constexpr TColor MulticolourMarker = 0x12345678;
constexpr TColor PureBlack = 0x000000; // the outline colour: no fill starts on it or crosses it

inline QRgb toQRgb(TColor c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline TColor fromQRgb(QRgb rgb) {
    return TColor(qRed(rgb)) | (TColor(qGreen(rgb)) << 8) | (TColor(qBlue(rgb)) << 16);
}

namespace tool {
inline const QString Fill = QStringLiteral("Заливать");
inline const QString Brush = QStringLiteral("Рисовать");
inline const QString Eraser = QStringLiteral("Стирать");
inline const QString Spray = QStringLiteral("Болончик");
inline const QString Shapes = QStringLiteral("Фигуры");
inline const QString Stamp = QStringLiteral("Штамп");
} // namespace tool

namespace shape {
inline const QString Square = QStringLiteral("Квадрат");
inline const QString Circle = QStringLiteral("Круг");
inline const QString Line = QStringLiteral("Линия");
inline const QString Triangle = QStringLiteral("Треугольник");
inline const QString Polygon = QStringLiteral("Многоугольник");
inline const QString Trapezium = QStringLiteral("Трапеция");
inline const QString Rhombus = QStringLiteral("Ромб");
} // namespace shape

namespace colourkind {
inline const QString Ordinary = QStringLiteral("обычная");
inline const QString Special = QStringLiteral("специальная");
} // namespace colourkind

namespace language {
inline const QString Russian = QStringLiteral("rus");
inline const QString English = QStringLiteral("eng");
} // namespace language

inline const QString MulticolourKind = QStringLiteral("Цветной"); // AppState.BrushKind
inline const QString OwnPagesCaption = QStringLiteral("Мои раскраски");
// The album of coloured pages, the last top-level node of the catalogue.
inline const QString AlbumCaption = QStringLiteral("Мой альбом");

} // namespace core

#pragma once
// Windows-1251 is used only at the edges that store it: pack names, statistics, settings.
#include <QByteArray>
#include <QString>

namespace core {
// Both throw core::Error when the system offers no Windows-1251 codec.
QString fromCp1251(const QByteArray& bytes);
QByteArray toCp1251(const QString& text);
} // namespace core

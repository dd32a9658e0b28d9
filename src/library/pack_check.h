#pragma once
// Looks a pack over record by record and tells what the program would stumble on: records cut
// short, names that would be refused as file names, names the catalogue cannot open, pages that
// are not pictures, names stored twice. Warnings tell what would work but badly: outlines
// that are not pure black, through which a fill runs out.
#include <QList>
#include <QString>

namespace library {

struct PackProblem {
    int record = 0; // 1-based record number
    QString name;
    QString text;    // in Russian, for the user
    QString english; // the same in English
};

struct PackCheckReport {
    int records = 0;
    QList<PackProblem> problems;
    QList<PackProblem> warnings;
};

class PackCheck {
public:
    // Throws core::Error if the pack cannot be opened. Decoding the pages holds one page in
    // memory at a time, never more than the pack's own size.
    static PackCheckReport check(const QString& packPath);
};

} // namespace library

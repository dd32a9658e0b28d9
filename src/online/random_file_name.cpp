/*
 * Builds a name of distinct letters and digits by drawing from a fixed set and drawing again
 * whenever a character repeats.
 */
#include "online/random_file_name.h"

#include <algorithm>

namespace online {

QString RandomFileName(int n, core::RandomSource& random) {
    static const char Set[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Less one for the terminating zero.
    constexpr int SetSize = int(sizeof(Set) - 1);
    n = std::clamp(n, 0, SetSize); // more would never end
    QString name;
    name.reserve(n);
    while (name.size() < n) {
        const QChar c = QLatin1Char(Set[random.below(SetSize)]);
        if (!name.contains(c))
            name.append(c);
    }
    return name;
}

} // namespace online

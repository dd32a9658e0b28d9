#pragma once
#include "core/random_source.h"

#include <QString>

namespace online {

// n characters drawn from the 26 upper- and 26 lower-case Latin letters and the 10 digits, each
// drawn again while it already occurs, so no character repeats. n is at most 62.
QString RandomFileName(int n, core::RandomSource& random = core::RandomSource::instance());

} // namespace online

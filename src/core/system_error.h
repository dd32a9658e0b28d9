#pragma once
// What the user reads when the system refuses a file: a Russian sentence of the common cause,
// with the system's own (English) text kept apart as a detail for whoever helps them.
#include <QString>

namespace core {

// A short Russian reason for an errno value, to follow a sentence's colon.
QString russianReason(int error);

// The system's own text for an errno value ("No space left on device").
QString systemText(int error);

} // namespace core

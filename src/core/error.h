#pragma once
// Core code throws this with a Russian, user-facing text; each handler of the main window catches
// it at its boundary and shows the text.
#include <QString>
#include <stdexcept>

namespace core {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace core

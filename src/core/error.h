#pragma once
// Core code throws this with a Russian, user-facing text; each handler of the main window catches
// it at its boundary and shows the text. The detail, when there is one, is the system's own
// (often English) wording, shown only on request.
#include <QString>
#include <stdexcept>

namespace core {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text, const QString& detail = QString())
        : std::runtime_error(text.toStdString())
        , m_text(text)
        , m_detail(detail) {}
    const QString& text() const { return m_text; }
    const QString& detail() const { return m_detail; }

private:
    QString m_text;
    QString m_detail;
};

} // namespace core

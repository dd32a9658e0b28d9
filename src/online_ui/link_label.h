#pragma once
#include <QLabel>

namespace online {

// A web address shown as a link: blue, underlined, a hand cursor; a left click asks for it to be
// opened.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace online

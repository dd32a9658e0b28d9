#pragma once
#include <QDialog>
#include <QUrl>
#include <functional>

namespace online {

class LinkLabel;

using UrlOpener = std::function<void(const QUrl&)>;

// "О программе": the program's name, its version, a link to the site and who made the pages,
// stamps and voices. Following the link leaves the window open; "Закрыть" and Esc close it.
class TFm_About : public QDialog {
    Q_OBJECT
public:
    TFm_About(UrlOpener open, QWidget* parent = nullptr);

    void setSite(const QUrl& site);

    LinkLabel* Label4;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    UrlOpener m_open;
    QUrl m_site;
};

} // namespace online

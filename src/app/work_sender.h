#pragma once
// "Отправить работу ребенка": the drawing area as it shows, sent to the web site with the
// child's name and age after the parent has seen what goes. The picture and the requests are
// online::'s; this asks the parent and shows how it went.
#include "online/send_sequence.h"

#include <QImage>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QWidget;

namespace online {
struct UploadPicture;
}

namespace settings {
class Settings;
}

namespace app {

class WorkSender {
public:
    // The dialogs are the window's; the network is made when first asked for.
    WorkSender(settings::Settings& settings, std::function<QNetworkAccessManager&()> network,
               QWidget* window)
        : m_settings(settings)
        , m_network(std::move(network))
        , m_window(window) {}

    // Offline, nothing happens. The picture is kept in folder (made if missing), whatever
    // becomes of the sending.
    void send(const QUrl& site, const QString& folder, const std::function<QImage()>& shownPicture);

    // Whether there is a connection to send over; tests can say there is none.
    std::function<bool(const QUrl& site)> isOnline;
    // How long a request may go without progress, and the whole sending may take.
    int timeoutMs = online::SendSequence::DefaultTimeoutMs;
    int overallLimitMs = online::SendSequence::DefaultOverallLimitMs;

private:
    std::optional<QString> askUntilAnswered(const QString& prompt);
    void sendPicture(const QUrl& site, const online::UploadPicture& picture,
                     const QString& childName, const QString& age);

    settings::Settings& m_settings;
    std::function<QNetworkAccessManager&()> m_network;
    QWidget* m_window;
};

} // namespace app

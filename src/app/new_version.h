#pragma once
// "Новая версия программы": whether the web site offers a newer program, asked once a day while
// the parent's option "Проверять новую версию" is on (a failed attempt counts), a few seconds
// after the start, and again as soon as the site's address is another. What it found is kept
// beside config.ini until the next check, so the menu entry shows at every start of that day.
// Nothing is ever said unasked: the entry shows or not. "Проверить сейчас" in the options asks
// at once, whatever the day and the option, and says what it found.
#include "online/version_check.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <optional>

namespace settings {
class Settings;
}

namespace app {

class NewVersion : public QObject {
    Q_OBJECT
public:
    // The kept answer lives in the data folder; the network is made when first asked for.
    NewVersion(settings::Settings& settings, std::function<QNetworkAccessManager&()> network,
               QObject* parent = nullptr);

    // What the last check found, read as strictly as the site's answer, for the site the
    // program talks to, if that is the site it asked; a program updated since has nothing newer
    // to show.
    void readKept(const QString& dataFolder, const QUrl& site);
    // Another site's address: what the last one offered shows no more.
    void setSite(const QUrl& site);
    // Asks the site if the option is on and a day has passed or the site is not the one asked
    // last; shows or hides the entry as the option now says.
    void check();
    void checkSoon();
    // "Проверить сейчас": asks at once and says what it found (checkedNow).
    void checkNow();
    bool isChecking() const { return m_check && !m_check->isDone(); }

    // What the site offers when it is newer than ours.
    const std::optional<online::VersionOffer>& offer() const { return m_offer; }
    QString keptOfferPath() const;

    // The clock of the daily check (UTC) and the time a check may take; tests set their own.
    std::function<QDateTime()> clock;
    int timeoutMs = online::VersionCheck::DefaultTimeoutMs;

signals:
    // Whether "Новая версия программы" shows.
    void shown(bool visible);
    // What "Проверить сейчас" found, in words for the parent.
    void checkedNow(const QString& said);

private:
    void start();
    void checked();
    void show(std::optional<online::VersionOffer> offer);
    QString siteText() const;

    settings::Settings& m_settings;
    std::function<QNetworkAccessManager&()> m_network;
    QString m_dataFolder;
    QUrl m_site;
    std::optional<online::VersionOffer> m_offer;
    QPointer<online::VersionCheck> m_check;
    // "Проверить сейчас" was pressed in this run: what it finds shows whatever the option says.
    bool m_askedNow = false;
    bool m_telling = false; // and the check under way says what it found
};

} // namespace app

#include "app/new_version.h"

#include "app/guarded.h"
#include "core/file_replacer.h"
#include "core/regular_file.h"
#include "core/version.h"
#include "online/site.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace app {

namespace {

// The site's answer that offered a newer program, beside config.ini.
const QString KeptOffer = QStringLiteral("new_version.json");
// The start's own work (the first page, the catalogue) comes first.
constexpr int CheckDelayMs = 3000;

} // namespace

NewVersion::NewVersion(settings::Settings& settings,
                       std::function<QNetworkAccessManager&()> network, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_network(std::move(network))
    , m_site(online::siteFromSetting(QString())) {}

QString NewVersion::keptOfferPath() const {
    return m_dataFolder.isEmpty() ? QString() : QDir(m_dataFolder).filePath(KeptOffer);
}

QString NewVersion::siteText() const {
    return m_site.toString(QUrl::FullyEncoded);
}

void NewVersion::readKept(const QString& dataFolder, const QUrl& site) {
    m_dataFolder = dataFolder;
    m_site = site;
    if (m_settings.values().versionSite != siteText())
        return; // found on another site, or before the program said which
    const core::FileBytes kept =
        core::readRegularFile(keptOfferPath(), online::VersionCheck::MaxAnswerBytes);
    std::optional<online::VersionOffer> offer;
    if (kept.status == core::FileBytes::Ok)
        offer = online::parseVersionAnswer(kept.bytes, m_site);
    if (offer && online::compareVersions(offer->version, core::programVersion()).value_or(0) > 0)
        show(offer);
}

void NewVersion::setSite(const QUrl& site) {
    if (site == m_site)
        return;
    m_site = site;
    show(std::nullopt);
}

void NewVersion::checkSoon() {
    QTimer::singleShot(CheckDelayMs, this, [this] { guarded([this] { check(); }); });
}

void NewVersion::check() {
    show(m_offer); // shown or hidden as the option now says
    const QDateTime now = clock ? clock() : QDateTime::currentDateTimeUtc();
    const settings::Values& s = m_settings.values();
    const bool due =
        s.versionSite != siteText() ||
        online::VersionCheck::isDue(QDateTime::fromString(s.versionChecked, Qt::ISODate), now);
    if (s.checkVersion && !isChecking() && due)
        start();
}

void NewVersion::checkNow() {
    m_askedNow = true;
    m_telling = true;
    emit checkedNow(QStringLiteral("Спрашиваю сайт %1…").arg(siteText()));
    if (!isChecking())
        start();
}

void NewVersion::start() {
    // A failed check counts too: an offline computer is not asked again at every start.
    const QDateTime now = clock ? clock() : QDateTime::currentDateTimeUtc();
    m_settings.set(&settings::Values::versionChecked, now.toUTC().toString(Qt::ISODate));
    m_settings.set(&settings::Values::versionSite, siteText());
    m_check = new online::VersionCheck(m_network(), core::programVersion(), timeoutMs, this);
    connect(m_check, &online::VersionCheck::finished, this,
            [this] { guarded([this] { checked(); }); });
    m_check->start(m_site);
}

void NewVersion::checked() {
    online::VersionCheck* check = m_check;
    if (!check)
        return;
    check->deleteLater();
    // Nothing is said unasked: the entry shows or not, and a file that cannot be kept only
    // means the next start of the day shows nothing.
    QString said;
    switch (check->outcome()) {
    case online::VersionCheck::Outcome::Newer:
        if (!keptOfferPath().isEmpty())
            core::FileReplacer::write(keptOfferPath(), check->answer());
        show(check->offer());
        said = QStringLiteral("Есть новая версия %1: «Что нового...» в меню «Новая версия "
                              "программы».")
                   .arg(check->offer()->versionText());
        break;
    case online::VersionCheck::Outcome::NotNewer:
        if (!keptOfferPath().isEmpty())
            QFile::remove(keptOfferPath());
        show(std::nullopt);
        said = QStringLiteral("Новой версии нет: у вас последняя.");
        break;
    default: // nothing is known: what an earlier check found stays
        said = QStringLiteral("Узнать не удалось: сайт %1 не ответил как надо.").arg(siteText());
        break;
    }
    if (std::exchange(m_telling, false))
        emit checkedNow(said);
}

void NewVersion::show(std::optional<online::VersionOffer> offer) {
    m_offer = std::move(offer);
    emit shown((m_settings.values().checkVersion || m_askedNow) && m_offer.has_value());
}

} // namespace app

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

void NewVersion::readKept(const QString& dataFolder, const QUrl& site) {
    m_dataFolder = dataFolder;
    m_site = site;
    const core::FileBytes kept =
        core::readRegularFile(keptOfferPath(), online::VersionCheck::MaxAnswerBytes);
    std::optional<online::VersionOffer> offer;
    if (kept.status == core::FileBytes::Ok)
        offer = online::parseVersionAnswer(kept.bytes, m_site);
    if (offer && online::compareVersions(offer->version, core::programVersion()).value_or(0) > 0)
        show(offer);
}

void NewVersion::checkSoon() {
    QTimer::singleShot(CheckDelayMs, this, [this] { guarded([this] { check(); }); });
}

void NewVersion::check() {
    show(m_offer); // shown or hidden as the option now says
    const QDateTime now = clock ? clock() : QDateTime::currentDateTimeUtc();
    const settings::Values& s = m_settings.values();
    if (!s.checkVersion || isChecking() ||
        !online::VersionCheck::isDue(QDateTime::fromString(s.versionChecked, Qt::ISODate), now))
        return;
    // A failed check counts too: an offline computer is not asked again at every start.
    m_settings.set(&settings::Values::versionChecked, now.toUTC().toString(Qt::ISODate));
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
    // Nothing is ever said: the entry shows or not, and a file that cannot be kept only means
    // the next start of the day shows nothing.
    switch (check->outcome()) {
    case online::VersionCheck::Outcome::Newer:
        if (!keptOfferPath().isEmpty())
            core::FileReplacer::write(keptOfferPath(), check->answer());
        show(check->offer());
        break;
    case online::VersionCheck::Outcome::NotNewer:
        if (!keptOfferPath().isEmpty())
            QFile::remove(keptOfferPath());
        show(std::nullopt);
        break;
    default:
        break; // nothing is known: what an earlier check found stays
    }
}

void NewVersion::show(std::optional<online::VersionOffer> offer) {
    m_offer = std::move(offer);
    emit shown(m_settings.values().checkVersion && m_offer.has_value());
}

} // namespace app

// The window's part in the child lock: the parents' gate in front of what leaves colouring, the
// lock itself after the options, and the window on the whole screen.
#include "app/child_lock.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/new_version.h"
#include "app/options_dialog.h"
#include "online/site.h"

namespace app {

std::function<void()> TForm1::parentsCommand(std::function<void()> command) {
    return [this, command = std::move(command)] {
        guarded([&] {
            if (!m_childLock->forParents(command)) // a refused language item must not stay ticked
                (AppState.Language == core::language::English ? N4 : N3)->setChecked(true);
        });
    };
}

void TForm1::attachDialogs(TFm_Options* options, online::TFm_About* about,
                           online::TFm_Update* update) {
    Fm_Options = options;
    Fm_About = about;
    Fm_Update = update;
    // The lock and the full screen act as soon as the parent closes the options.
    connect(Fm_Options, &QDialog::finished, this, [this] {
        guarded([this] {
            m_childLock->setOn(m_settings.values().mouseGuard);
            if (isVisible())
                showAsSet();
            m_newVersion->check(); // switched on: asks if a day has passed; off: the entry goes
        });
    });
    // The site's address as written in the options: an http or https address of a host, or
    // nothing for our own site.
    Fm_Options->setTextCheck(
        settings::rowOf(&settings::Values::siteAddress),
        {[](const QString& written, QString* problem) {
            const QUrl site = written.trimmed().isEmpty()
                                  ? online::siteFromSetting(QString())
                                  : online::siteFromSetting(written, QString());
            if (site.isEmpty())
                *problem = QStringLiteral("Такой адрес не подходит. Адрес сайта начинается с "
                                          "http:// или https://, например %1")
                               .arg(online::DefaultSiteAddress);
            return site.toString(QUrl::FullyEncoded);
        }});
    connect(Fm_Options, &TFm_Options::checkNowClicked, this,
            [this] { guarded([this] { m_newVersion->checkNow(); }); });
    connect(m_newVersion, &NewVersion::checkedNow, Fm_Options, &TFm_Options::showCheckNow);
    // All sounds off means all: a hiss held down stops the moment the box is ticked.
    connect(Fm_Options, &TFm_Options::ticked, this, [this](const settings::Row* row) {
        if (row == settings::rowOf(&settings::Values::soundOff))
            m_speech->soundSwitched();
    });
}

void TForm1::showAsSet() {
    if (m_settings.values().fullScreen || m_childLock->isOn())
        showFullScreen();
    else
        showMaximized();
}

} // namespace app

#include "app/program.h"

#include "app/main_window.h"
#include "app/new_version.h"
#include "app/options_dialog.h"
#include "app/splash.h"
#include "online_ui/about_dialog.h"
#include "online_ui/update_dialog.h"
#include "sound/clip_player.h"

#include <QApplication>

namespace app {

const QString Program::LoadingTitle = QStringLiteral("Загрузка...");
const QString Program::Title = QStringLiteral("Zorbello Раскраска");

Program::Program(const QString& programFolder)
    : m_programFolder(programFolder) {}

Program::~Program() = default;

void Program::start() {
    QGuiApplication::setApplicationDisplayName(LoadingTitle);
    auto splash = std::make_unique<TFm_Splash>();
    if (onSplash)
        onSplash(splash.get());
    splash->showNow();
    splash->step();

    m_form = std::make_unique<TForm1>(m_programFolder, splash.get(), std::move(player));
    m_options = std::make_unique<TFm_Options>(m_form->settings(), m_form.get());
    splash->step();
    // Both open their links through the window, so a test that records the window's links sees
    // theirs too.
    const online::UrlOpener open = [form = m_form.get()](const QUrl& url) {
        if (form->openUrl)
            form->openUrl(url);
    };
    m_about = std::make_unique<online::TFm_About>(open, m_form.get());
    splash->step();
    m_update = std::make_unique<online::TFm_Update>(open, m_form.get());
    m_form->attachDialogs(m_options.get(), m_about.get(), m_update.get());
    splash->step();
    splash->step();
    splash->step();
    splash->step();
    // The program's title is what a taskbar shows for it, the icon text of its window. As the
    // application's display name Qt would append it to every window's caption.
    QGuiApplication::setApplicationDisplayName(QString());
    m_form->setWindowIconText(Title);
}

int Program::run() {
    m_form->showAsSet();
    m_form->newVersion().checkSoon();
    return QApplication::exec();
}

} // namespace app

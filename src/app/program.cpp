#include "app/program.h"

#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/splash.h"
#include "panel/clip_player.h"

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
    m_options = std::make_unique<TFm_Options>(m_form.get());
    m_form->attachOptions(m_options.get());
    splash->step();
    // The About and new-version windows come with the online features; their steps stay.
    splash->step();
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
    m_form->showMaximized();
    return QApplication::exec();
}

} // namespace app

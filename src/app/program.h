#pragma once
#include <QString>
#include <functional>
#include <memory>

namespace online {
class TFm_About;
class TFm_Update;
} // namespace online

namespace sound {
class ClipPlayer;
}

namespace app {

class TFm_Options;
class TFm_Splash;
class TForm1;

// The start of the program: the splash, the windows in their order, the titles. A test can run
// the start without the message loop.
class Program {
public:
    static const QString LoadingTitle;
    static const QString Title;

    explicit Program(const QString& programFolder);
    ~Program();

    // Entry steps up to the message loop; the splash is gone when it returns.
    void start();
    // Shows the main window (maximised or full screen) and runs the message loop.
    int run();

    TForm1* mainWindow() const { return m_form.get(); }
    TFm_Options* options() const { return m_options.get(); }
    // Set before start() to watch the splash (tests).
    std::function<void(TFm_Splash*)> onSplash;
    // Set before start() to hear what the window plays (tests); Qt Multimedia otherwise.
    std::unique_ptr<sound::ClipPlayer> player;

private:
    QString m_programFolder;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TFm_Options> m_options;
    std::unique_ptr<online::TFm_About> m_about;
    std::unique_ptr<online::TFm_Update> m_update;
};

} // namespace app

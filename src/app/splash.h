#pragma once
#include <QWidget>

class QProgressBar;

namespace app {

// The splash window shown while the main window is made; it repaints synchronously because no
// messages are processed until the start is over.
class TFm_Splash : public QWidget {
    Q_OBJECT
public:
    explicit TFm_Splash(QWidget* parent = nullptr);

    // One step: the bar moves on by one and the window repaints at once; never past the maximum.
    void step();
    void raiseMaximum(int by);
    void repaintNow();
    // Shows the splash and waits, a bounded time, until the window system has put it on the
    // screen, then paints it: a window just shown is mapped only when the window system answers,
    // and until then every repaint is lost and the child sees a black box.
    void showNow();

signals:
    void stepped(int position, int maximum);

private:
    QProgressBar* m_bar;
};

} // namespace app

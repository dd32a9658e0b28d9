/*
 * Paints a small loading window with a progress bar while the caller is busy on the same thread.
 * showNow() comes first, since repaintNow() does nothing while the window is hidden; after that
 * step() moves the bar, paints at once and emits stepped().
 */
#include "app/splash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace app {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place,
              const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; background: transparent;")
                         .arg(QLatin1String(colour)));
    return l;
}

} // namespace

TFm_Splash::TFm_Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Fm_Splash"));
    setWindowTitle(QStringLiteral("Загрузка раскраски"));
    setFixedSize(247, 137);

    // Made first so that it lies under the bar and labels, as later children are stacked above
    // earlier ones.
    auto* img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(rect());
    img1->setPixmap(QPixmap(QStringLiteral(":/art/splash.png")));
    img1->setScaledContents(true);

    label(this, "label_1", QStringLiteral("Загрузка"), {20, 48, 71, 16}, "red");
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setGeometry(23, 67, 205, 33);
    m_bar->setRange(0, 10);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    label(this, "label_2", QStringLiteral("подождите немножко..."), {21, 103, 171, 16}, "blue");

    // On a 1920 x 1080 screen at the origin the centres are (959, 539) and (123, 68), so the
    // window goes to (836, 471).
    if (const QScreen* screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void TFm_Splash::step() {
    m_bar->setValue(std::min(m_bar->value() + 1, m_bar->maximum()));
    repaintNow();
    emit stepped(m_bar->value(), m_bar->maximum());
}

// The value stays, so the bar falls back: 5 of 10 becomes 5 of 15 after raiseMaximum(5).
void TFm_Splash::raiseMaximum(int by) {
    m_bar->setMaximum(m_bar->maximum() + by);
    repaintNow();
}

void TFm_Splash::repaintNow() {
    if (!isVisible())
        return;
    repaint();
}

void TFm_Splash::showNow() {
    show();
    QElapsedTimer waited;
    waited.start();
    // Only the window system's answers are taken here; input waits for the message loop.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 150) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Checked again so that no pause follows once the window is exposed; the sleep keeps the
        // wait from spinning.
        if (!windowHandle()->isExposed())
            QThread::msleep(2);
    }
    repaintNow();
}

} // namespace app

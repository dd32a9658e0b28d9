#include "app/main_window.h"

#include "app/folders.h"
#include "app/guarded.h"
#include "app/message_box.h"
#include "app/options_dialog.h"
#include "app/paint_box.h"
#include "app/splash.h"
#include "core/random_source.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace app {

namespace {
const QString Caption = QStringLiteral("Zorbello раскраска 3.8");
} // namespace

TForm1::TForm1(const QString& programFolder, TFm_Splash* splash, QWidget* parent)
    : QMainWindow(parent)
    , m_splash(splash)
    , m_programFolder(programFolder) {
    setObjectName(QStringLiteral("Form1"));
    resize(1296, 1010);
    buildLayout();
    buildMenu();
    Timer_Color = new QTimer(this);
    Timer_Color->setObjectName(QStringLiteral("Timer_Color"));
    Timer_Color->setInterval(100);
    connect(Timer_Color, &QTimer::timeout, this,
            [this] { guarded([this] { Timer_ColorTimer(); }); });
    Timer_Color->start();

    // An error that escapes a step is shown, and the start goes on with what can be had.
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

QString TForm1::settingsPath() const {
    return AppState.folders.data + QStringLiteral("/config.ini");
}

void TForm1::splashStep() {
    if (m_splash)
        m_splash->step();
}

// ---- life of the window -------------------------------------------------------------------

void TForm1::FormCreate() {
    // Each step that can fail is shown and passed over on its own, so one error never leaves the
    // later steps (history, settings, catalogue) undone.
    setAttribute(Qt::WA_PaintOnScreen, false); // Qt widgets are double-buffered already
    AppState.Language = core::language::Russian;
    splashStep();

    AppState.folders = resolveFolders(m_programFolder);
    guarded([this] {
        if (!createWritableFolders(AppState.folders))
            throw core::Error(QStringLiteral("Не удалось создать папки «Мои раскраски» и "
                                             "«Сохраненные раскраски» в %1")
                                  .arg(QDir::toNativeSeparators(AppState.folders.data)));
    });

    // As wide as the desktop's work area reaches.
    if (const QScreen* s = screen())
        resize(s->availableGeometry().right() + 1, height());

    readSettings();

    // A stray file "temp" beside the program is removed; a folder of that name is left alone.
    const QString temp = QDir(AppState.folders.program).filePath(QStringLiteral("temp"));
    if (QFileInfo(temp).isFile())
        QFile::remove(temp);

    splashStep();
    splashStep();

    static const char* const colourNames[] = {"Красный", "Желтый",  "Оранжевый", "Зеленый",
                                              "Синий",   "Голубой", "Черный",    "Белый"};
    for (int i = 0; i < 8; ++i)
        AppState.ColourCounts[i + 1].name = QString::fromUtf8(colourNames[i]);

    AppState.PenSize = 25;
    HideSidePanels();
    splashStep();
    setWindowTitle(Caption);
    splashStep();
}

void TForm1::readSettings() {
    const SettingsReadResult read = SettingsFile(settingsPath()).read();
    m_startup = read.settings;
    PageControl1->setCurrentIndex(m_startup.babyTab ? 0 : 1);
    if (m_startup.fullScreen)
        removeMaximiseBox();
    if (read.failed)
        showMessage({QStringLiteral("Ошибка при загрузки файла конфигурации config.ini!"),
                     QStringLiteral("Предупреждение"), MessageIcon::Warning});
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    applyLargestSize();
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TForm1::FormShow() {
    Label_Load->hide();
    QCoreApplication::processEvents();
    AppState.CurrentTool = core::tool::Fill;
    Timer_Color->stop();
    AppState.ColourKind = core::colourkind::Ordinary;
    PageControl_Dop->setCurrentWidget(Tab_Zalivka);
    if (Fm_Options) {
        if (m_startup.mouseGuard)
            Fm_Options->CheckBox_MouseOut->setChecked(true);
        if (m_startup.soundOff)
            Fm_Options->CheckBox_Sound->setChecked(true);
        if (m_startup.fullScreen)
            Fm_Options->CheckBox_ScreenAll->setChecked(true);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    guarded([this] { FormClose(); });
    event->accept();
}

void TForm1::FormClose() {
    Settings now;
    now.babyTab = PageControl1->currentIndex() == 0;
    if (Fm_Options) {
        now.mouseGuard = Fm_Options->CheckBox_MouseOut->isChecked();
        now.fullScreen = Fm_Options->CheckBox_ScreenAll->isChecked();
        now.soundOff = Fm_Options->CheckBox_Sound->isChecked();
    }
    if (!SettingsFile(settingsPath()).write(now))
        showMessage({QStringLiteral("Ошибка при записи файла конфигурации config.ini!"),
                     QStringLiteral("Ошибка"), MessageIcon::Warning});
}

void TForm1::menu_exitClick() {
    // Ends at once: the window is not closed, so nothing of this run is written.
    QCoreApplication::exit(0);
}

void TForm1::menu_optionsClick() {
    if (Fm_Options)
        Fm_Options->exec();
}

void TForm1::N3Click() {
    AppState.Language = core::language::Russian;
    N3->setChecked(true);
}

void TForm1::N4Click() {
    AppState.Language = core::language::English;
    N4->setChecked(true);
}

void TForm1::Timer_ColorTimer() {
    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    Label_Load->move(PaintBox1->width() / 4, Label_Load->y());
    Label_Load->setAlignment(Qt::AlignCenter);
    const core::TColor colour = core::TColor(1000 + random.below(100000));
    Label_Load->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 20px;")
                                  .arg(QColor(core::toQRgb(colour)).name()));
}

void TForm1::removeMaximiseBox() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

void TForm1::HideSidePanels() {
    Panel_Tree->hide();
    Panel_Stat->hide();
    Panel_Right->setFixedWidth(RightPanelWidth);
}

QSize TForm1::largestWindowSize(QSize screen, QSize window, QSize client) {
    return screen + (window - client);
}

void TForm1::applyLargestSize() {
    const QScreen* s = screen();
    if (!s)
        return;
    // Qt limits the client area; the frame comes on top, as the rule wants.
    const QSize frame = frameGeometry().size() - size();
    setMaximumSize(largestWindowSize(s->size(), frameGeometry().size(), size()) - frame);
}

} // namespace app

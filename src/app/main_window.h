#pragma once
#include "app/settings_file.h"
#include "core/app_state.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace app {

class PaintBox;
class TFm_Options;
class TFm_Splash;

// The main window: owns every control and the one AppState. Its handlers only sequence the
// operations that the subsystems own.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int RightPanelWidth = 145; // only the column of buttons shows

    // The splash may be null (tests); the options dialog is attached once the entry has made it.
    TForm1(const QString& programFolder, TFm_Splash* splash, QWidget* parent = nullptr);
    ~TForm1() override;

    void attachOptions(TFm_Options* options) { Fm_Options = options; }

    core::AppState AppState;

    // The largest size the user may give the window: the screen plus the window's own frame.
    static QSize largestWindowSize(QSize screen, QSize window, QSize client);

    // Handlers
    void FormCreate();
    void FormShow();
    void FormClose();
    void menu_exitClick();
    void menu_optionsClick();
    void Timer_ColorTimer();
    void N3Click();
    void N4Click();

    // Side panels
    void HideSidePanels();

    QString settingsPath() const;

    // Controls the handlers use (every control also carries its layout name).
    QWidget* Panel1 = nullptr;
    QWidget* Panel_Color = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* Panel_left = nullptr;
    QWidget* Panel_Right = nullptr;
    QWidget* Panel_Buttons_Right = nullptr;
    QWidget* Panel_Tree = nullptr;
    QWidget* Panel_Stat = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QWidget* Panel_PaintBox = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QStackedWidget* PageControl_Dop = nullptr;
    QWidget* Tab_PenSize = nullptr;
    QWidget* Tab_Shtamp = nullptr;
    QWidget* Tab_Effect = nullptr;
    QWidget* Tab_Zalivka = nullptr;
    QWidget* Panel4 = nullptr;
    PaintBox* PaintBox1 = nullptr;
    QLabel* Label_Load = nullptr;
    QLabel* img4 = nullptr;
    QLabel* Label_Error = nullptr;
    QLabel* Label_Error2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QTimer* Timer_Color = nullptr;
    TFm_Options* Fm_Options = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    QWidget* buildColourRegion();
    QWidget* buildLeftRegion();
    QWidget* buildRightRegion();
    QWidget* buildPageRegion();
    void readSettings();
    void applyLargestSize();
    void removeMaximiseBox();
    void splashStep();

    TFm_Splash* m_splash;
    QString m_programFolder;
    Settings m_startup; // the flags read at creation, carried into the options dialog at first show
    bool m_shown = false;
};

} // namespace app

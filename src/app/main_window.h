#pragma once
#include "app/child_lock.h"
#include "app/statistics_panel.h"
#include "core/app_state.h"
#include "library/catalogue.h"
#include "library/random_page.h"
#include "panel/tool_selector.h"
#include "session/colouring.h"
#include "settings/settings_file.h"
#include "sound/speech.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QNetworkAccessManager;
class QPrinter;
class QTreeWidgetItem;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace online {
class TFm_About;
class TFm_Update;
struct UploadPicture;
} // namespace online

namespace sound {
class ClipPlayer;
}

namespace library {
struct UnpackReport;
}

namespace film {
class Film;
class FilmRecorder;
} // namespace film

namespace app {

class CatalogueThumbnails;
class CatalogueTree;
class FilmWindow;
class GapBlink;
class NewVersion;
class OptionStrip;
class PaintBox;
class Palettes;
class WorkSender;
class TFm_Options;
class TFm_Splash;

// The main window: owns every control and the one AppState. Its handlers only sequence the
// operations that the subsystems own.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The splash may be null (tests); the options dialog is attached once the entry has made it.
    // Without a player of its own the window plays through Qt Multimedia.
    TForm1(const QString& programFolder, TFm_Splash* splash,
           std::unique_ptr<sound::ClipPlayer> player = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    void attachDialogs(TFm_Options* options, online::TFm_About* about, online::TFm_Update* update);
    // The parent's settings, read at creation and written at close; the options dialog's boxes
    // are bound to them.
    settings::Settings& settings() { return m_settings; }

    core::AppState AppState;

    // The largest size the user may give the window: the screen plus the window's own frame.
    static QSize largestWindowSize(QSize screen, QSize window, QSize client);

    canvas::Page& page() { return m_colouring->page(); }
    // The colouring on the canvas: its page, history, film and album place, and the tools.
    session::Colouring& colouring() { return *m_colouring; }
    const library::Catalogue& catalogue() const { return m_catalogue; }

    // The questions the file commands ask the parent; tests answer them instead of a person.
    struct Asks {
        std::function<QString()> chooseOwnPicture;
        std::function<QString(const QString& proposedPath)> chooseSaveFile;
        // The page a photo makes, as the parent settled it; none when cancelled.
        std::function<std::optional<QImage>(const QImage& photo)> makePhotoPage;
        // The film window's save dialog; empty: the window's own.
        std::function<QString(const QString& proposed)> chooseFilmFile;
        // "Мои раскраски" holds another picture under the name a new own page would take: the
        // name to store it under (the taken one replaces it, freeName keeps both), or empty to
        // store nothing.
        std::function<QString(const QString& taken, const QString& freeName)> replaceOwnPage;
        // The print dialog: the printer set up to print on; false when the parent cancelled.
        std::function<bool(QPrinter& printer)> choosePrinter;
    } asks;

    // Ends the message loop ("Выход"). Tests record it instead: an exit outside the program's
    // own loop would end every later dialog of the test at once.
    std::function<void()> endMessageLoop = [] { QCoreApplication::exit(0); };

    // Handlers
    void FormCreate();
    void FormShow();
    void FormClose();
    void menu_exitClick();
    void menu_optionsClick();
    void Timer_ColorTimer();
    void N3Click();
    void N4Click();

    // The page. A load by "Очистить" keeps the page before as a history state.
    using PageLoad = session::Colouring::Load;
    void LoadKartinka(const QString& path, PageLoad how = PageLoad::Open);
    void RepaintPage();
    void PaintBox1MouseDown(Qt::MouseButton button, int x, int y);
    void PaintBox1MouseMove(int x, int y);
    void PaintBox1MouseUp(Qt::MouseButton button, int x, int y);
    void Button_SterkaClick();
    void BitBtn19Click();
    void BitBtn22Click();
    void Button_RotateClick();

    // The catalogue and the files
    void LoadTreeFile();
    void OpenPageNode(int index, PageLoad how = PageLoad::Open);
    void TreeView1Click();
    void Button_RndRaskraskaClick();
    void Button_FolderClick();
    void LeaveCatalogue();
    void menu_openClick();
    void menu_SaveClick();
    // The save dialog and the writing of "Сохранить раскраску..."; false when cancelled.
    bool savePageAs();
    // What was saved and where, with "Открыть папку" to see it there.
    void tellSaved(const QString& what, const QString& file, const QString& caption);
    void menu_printClick();
    void menu_openfolderClick();
    void menu_photoClick(); // "Сделать раскраску из фото..."
    void menu_packsClick(); // "Скачать раскраски с сайта..."
    // Builds the catalogue again from the pack folders (a pack was added); the page on the
    // canvas, the counts and the selection follow their pages.
    void reloadCatalogue();

    // Tools and colours. The six tool buttons' handlers keep their layout names, BitBtn6's the
    // name of the pipette it replaced.
    void But_PipetkaClick(); // the shapes
    void But_kistClick();
    void But_EraseClick();
    void But_KrasClick();
    void But_SnegClick();
    void But_BolonchikClick();
    void NewCursor(const QString& name, core::TColor colour, bool speak);
    void PenSizeClick(std::size_t choice); // one of sound::penSizes()
    void ShapeClick(const QString& shape);
    void Image2MouseDown(QPoint at);

    // The texture row and the stamp-set row
    void Button_3Click();
    void But_Load_Tex2Click();
    void Button_1Click();         // the texture row back by one
    void Button_2Click();         // and on by one
    void BitBtn9Click();          // the stamp-set row back by one
    void BitBtn3Click();          // and on by one
    void box_img4Click(int box);  // any of box_img1..5: the texture it shows
    void BitBtn17Click();         // plain colour
    void box2_img1Click(int box); // any of box2_img1..5: the stamp set it shows

    // Side panels
    void HideSidePanels();

    // Statistics
    void CountClick();
    void Button_StatClick();
    void Statload();
    // Appends this run's record; false (after telling the user) if it could not be written.
    bool Statsave();
    // The web site: sending the child's work, the links, About and the new-version window
    void menu_ColroingSendClick();
    void menu_Menu_AboutClick();
    void N18Click();
    QUrl SiteAddress;     // from the settings, or the default site
    QUrl DownloadAddress; // of the new-version window; empty unless the settings name one
    // Opens an address in the browser; tests record it instead.
    std::function<void(const QUrl&)> openUrl;
    online::TFm_About* Fm_About = nullptr;
    online::TFm_Update* Fm_Update = nullptr;
    // Whether a newer program is out ("Новая версия программы"), and the sending of the child's
    // work.
    NewVersion& newVersion() { return *m_newVersion; }
    WorkSender& workSender() { return *m_workSender; }

    // The child lock ("Детский замок") and the parents' gate (main_window_lock.cpp). While the
    // lock is on, closing the window and every command of the main menu, the statistics and the
    // links first ask the gate.
    ChildLock& childLock() { return *m_childLock; }
    // Shows the window full screen when the options or the lock ask for it, else maximised.
    void showAsSet();

    // The catalogue's tree, and the small pictures of its pages (a parent's choice).
    CatalogueTree& catalogueTree() { return *m_tree; }
    CatalogueThumbnails& thumbnails() { return *m_thumbnails; }

    // The film of every colouring (main_window_film.cpp): recorded with the album page while the
    // album is on, shown by "Фильм раскраски" and by the film button of an album page.
    void menu_filmClick();
    void showAlbumFilm(int node);
    FilmWindow* filmWindow() const;

    // Controls the handlers use (every control carries its layout name; the others are found
    // by it).
    QTabWidget* PageControl1 = nullptr;
    QWidget* Panel_Right = nullptr;
    QWidget* Panel_Tree = nullptr;
    StatisticsPanel* Panel_Stat = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    OptionStrip* PageControl_Dop = nullptr;
    PaintBox* PaintBox1 = nullptr;
    QLabel* Label_Load = nullptr;
    QLabel* img4 = nullptr;
    QLabel* Image2 = nullptr; // the children's palette
    QLabel* Label_Error = nullptr;
    QLabel* Label_Error2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QTimer* Timer_Color = nullptr;
    TFm_Options* Fm_Options = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Layout; // builds the controls and wires them (main_window_layout.cpp)
    void buildWindow();
    void wireColouring();
    // A command that leaves colouring: shown errors, and the gate first while the lock is on.
    std::function<void()> parentsCommand(std::function<void()> command);
    void openRandomPage(library::RandomPage::Draw draw);
    void tellUnpackErrors(const library::UnpackReport& report);
    void applyScale();
    void readSettings();
    // A config.ini that cannot be read: kept aside (the user's own) and the parent told.
    void keepUnreadableSettings(const settings::SettingsFile& file, const QString& why,
                                bool ownFile);
    // The close's own steps, once it may go ahead: false when the page stays on the canvas.
    bool finishClose();
    void syncAlbumBranch();
    void openFilm(film::Film film, const QString& caption);
    QNetworkAccessManager& network();
    // An own picture stored in "Мои раскраски" under name: its node (added when new) chosen and
    // its page opened.
    void openOwnPicture(const QString& name);
    // Stores a new own page under name, asking before another picture of that name is replaced;
    // the name it went under, empty when the parent stored nothing.
    QString storeOwnPage(const QImage& page, const QString& name);

    library::Catalogue m_catalogue;
    CatalogueTree* m_tree = nullptr;
    CatalogueThumbnails* m_thumbnails = nullptr;
    std::unique_ptr<sound::ClipPlayer> m_player;
    std::unique_ptr<sound::Speech> m_speech;
    std::unique_ptr<panel::ToolSelector> m_tools;
    Palettes* m_palettes = nullptr;
    GapBlink* m_gapBlink = nullptr;

    TFm_Splash* m_splash; // only while the window is being made
    QString m_programFolder;
    settings::Settings m_settings;
    bool m_settingsWritable = true;   // false: the parent's unreadable file stays untouched
    QSet<QString> m_toldUnpackErrors; // what damaged packs and pages were said this run
    std::unique_ptr<session::Colouring> m_colouring;
    // The first show runs FormShow once the window is on the screen.
    enum class Start { Hidden, WaitingForScreen, Shown };
    Start m_start = Start::Hidden;

    QPointer<FilmWindow> m_filmWindow;
    QNetworkAccessManager* m_network = nullptr; // through network()
    NewVersion* m_newVersion = nullptr;
    std::unique_ptr<WorkSender> m_workSender;
    ChildLock* m_childLock = nullptr;
};

} // namespace app

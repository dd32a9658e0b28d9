#include "app/main_window.h"

#include "app/application.h"
#include "app/catalogue_thumbnails.h"
#include "app/catalogue_tree.h"
#include "app/child_lock.h"
#include "app/design_scale.h"
#include "app/event_hook.h"
#include "app/folders.h"
#include "app/gap_blink.h"
#include "app/guarded.h"
#include "app/main_window_layout.h"
#include "app/message_box.h"
#include "app/new_version.h"
#include "app/option_strip.h"
#include "app/options_dialog.h"
#include "app/paint_box.h"
#include "app/palettes.h"
#include "app/photo_page_dialog.h"
#include "app/splash.h"
#include "app/statistics_panel.h"
#include "app/work_sender.h"
#include "core/file_replacer.h"
#include "core/random_source.h"
#include "core/system_error.h"
#include "core/version.h"
#include "library/album.h"
#include "library/page_saver.h"
#include "online/site.h"
#include "sound/qt_clip_player.h"
#include "stats/counters.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

namespace app {

namespace {

void installApplicationCursor(const QCursor& cursor) {
    // Application-wide, so the tool shows over every window of the program, dialogs included.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}

// The parent's answer when "Мой альбом" cannot take the page on the canvas.
bool letUnkeptPageGo(const QString& reason, const std::function<bool()>& saveAs) {
    // The album's older files stay as they were; the page on the canvas goes only when the
    // parent has it saved elsewhere or lets it go. Keeping it is the answer to Esc.
    enum { SaveAs, LetGo, Keep };
    const QString text = QStringLiteral("Раскраску не удалось сохранить в «Мой альбом»: %1.\n"
                                        "Сохраните её в другом месте или оставьте на экране, "
                                        "иначе она пропадёт.")
                             .arg(reason);
    for (;;) {
        switch (ask(text, QStringLiteral("Мой альбом"),
                    {{QStringLiteral("Button_SaveAs"), QStringLiteral("Сохранить как...")},
                     {QStringLiteral("Button_LetGo"), QStringLiteral("Не сохранять")},
                     {QStringLiteral("Button_Keep"), QStringLiteral("Оставить на экране")}},
                    Keep)) {
        case SaveAs: {
            bool saved = false;
            // A save that fails is told; the question comes back.
            if (guarded([&] { saved = saveAs(); }) && saved)
                return true;
            break;
        }
        case LetGo:
            return true;
        default:
            return false;
        }
    }
}

// The file dialogs the commands ask the parent through.
TForm1::Asks fileQuestions(TForm1* form) {
    TForm1::Asks asks;
    asks.chooseOwnPicture = [form] {
        return QFileDialog::getOpenFileName(
            form, QString(), form->AppState.folders.myPages,
            QStringLiteral("Форматы файлов (*.bmp *.jpg *.jpeg *.png)"));
    };
    asks.chooseSaveFile = [form](const QString& proposed) {
        // A BMP as ever, or a PNG or a JPEG, which any other program opens too; the name's
        // ending follows the kind chosen.
        static const QStringList filters = {QStringLiteral("Рисунок BMP (*.bmp)"),
                                            QStringLiteral("Рисунок PNG (*.png)"),
                                            QStringLiteral("Рисунок JPEG (*.jpg *.jpeg)")};
        static const QStringList suffixes = {QStringLiteral("bmp"), QStringLiteral("png"),
                                             QStringLiteral("jpg")};
        QFileDialog dialog(form, QStringLiteral("Сохранить раскраску"), proposed,
                           filters.join(QStringLiteral(";;")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffixes[0]);
        dialog.selectFile(proposed);
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             const QString suffix = suffixes.value(int(filters.indexOf(filter)));
                             dialog.setDefaultSuffix(suffix);
                             const QString typed = dialog.selectedFiles().value(0);
                             if (!typed.isEmpty())
                                 dialog.selectFile(QFileInfo(typed).completeBaseName() +
                                                   QLatin1Char('.') + suffix);
                         });
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        QString chosen = dialog.selectedFiles().value(0);
        // A name ending otherwise ("кот.gif") is given the ending of the kind chosen.
        if (!chosen.isEmpty() && !library::PageSaver::formatOf(chosen))
            chosen += QLatin1Char('.') +
                      suffixes.value(int(filters.indexOf(dialog.selectedNameFilter())));
        return chosen;
    };
    asks.makePhotoPage = [form](const QImage& photo) { return askPhotoPage(photo, form); };
    asks.choosePrinter = [form](QPrinter& printer) {
        // Made anew at every print: it asks the system for its printers then, so one added while
        // the program runs is there too. Qt's own printer to a PDF file is always among them.
        QPrintDialog dialog(&printer, form);
        dialog.setObjectName(QStringLiteral("Fm_Print"));
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize |
                          QAbstractPrintDialog::PrintCollateCopies);
        return dialog.exec() == QDialog::Accepted;
    };
    asks.replaceOwnPage = [](const QString& taken, const QString& freeName) {
        std::vector<Answer> answers = {
            {QStringLiteral("Button_Replace"), QStringLiteral("Заменить")},
            {QStringLiteral("Button_Cancel"), QStringLiteral("Отмена")}};
        if (!freeName.isEmpty())
            answers.insert(answers.begin() + 1,
                           {QStringLiteral("Button_OtherName"),
                            QStringLiteral("Сохранить как «%1»").arg(freeName)});
        const int cancel = int(answers.size()) - 1;
        const int chosen =
            ask(QStringLiteral("В папке «Мои раскраски» уже есть другая картинка «%1». "
                               "Заменить её?")
                    .arg(taken),
                QStringLiteral("Мои раскраски"), answers, cancel);
        return chosen == 0 ? taken : chosen == cancel ? QString() : freeName;
    };
    return asks; // the film window asks for its file itself unless told otherwise
}

} // namespace

TForm1::TForm1(const QString& programFolder, TFm_Splash* splash,
               std::unique_ptr<sound::ClipPlayer> player, QWidget* parent)
    : QMainWindow(parent)
    , m_player(player ? std::move(player) : std::make_unique<sound::QtClipPlayer>())
    , m_speech(std::make_unique<sound::Speech>(AppState, *m_player, nullptr, panel::spokenNames()))
    , m_splash(splash)
    , m_programFolder(programFolder)
    , m_colouring(std::make_unique<session::Colouring>(AppState, m_catalogue, m_settings)) {
    setObjectName(QStringLiteral("Form1"));
    resize(1296, 1010);
    m_tools = std::make_unique<panel::ToolSelector>(
        AppState, panel::ToolSelector::Hooks{
                      [this](panel::OptionPage page) { PageControl_Dop->showPage(page); },
                      [](const QCursor& cursor) { installApplicationCursor(cursor); },
                      [this](const QString& name) { m_speech->SpeakName(name); }});
    buildWindow();
    // The controls shrink to fit a small screen (applyScale), so the designed sizes must not hold
    // the window larger than the screen first.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    Timer_Color->start();
    m_speech->setSoundOff([this] { return m_settings.values().soundOff; });
    asks = fileQuestions(this);
    wireColouring();

    // An error that escapes a step is shown, and the start goes on with what can be had.
    guarded([this] { FormCreate(); });
    m_splash = nullptr; // the entry destroys it next
    applyScale();
}

void TForm1::wireColouring() {
    session::Colouring& c = *m_colouring;
    for (const panel::ToolRow& row : panel::tools())
        c.addTool(row.literal, {row.make(), row.pressClip, row.loopClip, row.readChoices});
    c.areaSize = [this] { return PaintBox1->size(); };
    c.askLetGo = [this](const QString& reason) {
        // The save dialog shows the whole computer: an adult's, behind the gate.
        return letUnkeptPageGo(reason, [this] {
            bool saved = false;
            m_childLock->forParents([&] { saved = savePageAs(); });
            return saved;
        });
    };
    PaintBox1->setPage(&c.page().PageBitmap()); // the colouring lives as long as the window
    PaintBox1->setOverlay([this](QPainter& painter) {
        if (const canvas::Tool* tool = m_colouring->currentTool())
            tool->paintOverlay(painter);
        m_gapBlink->paint(painter);
    });
    // What the page shows again: only what changed, so a stroke keeps up with the pointer on a
    // large page.
    const auto show = [this](QRect area) { PaintBox1->update(area.adjusted(-1, -1, 1, 1)); };
    connect(&c, &session::Colouring::changed, this, show);
    connect(&c, &session::Colouring::painting, this, show);
    connect(&c, &session::Colouring::opened, this, [this] { RepaintPage(); });
    connect(&c, &session::Colouring::kept, this, [this] { syncAlbumBranch(); });
}

TForm1::~TForm1() {
    m_thumbnails->stop(); // no job may report to a window that is gone
    // The sound player spins the event loop while it stops: let it go while the window is still
    // whole, with nothing queued for the window left to run on it.
    QCoreApplication::removePostedEvents(this);
    m_speech.reset();
    m_player.reset();
}

// ---- life of the window -------------------------------------------------------------------

void TForm1::FormCreate() {
    // Each step that can fail is shown and passed over on its own, so one error never leaves the
    // later steps (history, settings, catalogue) undone.
    const auto splashStep = [this] {
        if (m_splash)
            m_splash->step();
    };
    AppState.Language = core::language::Russian;
    splashStep();

    AppState.folders = resolveFolders(m_programFolder);
    guarded([this] {
        if (const int error = createWritableFolders(AppState.folders))
            throw core::Error(QStringLiteral("Не удалось создать папки «Мои раскраски» и "
                                             "«Сохраненные раскраски» в %1: %2.")
                                  .arg(QDir::toNativeSeparators(AppState.folders.data),
                                       core::russianReason(error)),
                              core::systemText(error));
    });
    removeLeftovers(AppState.folders);

    // As wide as the desktop's work area reaches.
    if (const QScreen* s = screen())
        resize(s->availableGeometry().right() + 1, height());

    readSettings();

    // A stray file "temp" beside the program is removed; a folder of that name is left alone. An
    // installed program's folder is not ours: there it is the data folder's.
    const QString temp = QDir(AppState.folders.data).filePath(QStringLiteral("temp"));
    if (QFileInfo(temp).isFile())
        QFile::remove(temp);

    splashStep();
    splashStep();

    stats::nameColourCounts(AppState);

    AppState.PenSize = 25;
    HideSidePanels();
    splashStep();
    setWindowTitle(core::windowCaption());
    guarded([this] { LoadTreeFile(); });
    splashStep();
}

void TForm1::readSettings() {
    // An installed copy keeps each user's settings in their data folder; until they have any,
    // the settings installed beside the program apply.
    const QString own = settingsPath(AppState.folders);
    const QString installed = AppState.folders.shared + QStringLiteral("/config.ini");
    const bool ownFile = QFileInfo::exists(own) || QFileInfo(own).isSymLink();
    const settings::SettingsFile file(ownFile ? own : installed);
    const settings::SettingsReadResult read = file.read();
    m_settings.setAll(read.settings);
    if (!read.unreadable.isEmpty())
        keepUnreadableSettings(file, read.unreadable, ownFile);

    // The addresses and the time as the program understands them, which is also how they are
    // written back.
    using settings::Values;
    const Values& s = m_settings.values();
    SiteAddress = online::siteFromSetting(s.siteAddress);
    DownloadAddress = online::webAddressFromSetting(s.downloadAddress);
    m_settings.set(&Values::siteAddress, SiteAddress.toString(QUrl::FullyEncoded));
    m_settings.set(&Values::downloadAddress, DownloadAddress.toString(QUrl::FullyEncoded));
    const QDateTime checked = QDateTime::fromString(s.versionChecked, Qt::ISODate);
    m_settings.set(&Values::versionChecked,
                   checked.isValid() ? checked.toUTC().toString(Qt::ISODate) : QString());
    Label_Error2->setText(SiteAddress.toDisplayString());
    // What the last check found shows again until the next one.
    m_newVersion->readKept(AppState.folders.data, SiteAddress);
    // A new address from the options: sending, links and the version check go there.
    m_settings.onChange(&Values::siteAddress, this, [this](const QString& address) {
        SiteAddress = online::siteFromSetting(address);
        Label_Error2->setText(SiteAddress.toDisplayString());
        m_newVersion->setSite(SiteAddress);
    });
    PageControl1->setCurrentIndex(m_settings.values().babyTab ? 0 : 1);
    if (m_settings.values().fullScreen) // no maximise box
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
    m_childLock->setOn(m_settings.values().mouseGuard);
    if (read.failed)
        showMessage({QStringLiteral("Ошибка при загрузке файла конфигурации config.ini!"),
                     QStringLiteral("Предупреждение"), MessageIcon::Warning});
}

void TForm1::keepUnreadableSettings(const settings::SettingsFile& file, const QString& why,
                                    bool ownFile) {
    // The parent's file is never written over in silence: it goes aside for them to mend, and
    // where it cannot, this run leaves it as it is.
    QString text = QStringLiteral("Ошибка при загрузке файла конфигурации config.ini!\n"
                                  "Файл не прочитан: %1. ")
                       .arg(why);
    QString reason;
    const QString aside = ownFile ? file.keepAside(&reason) : QString();
    if (!ownFile)
        text += QStringLiteral("Программа начинает с настройками по умолчанию.");
    else if (!aside.isEmpty())
        text += QStringLiteral("Он сохранён рядом как %1, а программа начинает с настройками "
                               "по умолчанию.")
                    .arg(QFileInfo(aside).fileName());
    else
        text += QStringLiteral("Его не удалось отложить (%1), поэтому программа его не "
                               "изменит: настройки этого запуска не сохранятся.")
                    .arg(reason);
    m_settingsWritable = !ownFile || !aside.isEmpty();
    showMessage(
        {text, QStringLiteral("Предупреждение"), MessageIcon::Warning,
         QDir::toNativeSeparators(aside.isEmpty() ? settingsPath(AppState.folders) : aside)});
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyScale();
}

void TForm1::applyScale() {
    const QSize client = size() - QSize(0, menuBar()->isVisible() ? menuBar()->height() : 0);
    const double scale = design::scaleFor(client);
    // Not before the palettes are made, and not again at the scale already applied.
    if (!m_palettes || (design::isApplied(this) && scale == design::scaleOf(this)))
        return;
    design::apply(this, scale);
    m_palettes->showAt(scale, devicePixelRatioF());
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (const QScreen* s = screen()) {
        // Qt limits the client area; the frame comes on top, as the rule wants.
        const QSize frame = frameGeometry().size() - size();
        setMaximumSize(largestWindowSize(s->size(), frameGeometry().size(), size()) - frame);
    }
    if (m_start != Start::Hidden)
        return;
    m_start = Start::WaitingForScreen;
    // The first page takes the drawing area's size, so the first show waits until the window is
    // on the screen: by then the window manager has given it its maximised size.
    QWindow* window = windowHandle();
    new EventHook(window, {QEvent::Expose}, [this, window](QEvent*) {
        if (window->isExposed() && m_start == Start::WaitingForScreen) {
            m_start = Start::Shown;
            QTimer::singleShot(0, this, [this] { guarded([this] { FormShow(); }); });
        }
        return false;
    });
}

void TForm1::FormShow() {
    m_tools->setPixelRatio(devicePixelRatioF());
    Label_Load->hide();
    QCoreApplication::processEvents();
    centralWidget()->layout()->activate(); // the page takes the drawing area's size now
    // The start always opens a page: landing on "Мои раскраски" would leave none at all.
    guarded([this] { openRandomPage(library::RandomPage::Draw::PagesOnly); });
    AppState.CurrentTool = core::tool::Fill;
    Timer_Color->stop();
    NewCursor(QStringLiteral("Синий"), 0xFF0000, false);
    AppState.ColourKind = core::colourkind::Ordinary;
    PageControl_Dop->showPage(panel::OptionPage::Fill);
    // The texture and stamp rows as the start does it: programmatic clicks of the hidden load
    // buttons.
    for (const char* load : {"Button_3", "But_Load_Tex2"})
        if (auto* button = findChild<QAbstractButton*>(QLatin1String(load)))
            button->click();
    // The parent's choices for the catalogue act from now on; its pictures come after the first
    // page is on the screen, so the start stays as quick as without them.
    m_settings.onChange(&settings::Values::thumbnails, this,
                        [this](bool on) { m_thumbnails->setOn(on); });
    // The colouring lets its film go or starts it itself.
    m_settings.onChange(&settings::Values::album, this, [this](bool) { syncAlbumBranch(); });
    if (m_thumbnails->on())
        QTimer::singleShot(0, this, [this] { m_thumbnails->setOn(m_thumbnails->on()); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A close the system asks for (a logout, a signal) never waits for the parents' gate.
    bool closes = false;
    const auto close = [&] { closes = finishClose(); };
    if (systemEnding())
        close();
    else
        m_childLock->forParents(close);
    event->setAccepted(closes);
}

bool TForm1::finishClose() {
    // The colouring on the canvas is never lost: a page that cannot be kept holds the close until
    // the parent has answered, and keeps the window open if they keep the page on the canvas.
    session::Colouring::Keep kept = session::Colouring::Keep::NothingKept;
    guarded([&] { kept = m_colouring->keepInAlbum(); });
    if (kept == session::Colouring::Keep::Stays)
        return false;
    guarded([this] { FormClose(); });
    return true;
}

void TForm1::FormClose() {
    // A record that cannot be written is reported on its own and never keeps the settings
    // from being written or the window from closing.
    guarded([this] { Statsave(); });
    m_colouring->finish();
    m_settings.set(&settings::Values::babyTab, PageControl1->currentIndex() == 0);
    if (!m_settingsWritable)
        return; // the parent's file that could not be read nor moved stays as it is
    QString reason, detail;
    if (!settings::SettingsFile(settingsPath(AppState.folders))
             .write(m_settings.values(), &reason, &detail))
        showMessage({QStringLiteral("Ошибка при записи файла конфигурации config.ini!\n"
                                    "Причина: %1.")
                         .arg(reason),
                     QStringLiteral("Ошибка"), MessageIcon::Warning, detail});
}

void TForm1::menu_exitClick() {
    // The same close as the close box's, which full screen has none of: the colouring, the
    // statistics and the settings are kept. Run behind the gate, it asks for no second one.
    if (close())
        endMessageLoop();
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

void TForm1::HideSidePanels() {
    Panel_Tree->hide();
    Panel_Stat->hide();
    design::fixedWidth(Panel_Right, layout::RightPanelWidth);
}

QSize TForm1::largestWindowSize(QSize screen, QSize window, QSize client) {
    return screen + (window - client);
}

} // namespace app
